// The size of a loaded HLS fragment; engines report it in different places.
interface SizeCarrier {
  total?: number;
  loaded?: number;
}

export interface FragmentLoadedInfo {
  frag?: { stats?: SizeCarrier };
  stats?: SizeCarrier;
  payload?: { byteLength?: number } | null;
}

function present(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value) && value > 0;
}

export function fragmentByteCount(info: FragmentLoadedInfo): number {
  const candidates = [
    info.frag?.stats?.total,
    info.frag?.stats?.loaded,
    info.stats?.total,
    info.stats?.loaded,
    info.payload?.byteLength,
  ];
  return candidates.find(present) ?? 0;
}
