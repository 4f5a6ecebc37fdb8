import { useEffect } from "react";
import { ClipboardPaste, Copy } from "lucide-react";
import { useEscapeLayer } from "../../components/dialog/escape-layers";

export interface FieldMenuState {
  field: string;
  x: number;
  y: number;
}

/** The small Copy / Paste menu of a form field; any click or Escape closes it (and only it). */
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
  useEscapeLayer(onClose);
  useEffect(() => {
    const close = () => onClose();
    // Registered after the opening right click has finished.
    const timer = setTimeout(() => document.addEventListener("click", close));
    return () => {
      clearTimeout(timer);
      document.removeEventListener("click", close);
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
