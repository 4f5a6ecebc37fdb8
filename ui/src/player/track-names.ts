export interface TrackInfo {
  name?: string;
  label?: string;
  lang?: string;
  language?: string;
}

/** A track's menu label: its name, else its language, else its position. */
export function trackLabel(track: TrackInfo, index: number): string {
  return track.name || track.label || track.lang || track.language || `Track ${index + 1}`;
}
