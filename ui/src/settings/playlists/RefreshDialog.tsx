import { Loader2, RefreshCw } from "lucide-react";
import type { FlowStep } from "../../data/sources/flow-steps";
import { Modal } from "../../components/dialog/Modal";
import { StepList } from "./StepList";

export function RefreshDialog({
  name,
  steps,
  error,
  running,
  onClose,
}: {
  name: string;
  steps: FlowStep[];
  error: string;
  running: boolean;
  onClose: () => void;
}) {
  return (
    <Modal
      title={name}
      onClose={onClose}
      closable={!running}
      size="small"
      testId="refresh-dialog"
      icon={
        <span className="modal__icon refresh-dialog__icon">
          <RefreshCw size={18} />
        </span>
      }
    >
      <p className="refresh-dialog__lead">
        {running && <Loader2 size={16} className="spin" />} Refreshing playlist data...
      </p>
      <StepList steps={steps} />
      {error && (
        <div className="alert alert--error refresh-dialog__error" role="alert">
          {error}
        </div>
      )}
    </Modal>
  );
}
