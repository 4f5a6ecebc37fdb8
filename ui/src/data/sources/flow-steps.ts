// The step list and status line that the source dialog shows while a flow runs.

export type StepState = "pending" | "active" | "complete" | "error";

export interface FlowStep {
  id: string;
  label: string;
  state: StepState;
  count?: number;
}

export interface FlowReport {
  onSteps?(steps: FlowStep[]): void;
  onProgress?(text: string): void;
}

export type FlowResult<T = undefined> = { ok: true; value: T } | { ok: false; error: string };

export class StepTracker {
  private steps: FlowStep[];

  constructor(
    definitions: [id: string, label: string][],
    private readonly report: FlowReport = {},
  ) {
    this.steps = definitions.map(([id, label]) => ({ id, label, state: "pending" }));
    this.publish();
  }

  private set(id: string, state: StepState, count?: number): void {
    this.steps = this.steps.map((s) => (s.id === id ? { ...s, state, ...(count !== undefined ? { count } : {}) } : s));
    this.publish();
  }

  private publish(): void {
    this.report.onSteps?.(this.steps.map((s) => ({ ...s })));
  }

  has(id: string): boolean {
    return this.steps.some((s) => s.id === id);
  }

  start(id: string): void {
    this.set(id, "active");
  }

  complete(id: string, count?: number): void {
    this.set(id, "complete", count);
  }

  fail(id: string): void {
    this.set(id, "error");
  }

  failActive(): void {
    for (const step of this.steps) if (step.state === "active") this.set(step.id, "error");
  }

  progress(text: string): void {
    this.report.onProgress?.(text);
  }

  snapshot(): FlowStep[] {
    return this.steps.map((s) => ({ ...s }));
  }
}
