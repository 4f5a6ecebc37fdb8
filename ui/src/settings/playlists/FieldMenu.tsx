import { useEffect } from "react";
import { ClipboardPaste, Copy } from "lucide-react";

export interface FieldMenuState {
  field: string;
  x: number;
  y: number;
}

/** The small Copy / Paste menu of a form field; any click closes it. */
export function FieldMenu({
  menu,
  onCopy,
  onPaste,
  onClose,
}: {
  menu: FieldMenuState;
  onCopy: () => void;
  onPaste: () => void;
  onClose: () => void;
}) {
  useEffect(() => {
    const close = () => onClose();
    const onKey = (e: KeyboardEvent) => e.key === "Escape" && onClose();
    // Registered after the opening right click has finished.
    const timer = setTimeout(() => {
      document.addEventListener("click", close);
      document.addEventListener("keydown", onKey);
    });
    return () => {
      clearTimeout(timer);
      document.removeEventListener("click", close);
      document.removeEventListener("keydown", onKey);
    };
  }, [onClose]);

  return (
    <div className="popover field-menu" role="menu" style={{ position: "fixed", left: menu.x, top: menu.y }}>
      <button type="button" role="menuitem" className="menu-item" onClick={onCopy}>
        <Copy size={15} /> Copy
      </button>
      <button type="button" role="menuitem" className="menu-item" onClick={onPaste}>
        <ClipboardPaste size={15} /> Paste
      </button>
    </div>
  );
}
