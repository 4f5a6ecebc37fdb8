import { beforeEach, describe, expect, it } from "vitest";
import { forgetStoredTab, initialSettingsTab } from "./settings-tabs";

describe("the settings view's first tab", () => {
  beforeEach(() => localStorage.clear());

  it("opens a tab left in storage once, then Playlists", () => {
    localStorage.setItem("settings_tab", "epg");
    expect(initialSettingsTab(false, localStorage)).toBe("epg");
    forgetStoredTab(localStorage);
    expect(localStorage.getItem("settings_tab")).toBeNull();
    expect(initialSettingsTab(false, localStorage)).toBe("playlists");
  });

  it("prefers the updates intent and ignores unknown tab ids", () => {
    localStorage.setItem("settings_tab", "parental");
    expect(initialSettingsTab(true, localStorage)).toBe("updates");
    localStorage.setItem("settings_tab", "nonsense");
    expect(initialSettingsTab(false, localStorage)).toBe("playlists");
  });
});
