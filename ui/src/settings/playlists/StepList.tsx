import { Check, Circle, Loader2, X } from "lucide-react";
import type { FlowStep } from "../../data/sources/flow-steps";

export function StepList({ steps }: { steps: FlowStep[] }) {
  return (
    <ol className="step-list" aria-label="Progress">
      {steps.map((step) => (
        <li key={step.id} className={`step step--${step.state}`} data-step={step.id} data-state={step.state}>
          <span className="step__icon" aria-hidden="true">
            {step.state === "active" ? (
              <Loader2 size={16} className="spin" />
            ) : step.state === "complete" ? (
              <Check size={16} />
            ) : step.state === "error" ? (
              <X size={16} />
            ) : (
              <Circle size={10} />
            )}
          </span>
          <span className="step__label">
            {step.label}
            {step.state === "complete" && typeof step.count === "number" && (
              <span className="step__count"> ({step.count.toLocaleString("en-US")})</span>
            )}
          </span>
        </li>
      ))}
    </ol>
  );
}
