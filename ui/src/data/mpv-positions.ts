// Playback positions that the external player's position script records.
import { invoke } from "../bridge";

export interface MpvPosition {
  timestamp: string;
  position: number;
  duration?: number;
  positionFormatted?: string;
  [field: string]: unknown;
}

/** Every recorded position (one per item), or null when they cannot be read. */
export async function getMpvPositions(): Promise<MpvPosition[] | null> {
  try {
    const records = await invoke<unknown>("get_mpv_all_positions");
    return Array.isArray(records) ? (records as MpvPosition[]) : [];
  } catch (error) {
    console.warn("[MPV Exit] Could not read the saved positions:", String(error));
    return null;
  }
}

/** The most recently recorded position, or null when there is none or it cannot be read. */
export async function getMpvLastPosition(): Promise<MpvPosition | null> {
  const records = await getMpvPositions();
  if (!records || records.length === 0) return null;
  const time = (r: MpvPosition) => {
    const t = Date.parse(r?.timestamp);
    return Number.isNaN(t) ? -Infinity : t;
  };
  const latest = [...(records as MpvPosition[])].sort((a, b) => time(b) - time(a))[0];
  console.log("[MPV Exit] Last saved position:", latest?.positionFormatted);
  return latest ?? null;
}

/** Worth resuming: at least 30 s in and, when the length is known, before its last 5 %. */
/** Played to its end: at 95 % or more of a known length. */
export function isPlayedToEnd(record: Pick<MpvPosition, "position" | "duration">): boolean {
  return !!record.duration && record.duration > 0 && record.position >= record.duration * 0.95;
}

export function isValidResumePosition(record: Pick<MpvPosition, "position" | "duration">): boolean {
  if (!(record.position >= 30)) return false;
  if (!record.duration) return true;
  return record.position < record.duration * 0.95;
}
