// Editing a source changes its metadata only; content is not reloaded.
import type { StoreApi } from "zustand";
import type { AppState } from "../../state/store-types";
import type { Playlist } from "../../state/types";
import type { FlowResult } from "./flow-steps";
import { blank, guideTimeShiftOf, type SourceForm } from "./source-form";
import { m3uAddressName, normalizeServer, xtreamSourceName } from "./source-names";

export function editSource(
  playlist: Playlist,
  form: SourceForm,
  { store, now = () => new Date() }: { store: StoreApi<AppState>; now?: () => Date },
): FlowResult<Playlist> {
  const isXtream = playlist.type === "xtream";
  if (isXtream && (blank(form.server) || blank(form.username) || blank(form.password))) {
    return { ok: false, error: "Please fill in all XtremeCode fields" };
  }
  const server = isXtream ? normalizeServer(form.server!) : undefined;
  const name =
    form.name.trim() ||
    (isXtream ? xtreamSourceName(server!) : form.url ? m3uAddressName(form.url.trim()) : playlist.name);
  if (!name) return { ok: false, error: "Please enter a playlist name" };
  const extra = (form.additionalEpgUrls ?? []).map((u) => u.trim()).filter(Boolean);
  const changes: Partial<Playlist> = {
    name,
    color: form.color,
    epgUrl: blank(form.epgUrl) ? undefined : form.epgUrl!.trim(),
    additionalEpgUrls: extra.length ? extra : undefined,
    guideTimeShift: guideTimeShiftOf(form) || undefined,
    streamFormat: form.streamFormat,
    includeLive: form.includeLive,
    includeVOD: form.includeVOD,
    includeSeries: form.includeSeries,
    lastUpdated: now().toISOString(),
    ...(isXtream
      ? { server, username: form.username!.trim(), password: form.password! }
      : { url: (form.url ?? playlist.url ?? "").trim() }),
  };
  store.getState().updatePlaylist(playlist.id, changes);
  return { ok: true, value: store.getState().playlists.find((p) => p.id === playlist.id)! };
}
