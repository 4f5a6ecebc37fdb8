// One guide address read on demand (the mini guide's last resort when the
// source has no stored guide): the core fetches and parses it as it arrives
// and answers the programmes by guide channel id.
import { parseGuide, type ParsedProgramme } from "../../shell";

const MIN_DAYS = 1;
const MAX_DAYS = 14;

export async function readGuideAddress(address: string, days: number): Promise<Record<string, ParsedProgramme[]>> {
  const held = Math.min(MAX_DAYS, Math.max(MIN_DAYS, Math.round(days) || MIN_DAYS));
  const guide = await parseGuide(address, { days: held });
  return guide.programs;
}
