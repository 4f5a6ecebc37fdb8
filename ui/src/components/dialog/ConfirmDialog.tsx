import type { ReactNode } from "react";
import { AlertTriangle, Info, Trash2 } from "lucide-react";
import { Modal } from "./Modal";

export type ConfirmVariant = "danger" | "warning" | "info";

export interface ConfirmDialogProps {
  isOpen: boolean;
  title: ReactNode;
  message: ReactNode;
  confirmText?: string;
  cancelText?: string;
  variant?: ConfirmVariant;
  onConfirm: () => void;
  onClose: () => void;
}

const ICONS: Record<ConfirmVariant, ReactNode> = {
  danger: <Trash2 size={18} />,
  warning: <AlertTriangle size={18} />,
  info: <Info size={18} />,
};

const BUTTONS: Record<ConfirmVariant, string> = {
  danger: "btn--danger",
  warning: "btn--warning",
  info: "btn--primary",
};

/** Asks before an action; confirming runs it and closes, cancelling closes. */
export function ConfirmDialog({
  isOpen,
  title,
  message,
  confirmText = "Confirm",
  cancelText = "Cancel",
  variant = "warning",
  onConfirm,
  onClose,
}: ConfirmDialogProps) {
  if (!isOpen) return null;
  return (
    <Modal
      title={title}
      onClose={onClose}
      size="small"
      icon={<span className={`modal__icon confirm__icon--${variant}`}>{ICONS[variant]}</span>}
      testId="confirm-dialog"
      footer={
        <>
          <button
            type="button"
            className="btn btn--ghost"
            onClick={onClose}
            data-autofocus={variant === "danger" ? true : undefined}
          >
            {cancelText}
          </button>
          <button
            type="button"
            className={`btn ${BUTTONS[variant]}`}
            data-autofocus={variant === "danger" ? undefined : true}
            onClick={() => {
              onConfirm();
              onClose();
            }}
          >
            {confirmText}
          </button>
        </>
      }
    >
      <div className="confirm__message">{message}</div>
    </Modal>
  );
}
