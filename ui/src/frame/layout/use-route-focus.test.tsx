import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useRef } from "react";
import { MemoryRouter, Outlet, Route, Routes, useNavigate } from "react-router-dom";
import { afterEach, describe, expect, it } from "vitest";
import { routeFocusTarget, useRouteFocus } from "./use-route-focus";

function Layout() {
  const view = useRef<HTMLDivElement>(null);
  useRouteFocus(view);
  return (
    <div ref={view}>
      <Outlet />
    </div>
  );
}

function Home() {
  const navigate = useNavigate();
  return (
    <main>
      <h1>Home</h1>
      <button type="button" onClick={() => navigate("/settings")}>
        Settings
      </button>
    </main>
  );
}

describe("focus after a route change", () => {
  afterEach(cleanup);

  it("lands on the new view's heading, not on the page body, and not at start", () => {
    render(
      <MemoryRouter initialEntries={["/"]}>
        <Routes>
          <Route path="/" element={<Layout />}>
            <Route index element={<Home />} />
            <Route
              path="settings"
              element={
                <main>
                  <h1>Settings</h1>
                </main>
              }
            />
          </Route>
        </Routes>
      </MemoryRouter>,
    );
    expect(document.body).toHaveFocus();

    const button = screen.getByRole("button", { name: "Settings" });
    button.focus();
    fireEvent.click(button);
    const heading = screen.getByRole("heading", { name: "Settings" });
    expect(heading).toHaveFocus();
    expect(heading).toHaveAttribute("tabindex", "-1");
  });

  it.each([
    ["a marked control first", '<main><h1>T</h1><div data-route-focus id="want"></div></main>'],
    ["the main heading before another", '<h1>Brand</h1><main><h1 id="want">T</h1></main>'],
    ["any heading without a main", '<div><h1 id="want">T</h1></div>'],
    ["the main region with no heading", '<main id="want"><p>x</p></main>'],
    ["the main region over a heading nobody sees", '<main id="want"><h1 class="visually-hidden">T</h1></main>'],
    ["a focusable heading keeps its own tab stop", '<main><h1 id="want" tabindex="0">T</h1></main>'],
  ])("takes %s", (_, html) => {
    const view = document.createElement("div");
    view.innerHTML = html;
    const want = view.querySelector("#want");
    const before = want?.getAttribute("tabindex");
    expect(routeFocusTarget(view)).toBe(want);
    expect(want?.getAttribute("tabindex")).toBe(before ?? "-1");
  });

  it("finds nothing in an empty view", () => {
    expect(routeFocusTarget(document.createElement("div"))).toBeNull();
  });
});
