// The list of every shortcut, opened and closed with "?" (Escape closes it too).
import { useEffect, useState } from "react";
import { Keyboard } from "lucide-react";
import { Modal } from "../../components/dialog/Modal";
import { isTypingTarget } from "../../lib/typing-target";
import { SHORTCUTS } from "./shortcut-list";
import "./shortcuts.css";

export function ShortcutHelp() {
  const [open, setOpen] = useState(false);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "?" || event.ctrlKey || event.altKey || event.metaKey) return;
      if (isTypingTarget(event.target)) return;
      event.preventDefault();
      setOpen((shown) => !shown);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  if (!open) return null;
  return (
    <Modal
      title="Keyboard Shortcuts"
      icon={<Keyboard size={18} />}
      onClose={() => setOpen(false)}
      testId="shortcut-help"
    >
      <div className="shortcuts">
        {SHORTCUTS.map((group) => (
          <section key={group.title} className="shortcuts__group">
            <h3>{group.title}</h3>
            <dl>
              {group.keys.map((row) => (
                <div key={row.action} className="shortcuts__row">
                  <dt>
                    {row.keys.map((key) => (
                      <kbd key={key}>{key}</kbd>
                    ))}
                  </dt>
                  <dd>{row.action}</dd>
                </div>
              ))}
            </dl>
          </section>
        ))}
      </div>
    </Modal>
  );
}
