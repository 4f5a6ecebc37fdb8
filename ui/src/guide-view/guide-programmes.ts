// The programmes as the guide view reads them: times as numbers, converted
// once per list (a category's lists are read again on every draw).
import type { GuideProgramme } from "../state/epg-memory";

export interface ViewProgramme {
  id: string;
  title: string;
  description: string;
  start: number;
  end: number;
}

export type ProgrammeMap = Readonly<Record<string, readonly GuideProgramme[]>>;

const timeOf = (value: string | Date | number) =>
  value instanceof Date ? value.getTime() : typeof value === "number" ? value : Date.parse(value);

const converted = new WeakMap<readonly GuideProgramme[], ViewProgramme[]>();

export function viewProgrammes(list: readonly GuideProgramme[] | undefined, channelKey: string): ViewProgramme[] {
  if (!list) return [];
  let out = converted.get(list);
  if (!out) {
    out = list.map((p) => {
      const start = timeOf(p.start);
      return {
        id: p.id ?? `${channelKey}-${start}`,
        title: p.title ?? "",
        description: p.description ?? "",
        start,
        end: timeOf(p.end),
      };
    });
    converted.set(list, out);
  }
  return out;
}
