import { afterEach, describe, expect, it, vi } from "vitest";
import { appStore, hydrateAppStore } from "../../state/app-store";
import { registerResetStep, resetAppStorage } from "./reset";

afterEach(() => vi.restoreAllMocks());

describe("resetAppStorage", () => {
  it("runs every clearing step, empties local storage and reloads without writing again", async () => {
    for (const level of ["log", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
    await hydrateAppStore();
    localStorage.setItem("settings_tab", "epg");
    const order: string[] = [];
    registerResetStep("guide store", () => {
      order.push("guide");
      throw new Error("locked");
    });
    registerResetStep("EPG memory store", () => void order.push("memory"));
    const reload = vi.fn();
    await resetAppStorage(reload);
    expect(order).toEqual(["guide", "memory"]);
    expect(localStorage.length).toBe(0);
    expect(reload).toHaveBeenCalledOnce();
    appStore.getState().setSearchOpen(true);
    await new Promise((r) => setTimeout(r, 20));
    expect(localStorage.length).toBe(0);
  });
});
