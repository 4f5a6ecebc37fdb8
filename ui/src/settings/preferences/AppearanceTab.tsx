import { Check } from "lucide-react";
import { useAppStore, useSettings } from "../../state/app-store";
import { Row, SelectRow, SwitchRow, TabHead, type Choice, useSettingChange } from "./rows";
import "./preferences.css";
import { useRadioGroup } from "../../components/radio/use-radio-group";

const THEMES: Choice<string>[] = [
  ["dark", "Dark"],
  ["darker", "Darker"],
  ["midnight", "Midnight"],
];
const ACCENTS = ["#ec4899", "#8b5cf6", "#3b82f6", "#10b981", "#f97316"];

export function AppearanceTab() {
  const settings = useSettings();
  const updateSettings = useAppStore((s) => s.updateSettings);
  const set = useSettingChange();
  const accents = useRadioGroup(ACCENTS.indexOf(settings.accentColor.toLowerCase()), (index) =>
    updateSettings({ accentColor: ACCENTS[index] }),
  );

  return (
    <section className="settings-section" data-testid="appearance-tab">
      <TabHead title="Appearance" description="Customize the look and feel" />
      <SelectRow
        title="Theme"
        description="Choose your preferred theme"
        value={settings.theme}
        choices={THEMES}
        onChange={set("theme")}
      />
      <Row title="Accent color" description="Primary accent color">
        <div className="swatches" role="radiogroup" aria-label="Accent color" onKeyDown={accents.onKeyDown}>
          {ACCENTS.map((color, index) => {
            const current = settings.accentColor.toLowerCase() === color;
            return (
              <button
                key={color}
                type="button"
                role="radio"
                aria-checked={current}
                tabIndex={accents.tabIndexOf(index)}
                aria-label={color}
                className={`swatch${current ? " swatch--current" : ""}`}
                style={{ background: color }}
                onClick={() => updateSettings({ accentColor: color })}
              >
                {current && <Check size={14} />}
              </button>
            );
          })}
        </div>
      </Row>
      <SwitchRow
        title="Show channel numbers"
        description="Display channel numbers in lists"
        checked={settings.showChannelNumbers}
        onChange={set("showChannelNumbers")}
      />
      <SwitchRow
        title="Show channel logos"
        description="Display channel logos in lists"
        checked={settings.showChannelLogos}
        onChange={set("showChannelLogos")}
      />
      <SwitchRow
        title="Animation effects"
        description="Enable UI animations and transitions"
        checked={settings.animationEffects}
        onChange={set("animationEffects")}
      />
    </section>
  );
}
