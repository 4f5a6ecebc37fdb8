import { megabits, type PlaybackStats } from "./statistics";

function kbps(bits: number): string {
  return bits >= 1_000_000 ? `${megabits(bits)} Mbps` : `${Math.round(bits / 1000)} Kbps`;
}

function bytes(count: number): string {
  if (count >= 1024 * 1024) return `${(count / (1024 * 1024)).toFixed(1)} MB`;
  if (count >= 1024) return `${(count / 1024).toFixed(1)} KB`;
  return `${count} B`;
}

export function StatsOverlay({ stats, onClose }: { stats: PlaybackStats; onClose: () => void }) {
  const rows: [string, string][] = [
    ["Bytes read:", bytes(stats.bytesRead)],
    ["Video bitrate:", kbps(stats.videoBitrate)],
    ["Audio bitrate:", kbps(stats.audioBitrate)],
    ["Frame rate:", `${stats.fps}`],
    ["Dropped frames:", `${stats.droppedFrames}`],
    ["Dropped packets:", `${stats.droppedPackets}`],
  ];
  return (
    <div className="kp-player__stats" data-testid="player-stats">
      <div className="kp-player__stats-head">
        <strong>Statistics</strong>
        <button type="button" title="Close" onClick={onClose}>
          ✕
        </button>
      </div>
      <dl>
        {rows.map(([label, value]) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
      <strong>Video track details</strong>
      <dl>
        <div>
          <dt>Codec:</dt>
          <dd>{stats.videoCodec || "-"}</dd>
        </div>
        <div>
          <dt>Resolution:</dt>
          <dd>{stats.resolution || "-"}</dd>
        </div>
      </dl>
    </div>
  );
}
