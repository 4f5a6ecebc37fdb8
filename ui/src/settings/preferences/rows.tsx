// One preference row: title and description on the left, its control on the right.
import type { ReactNode } from "react";
import { useAppStore } from "../../state/app-store";
import type { Settings } from "../../state/types";

export type Choice<V extends string | number> = readonly [V, string];

export function Row({ title, description, children }: { title: string; description: string; children: ReactNode }) {
  return (
    <div className="setting-row">
      <div>
        <h3>{title}</h3>
        <p>{description}</p>
      </div>
      {children}
    </div>
  );
}

export function SwitchRow({
  title,
  description,
  checked,
  onChange,
}: {
  title: string;
  description: string;
  checked: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <Row title={title} description={description}>
      <button
        type="button"
        role="switch"
        aria-label={title}
        aria-checked={checked}
        className={`switch${checked ? " switch--on" : ""}`}
        onClick={() => onChange(!checked)}
      >
        <span className="switch__knob" />
      </button>
    </Row>
  );
}

export function SelectRow<V extends string | number>({
  title,
  description,
  value,
  choices,
  onChange,
}: {
  title: string;
  description: string;
  value: V;
  choices: readonly Choice<V>[];
  onChange: (value: V) => void;
}) {
  // Numbers are stored as numbers: the option's text is mapped back to its choice.
  const pick = (text: string) => {
    const choice = choices.find(([v]) => String(v) === text);
    if (choice) onChange(choice[0]);
  };
  return (
    <Row title={title} description={description}>
      <select
        className="input preferences__control"
        aria-label={title}
        value={String(value)}
        onChange={(e) => pick(e.target.value)}
      >
        {choices.map(([v, label]) => (
          <option key={v} value={String(v)}>
            {label}
          </option>
        ))}
      </select>
    </Row>
  );
}

export function TabHead({ title, description }: { title: string; description: string }) {
  return (
    <header className="settings-section__head">
      <div>
        <h2>{title}</h2>
        <p>{description}</p>
      </div>
    </header>
  );
}

/** `change(key)(value)` stores one setting: what each row's control calls. */
export function useSettingChange() {
  const updateSettings = useAppStore((s) => s.updateSettings);
  return <K extends keyof Settings>(key: K) =>
    (value: Settings[K]) =>
      updateSettings({ [key]: value });
}
