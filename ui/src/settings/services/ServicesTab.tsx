// Keys of the outside services, typed by the user (the application carries
// none of its own). A key is shown masked and saved once it has its form.
import { useState } from "react";
import { Eye, EyeOff } from "lucide-react";
import { showToast } from "../../frame/toasts/toast";
import { useAppStore } from "../../state/app-store";
import { SERVICE_KEYS, keyChange, type ServiceKey } from "./service-keys";

function KeyField({ service }: { service: ServiceKey }) {
  const stored = useAppStore((s) => s.settings[service.setting] ?? "");
  const updateSettings = useAppStore((s) => s.updateSettings);
  const [typed, setTyped] = useState(stored);
  const [shown, setShown] = useState(false);
  const [problem, setProblem] = useState("");
  const id = `service-key-${service.setting}`;

  const save = (event: React.FormEvent) => {
    event.preventDefault();
    const result = keyChange(service, typed);
    if ("problem" in result) return setProblem(result.problem);
    setProblem("");
    updateSettings(result.change);
    showToast({ title: typed.trim() ? `${service.name} saved` : `${service.name} removed`, type: "success" });
  };

  return (
    <form className="service-key" onSubmit={save}>
      <label className="field" htmlFor={id}>
        <span className="field__label">{service.name}</span>
        <span className="field__hint">{service.purpose}</span>
      </label>
      <div className="service-key__row">
        <input
          id={id}
          className="input"
          type={shown ? "text" : "password"}
          autoComplete="off"
          spellCheck={false}
          value={typed}
          aria-invalid={problem ? true : undefined}
          aria-describedby={problem ? `${id}-problem` : undefined}
          onChange={(e) => setTyped(e.target.value)}
        />
        <button
          type="button"
          className="btn btn--ghost"
          aria-label={shown ? "Hide key" : "Show key"}
          onClick={() => setShown((on) => !on)}
        >
          {shown ? <EyeOff size={16} /> : <Eye size={16} />}
        </button>
        <button type="submit" className="btn btn--primary" disabled={typed.trim() === stored}>
          Save
        </button>
      </div>
      {problem && (
        <p className="playlist-form__error" id={`${id}-problem`} role="alert">
          {problem}
        </p>
      )}
    </form>
  );
}

export function ServicesTab() {
  return (
    <section className="settings-section">
      <header className="settings-section__head">
        <div>
          <h2>Services</h2>
          <p>Outside services add details and suggestions. Each needs your own free key.</p>
        </div>
      </header>
      {SERVICE_KEYS.map((service) => (
        <KeyField key={service.setting} service={service} />
      ))}
    </section>
  );
}
