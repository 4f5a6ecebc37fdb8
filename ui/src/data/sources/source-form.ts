import type { Playlist } from "../../state/types";
import { timeShiftHours } from "../guide/programmes";

/** The values of the source dialog. */
export interface SourceForm {
  type: "xtream" | "m3u";
  name: string;
  server?: string;
  username?: string;
  password?: string;
  /** M3U: an address, or a file picked from disk. */
  m3uSource?: "url" | "file";
  url?: string;
  fileName?: string;
  fileText?: string;
  epgUrl?: string;
  additionalEpgUrls?: string[];
  guideTimeShift?: number;
  includeLive: boolean;
  includeVOD: boolean;
  includeSeries: boolean;
  color: string;
  streamFormat: "ts" | "m3u8";
}

/** The dialog's starting values for a new source, or for editing an existing one. */
export function formFor(playlist?: Playlist): SourceForm {
  if (!playlist) {
    return {
      type: "xtream",
      name: "",
      m3uSource: "url",
      includeLive: true,
      includeVOD: false,
      includeSeries: false,
      color: "#FF6B6B",
      streamFormat: "ts",
      additionalEpgUrls: [],
    };
  }
  return {
    type: playlist.type,
    name: playlist.name,
    server: playlist.server,
    username: playlist.username,
    password: playlist.password,
    m3uSource: "url",
    url: playlist.url,
    epgUrl: playlist.epgUrl,
    additionalEpgUrls: playlist.additionalEpgUrls ?? [],
    guideTimeShift: playlist.guideTimeShift ?? 0,
    includeLive: playlist.includeLive !== false,
    includeVOD: playlist.includeVOD !== false,
    includeSeries: playlist.includeSeries !== false,
    color: playlist.color ?? "#FF6B6B",
    streamFormat: playlist.streamFormat === "m3u8" ? "m3u8" : "ts",
  };
}

const blank = (value: string | undefined) => !value || value.trim() === "";

/** The guide addresses as stored: the primary one only when given, extra ones only when any. */
export function guideFields(form: SourceForm): Pick<Playlist, "epgUrl" | "additionalEpgUrls" | "guideTimeShift"> {
  const extra = (form.additionalEpgUrls ?? []).map((u) => u.trim()).filter(Boolean);
  const shift = guideTimeShiftOf(form);
  return {
    ...(blank(form.epgUrl) ? {} : { epgUrl: form.epgUrl!.trim() }),
    ...(extra.length ? { additionalEpgUrls: extra } : {}),
    ...(shift ? { guideTimeShift: shift } : {}),
  };
}

/** The form's guide time shift as stored: whole hours within −12..+14, else 0. */
export function guideTimeShiftOf(form: Pick<SourceForm, "guideTimeShift">): number {
  return timeShiftHours(form.guideTimeShift ?? 0);
}

export { blank };
