import { useAppStore, useSettings } from "../../state/app-store";
import { Row, SelectRow, SwitchRow, TabHead, type Choice, useSettingChange } from "./rows";
import "./preferences.css";

const PLAYERS: Choice<string>[] = [
  ["internal", "Built-in Player"],
  ["mpv", "MPV"],
];
const QUALITIES: Choice<string>[] = [
  ["auto", "Auto"],
  ["4k", "4K"],
  ["1080p", "1080p"],
  ["720p", "720p"],
  ["480p", "480p"],
];
const BUFFER_SECONDS: Choice<number>[] = [1, 2, 3, 5, 10, 15, 20, 30].map(
  (s) => [s, `${s} second${s === 1 ? "" : "s"}`] as const,
);
export const DEFAULT_USER_AGENT = "Wink/1.31.1";
const MPV_EXAMPLE =
  "--profile=high-quality --vo=gpu-next --video-sync=display-resample --hwdec=auto-safe --tone-mapping=mobius";

export function PlayerTab() {
  const settings = useSettings();
  const updateSettings = useAppStore((s) => s.updateSettings);
  const set = useSettingChange();

  return (
    <section className="settings-section" data-testid="player-tab">
      <TabHead title="Player Settings" description="Configure video player options" />
      <SelectRow
        title="Default player"
        description="Choose your preferred video player"
        value={settings.defaultPlayer}
        choices={PLAYERS}
        onChange={set("defaultPlayer")}
      />
      <SwitchRow
        title="Hardware acceleration"
        description="Use GPU for video decoding"
        checked={settings.hardwareAcceleration}
        onChange={set("hardwareAcceleration")}
      />
      <SelectRow
        title="Default quality"
        description="Preferred stream quality"
        value={settings.defaultQuality}
        choices={QUALITIES}
        onChange={set("defaultQuality")}
      />
      <SelectRow
        title="Buffer size"
        description="Video buffer size in seconds"
        value={settings.bufferSize}
        choices={BUFFER_SECONDS}
        onChange={set("bufferSize")}
      />
      <SwitchRow
        title="Auto-play next episode"
        description="Automatically play next episode in series"
        checked={settings.autoPlayNext}
        onChange={set("autoPlayNext")}
      />
      <Row title="Volume on start" description="Default volume level (0-100%)">
        <div className="volume-row">
          <input
            type="range"
            min={0}
            max={100}
            aria-label="Volume on start"
            value={settings.volumeOnStart}
            onChange={(e) => updateSettings({ volumeOnStart: Number(e.target.value) })}
          />
          <span className="volume-row__value">{settings.volumeOnStart}%</span>
        </div>
      </Row>
      <SwitchRow
        title="Use stream caching"
        description="Enable MPV stream caching for smoother playback"
        checked={settings.useStreamCaching}
        onChange={set("useStreamCaching")}
      />
      <Row title="HTTP User-Agent" description="User-Agent header for stream requests">
        <input
          className="input preferences__control"
          aria-label="HTTP User-Agent"
          value={settings.userAgent}
          placeholder={DEFAULT_USER_AGENT}
          onChange={(e) => updateSettings({ userAgent: e.target.value })}
        />
      </Row>
      <div className="setting-row setting-row--stacked">
        <div>
          <h3>MPV custom arguments</h3>
          <p>Additional MPV command-line arguments (e.g., tone-mapping, HDR settings)</p>
        </div>
        <textarea
          className="input preferences__args"
          rows={3}
          aria-label="MPV custom arguments"
          placeholder={MPV_EXAMPLE}
          value={settings.mpvExtraArgs}
          onChange={(e) => updateSettings({ mpvExtraArgs: e.target.value })}
        />
        <p className="field__hint">
          Example: <code>{MPV_EXAMPLE}</code>. An mpv.conf in your mpv configuration folder (~/.config/mpv/) works as
          well.
        </p>
      </div>
    </section>
  );
}
