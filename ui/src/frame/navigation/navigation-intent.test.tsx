import { act, render, screen } from "@testing-library/react";
import { HashRouter, MemoryRouter, Route, Routes, useLocation, useNavigate } from "react-router-dom";
import { describe, expect, it, vi } from "vitest";
import { useNavigationIntent, type NavigationIntent } from "./navigation-intent";

function Receiver({ onIntent }: { onIntent: (i: NavigationIntent) => void }) {
  useNavigationIntent(onIntent);
  const location = useLocation();
  const navigate = useNavigate();
  return (
    <>
      <p data-testid="state">{JSON.stringify(location.state)}</p>
      <button onClick={() => navigate(0)}>rerender</button>
    </>
  );
}

describe("navigation intents", () => {
  it("are acted on once and then replaced by an empty state", () => {
    const onIntent = vi.fn();
    const { rerender } = render(
      <MemoryRouter initialEntries={[{ pathname: "/movies", state: { openMovieId: 42 } }]}>
        <Routes>
          <Route path="/movies" element={<Receiver onIntent={onIntent} />} />
        </Routes>
      </MemoryRouter>,
    );
    expect(onIntent).toHaveBeenCalledWith({ openMovieId: 42 });
    expect(screen.getByTestId("state").textContent).toBe("{}");
    act(() =>
      rerender(
        <MemoryRouter initialEntries={[{ pathname: "/movies", state: { openMovieId: 42 } }]}>
          <Routes>
            <Route path="/movies" element={<Receiver onIntent={onIntent} />} />
          </Routes>
        </MemoryRouter>,
      ),
    );
    expect(onIntent).toHaveBeenCalledTimes(1);
  });
});

function LateReceiver({ ready }: { ready: boolean }) {
  useNavigationIntent(() => {}, ready);
  return null;
}

function Opener() {
  const navigate = useNavigate();
  return <button onClick={() => navigate("/live-tv", { state: { playChannelId: 7 } })}>open</button>;
}

describe("an intent acted on after the address moved on", () => {
  it("does not take the user back to the view it was meant for", () => {
    window.location.hash = "#/";
    const app = (ready: boolean) => (
      <HashRouter>
        <Routes>
          <Route path="/" element={<Opener />} />
          <Route path="/live-tv" element={<LateReceiver ready={ready} />} />
        </Routes>
      </HashRouter>
    );
    const { rerender } = render(app(false));
    act(() => screen.getByText("open").click());
    expect(window.location.hash).toBe("#/live-tv");
    // The user goes to Settings; the view's content finishes loading before the router has caught up.
    window.history.pushState(null, "", "#/settings");
    act(() => rerender(app(true)));
    expect(window.location.hash).toBe("#/settings");
  });
});
