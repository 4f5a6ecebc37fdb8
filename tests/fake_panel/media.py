"""Real media for playback tests, made with ffmpeg when the panel starts with
--media: an MPEG-TS live stream, an HLS stream (a master playlist, two
variants, relative segment addresses) and an MP4 movie; on first request,
the live stream at 480p and 720p for the benchmarks."""

import os
import re
import subprocess
import threading

SECONDS = 30  # long enough for a test to watch it play and hand it on
# The movie outlasts the 30 s a resume position needs, with room before its last 5 %.
MOVIE_SECONDS = 120

_TYPES = {
    ".ts": "video/mp2t",
    ".m3u8": "application/vnd.apple.mpegurl",
    ".mp4": "video/mp4",
}

# A test picture with a clock, and a tone: easy to recognise on a screenshot.
_SOURCES = [
    "-f", "lavfi", "-i", "testsrc2=size=%(size)s:rate=25:duration=%(secs)d",
    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=%(secs)d",
]
_CODECS = ["-c:v", "libx264", "-preset", "ultrafast", "-profile:v", "baseline", "-level", "3.0", "-pix_fmt", "yuv420p", "-g", "50",
           "-c:a", "aac", "-b:a", "64k", "-shortest"]

_TIMESHIFT_START = re.compile(r"\d{4}-\d{2}-\d{2}:\d{2}-\d{2}")

_VARIANTS = [("low", "320x180", 300000), ("high", "640x360", 800000)]

# Larger live streams, made when first asked for: a minute of 480p costs a few
# seconds of encoding, 720p more, and only the benchmarks want them.
SIZED = {"480p": "854x480", "720p": "1280x720"}
SIZED_SECONDS = 60
_sized_lock = threading.Lock()


def _ffmpeg(size, out_args, secs=SECONDS):
    sources = [a % {"size": size, "secs": secs} for a in _SOURCES]
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *sources, *_CODECS, *out_args],
                   check=True, stdin=subprocess.DEVNULL)


def generate(folder):
    """Writes live.ts, movie.mp4 and hls/ (master.m3u8, low/, high/) into folder."""
    _ffmpeg("480x270", ["-f", "mpegts", os.path.join(folder, "live.ts")])
    _ffmpeg("480x270", ["-movflags", "+faststart", os.path.join(folder, "movie.mp4")], MOVIE_SECONDS)
    master = ["#EXTM3U", "#EXT-X-VERSION:3"]
    for name, size, bandwidth in _VARIANTS:
        os.makedirs(os.path.join(folder, "hls", name), exist_ok=True)
        _ffmpeg(size, ["-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod",
                       "-hls_segment_filename", os.path.join(folder, "hls", name, "seg%03d.ts"),
                       os.path.join(folder, "hls", name, "index.m3u8")])
        master += ['#EXT-X-STREAM-INF:BANDWIDTH=%d,RESOLUTION=%s,CODECS="avc1.42c01e,mp4a.40.2"' % (bandwidth, size),
                   name + "/index.m3u8"]
    with open(os.path.join(folder, "hls", "master.m3u8"), "w") as f:
        f.write("\n".join(master) + "\n")


def sized_stream(folder, name):
    """The file of the live stream at SIZED[name], encoded on the first call."""
    file = os.path.join(folder, "live-%s.ts" % name)
    with _sized_lock:
        if not os.path.isfile(file):
            partial = file + ".part"
            _ffmpeg(SIZED[name], ["-f", "mpegts", partial], SIZED_SECONDS)
            os.replace(partial, file)
    return file


def resolve(folder, path):
    """The file (and its type) a panel address stands for, or None.

    Any prefix is allowed before /live/ and /movie/:
      …/live/<user>/<pass>/<id>.ts    the MPEG-TS stream
      …/hd/<480p|720p>/live/<user>/<pass>/<id>.ts
                                      a minute of the same picture at that size
      …/live/<user>/<pass>/<id>.m3u8  the HLS master playlist; its relative
                                      addresses (low/index.m3u8, low/seg000.ts) follow it
      …/movie/<user>/<pass>/<id>.<ext> the MP4 movie
      …/series/<user>/<pass>/<id>.<ext> the same movie, as an episode
      …/timeshift/<user>/<pass>/<minutes>/<YYYY-MM-DD:HH-MM>/<id>.ts
                                      the MPEG-TS stream again, as a recording
                                      (an address of another shape is not found)
    """
    parts = path.split("/")
    if "timeshift" in parts:
        tail = parts[parts.index("timeshift") + 3:]  # after <user>/<pass>
        if (len(tail) == 3 and tail[0].isdigit() and _TIMESHIFT_START.fullmatch(tail[1])
                and tail[2].endswith(".ts") and tail[2][:-3].isdigit()):
            file = os.path.join(folder, "live.ts")
            return (file, _TYPES[".ts"]) if os.path.isfile(file) else None
        return None
    for kind in ("live", "movie", "series"):
        if kind not in parts:
            continue
        tail = parts[parts.index(kind) + 3:]  # after <user>/<pass>
        if not tail or any(p in ("", ".", "..") for p in tail):
            return None
        if kind in ("movie", "series"):
            name = "movie.mp4"
        elif len(tail) == 1 and tail[0].endswith(".ts"):
            at = parts.index(kind)
            if kind == "live" and at >= 2 and parts[at - 2] == "hd":
                if parts[at - 1] not in SIZED:
                    return None
                return sized_stream(folder, parts[at - 1]), _TYPES[".ts"]
            name = "live.ts"
        elif len(tail) == 1 and tail[0].endswith(".m3u8"):
            name = "hls/master.m3u8"
        else:
            name = "hls/" + "/".join(tail)
        file = os.path.join(folder, name)
        if not os.path.isfile(file):
            return None
        return file, _TYPES.get(os.path.splitext(file)[1], "application/octet-stream")
    return None
