import type { ReactNode } from "react";
import { useNavigate } from "react-router-dom";
import { ArrowLeft } from "lucide-react";
import { HeaderBar } from "../header/HeaderBar";
import { ROUTES } from "../navigation/routes";

interface PlaceholderPageProps {
  title: string;
  description: string;
  icon: ReactNode;
  /** Views that carry the header bar show it; the others offer a way back home. */
  withHeader?: boolean;
}

/** A tidy page for a view that is not built yet. */
export function PlaceholderPage({ title, description, icon, withHeader = false }: PlaceholderPageProps) {
  const navigate = useNavigate();
  return (
    <div className="page">
      {withHeader ? (
        <HeaderBar />
      ) : (
        <div className="page__topbar">
          <button type="button" className="btn btn--ghost" onClick={() => navigate(ROUTES.home)}>
            <ArrowLeft size={16} /> Back to Home
          </button>
        </div>
      )}
      <main className="placeholder" aria-labelledby="placeholder-title">
        <span className="placeholder__icon">{icon}</span>
        <h1 id="placeholder-title">{title}</h1>
        <p>{description}</p>
      </main>
    </div>
  );
}
