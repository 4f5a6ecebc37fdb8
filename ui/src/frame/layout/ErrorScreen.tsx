import { Component, type ErrorInfo, type ReactNode } from "react";
import { AlertOctagon, RotateCcw } from "lucide-react";

interface State {
  error: Error | null;
  componentStack: string;
}

/** Replaces the whole interface when a view fails to draw. */
export class ErrorScreen extends Component<{ children: ReactNode; onReload?: () => void }, State> {
  state: State = { error: null, componentStack: "" };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error("Uncaught error:", error, info);
    this.setState({ componentStack: info.componentStack ?? "" });
  }

  render() {
    const { error, componentStack } = this.state;
    if (!error) return this.props.children;
    const reload = this.props.onReload ?? (() => window.location.reload());
    return (
      <div className="error-screen" role="alert">
        <div className="error-screen__card">
          <span className="error-screen__icon">
            <AlertOctagon size={28} />
          </span>
          <h1>Something went wrong</h1>
          <p className="error-screen__lead">
            We encountered an unexpected error while trying to render this page. This might be due to malformed data
            from the playlist provider.
          </p>
          <pre className="error-screen__detail">
            {error.message || String(error)}
            {componentStack}
          </pre>
          <button type="button" className="btn btn--primary" onClick={reload}>
            <RotateCcw size={16} /> Reload Application
          </button>
        </div>
      </div>
    );
  }
}
