import { act, render, screen } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation, useNavigate } from "react-router-dom";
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
