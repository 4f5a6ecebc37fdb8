"""Documents the fake panel serves besides the Xtream API: playlists,
error pages, odd texts and filler bytes."""

import os

HTML_ERROR_PAGE = (
    b"<!DOCTYPE html>\n<html><head><title>403 Forbidden</title></head>"
    b"<body><h1>Access denied</h1><p>nginx</p></body></html>\n"
)

SMALL_PLAYLIST = (
    '#EXTM3U x-tvg-url="http://127.0.0.1/xmltv.php"\n'
    '#EXTINF:-1 tvg-id="news.uk" tvg-logo="http://img.example/news.png" group-title="News",BBC News\n'
    "http://127.0.0.1/live/news.ts\n"
    '#EXTINF:-1 tvg-id="sport.uk" group-title="Sport",Sky Sports\r\n'
    "  udp://239.0.0.1:1234  \r\n"
    '#EXTINF:-1 group-title="News",News, Weather\n'
    "rtmp://127.0.0.1/live/weather\n"
).encode("utf-8")

TEXTS = {
    # Latin-1 bytes in an otherwise UTF-8 text.
    "invalid-utf8": b"#EXTM3U\n#EXTINF:-1,Caf\xe9 \xff\xfe TV\nhttp://127.0.0.1/cafe.ts\n",
    "hello": b"hello from the fake panel\n",
    "empty": b"",
}


def generated_playlist(n, groups=50):
    """groups=0: no entry carries group-title (as in many public lists)."""
    lines = ["#EXTM3U"]
    for i in range(n):
        group = ' group-title="Group %d"' % (i % groups) if groups else ""
        lines.append(
            '#EXTINF:-1 tvg-id="ch%d.example" tvg-logo="http://img.example/%d.png"%s,Channel %d \u00e9\u4e2d HD'
            % (i, i, group, i)
        )
        lines.append("http://127.0.0.1/live/u/p/%d.ts" % i)
    return ("\n".join(lines) + "\n").encode("utf-8")


def media_playlist(base):
    """A playlist whose channels are this panel's own media (with --media):
    addresses of the kind panels hand out in their M3U exports."""
    return (
        "#EXTM3U\n"
        '#EXTINF:-1 tvg-id="m3u.live" tvg-logo="%(base)s/no-logo.png" group-title="Live",M3U Live\n'
        "%(base)s/live/m3uuser/m3upass/11.ts\n"
        '#EXTINF:-1 group-title="Live",### Live Channels ###\n'
        "%(base)s/live/m3uuser/m3upass/0.ts\n"
        '#EXTINF:-1 tvg-id="m3u.hls" group-title="Live",M3U Live HLS\n'
        "%(base)s/live/m3uuser/m3upass/12.m3u8\n"
        '#EXTINF:-1 group-title="Unreliable",Flaky HLS\n'
        "%(base)s/fail/2/404/live/m3uuser/m3upass/21.m3u8\n"
        '#EXTINF:-1 group-title="Unreliable",Missing HLS\n'
        "%(base)s/status/404/live/m3uuser/m3upass/22.m3u8\n"
    ) % {"base": base}


def sized_playlist(base, size, count=4):
    """Four channels of the live stream at one of media.SIZED's sizes, each
    delivered a little faster than it plays, as a live source sends it."""
    lines = ["#EXTM3U"]
    for n in range(1, count + 1):
        lines.append('#EXTINF:-1 group-title="%s",%s %d' % (size, size, n))
        lines.append("%s/slow/45000/hd/%s/live/m3uuser/m3upass/%d.ts" % (base, size, 30 + n))
    return "\n".join(lines) + "\n"


def playlist(name, data_dir):
    """/m3u/small.m3u, /m3u/gen/<n>[-<groups>].m3u, /m3u/real.m3u (the shared sample)."""
    if name.startswith("small"):
        return SMALL_PLAYLIST
    if name.startswith("gen/"):
        # gen/<n>.m3u: 50 groups; gen/<n>-<groups>.m3u: that many groups (0: none).
        count, _, groups = name[len("gen/"):].split(".")[0].partition("-")
        if not count.isdigit() or not (groups == "" or groups.isdigit()):
            return None
        return generated_playlist(int(count), int(groups or 50))
    if name.startswith("real"):
        with open(os.path.join(data_dir, "m3u", "free-tv-playlist.m3u8"), "rb") as f:
            return f.read()
    return None


def filler(n):
    line = b"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_\n"
    reps = n // len(line) + 1
    return (line * reps)[:n]
