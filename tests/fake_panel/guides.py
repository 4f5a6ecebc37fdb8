"""XMLTV guides the fake panel serves, generated around the current time so
that "now" and "next" exist: channels `ch<i>.example` as the generated
playlists name them (`/m3u/gen/<n>.m3u`), the Xtream sample's live channels
for the panel's own `xmltv.php`, and guide channels no playlist carries.

Every programme's title and times follow from (channel, slot), so
`schedule()` tells a test what any channel shows at any time without
reading the document back.
"""

import gzip
import json
import lzma
import threading
import time
import urllib.parse

# One grid for the life of the server: the guide and the schedule agree
# even when a test crosses an hour.
HOUR = 3600
BASE = (int(time.time()) // HOUR) * HOUR - 24 * HOUR
WEEK = 7 * 24 * HOUR

WORDS = ["news", "world", "live", "sport", "match", "night", "morning", "show", "story", "report", "final", "journey"]
OTHER_TITLES = [
    ("de", "Nachrichten f\u00fcr {w}"),
    ("pl", "Wiadomo\u015bci z \u0141odzi {w}"),
    ("ru", "\u041d\u043e\u0432\u043e\u0441\u0442\u0438 {w}"),
    ("ar", "\u0623\u062e\u0628\u0627\u0631 {w}"),
]
# Offsets in minutes as guides from several countries write them.
OFFSETS = [0, 60, -300, 330]

_lock = threading.Lock()
_cache = {}


def _word(*seed):
    return WORDS[sum((i + 1) * 7919 * s for i, s in enumerate(seed)) % len(WORDS)]


def title(c, k):
    """The English title of slot k of channel c, as a viewer reads it."""
    return "%s & %s %d.%d" % (_word(c, k).capitalize(), _word(k, c, 3), c, k)


def _stamp(seconds, k):
    """Both offset forms, several zones, and the 12-character form."""
    if k % 11 == 0:
        return time.strftime("%Y%m%d%H%M", time.gmtime(seconds))
    offset = OFFSETS[k % len(OFFSETS)]
    sign = "-" if offset < 0 else "+"
    zone = "%s%02d%02d" % (sign, abs(offset) // 60, abs(offset) % 60)
    local = time.strftime("%Y%m%d%H%M%S", time.gmtime(seconds + offset * 60))
    return local + (" " if k % 2 == 0 else "") + zone


def _escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def _programme(channel_id, c, k, start, stop, days_end):
    s, e = _stamp(start, k), _stamp(stop, k)
    stop_attr = "" if k % 13 == 5 and stop < days_end else ' stop="%s"' % e  # ends where the next starts
    q = "'" if k % 7 == 0 else '"'
    if k % 3 == 0:
        head = "<programme channel=%s%s%s start=%s%s%s%s>" % (q, channel_id, q, q, s, q, stop_attr)
    else:
        head = "<programme start=%s%s%s%s channel=%s%s%s>" % (q, s, q, stop_attr, q, channel_id, q)
    english = title(c, k)
    en = (
        '<title lang="en"><![CDATA[%s]]></title>' % english
        if k % 4 == 1
        else '<title lang="en">%s</title>' % _escape(english)
    )
    lang, pattern = OTHER_TITLES[(c + k) % len(OTHER_TITLES)]
    other = '<title lang="%s">%s</title>' % (lang, _escape(pattern.format(w=_word(c, k))))
    titles = other + en if k % 2 else en + other
    if k % 5 == 0:
        desc = "<desc lang=\"en\"><![CDATA[%s <live> & %s, episode %d.]]></desc>" % (_word(k), _word(c), k)
    else:
        desc = '<desc lang="en">The %s &amp; %s of &quot;%s&quot;, with &#39;guests&#39;.</desc>' % (
            _word(c), _word(k), _word(c, k, 1))
    return (
        "  %s\n    %s\n    %s\n"
        "    <credits><director>Ann %s</director><actor role=\"host\">Bo %s</actor></credits>\n"
        '    <category lang="en">%s</category>\n'
        '    <icon src="http://img.example.com/p/%d-%d.jpg" width="320" height="180" />\n'
        '    <episode-num system="xmltv_ns">1.%d.</episode-num>\n'
        "  </programme>\n"
    ) % (head, titles, desc, _word(k), _word(c), _word(c, 2), c, k, k % 20)


def document(channels, megabytes=None, foreign=0):
    """channels: (id, display name) pairs; foreign more that no playlist has.
    Seven days from yesterday; with megabytes, the programme length that
    makes the document about that large (at least 5 minutes)."""
    everyone = list(channels) + [("other%d.tv" % i, "Other Station %d" % i) for i in range(foreign)]
    slot = document_slot(len(channels), megabytes, foreign)
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE tv SYSTEM "xmltv.dtd">\n'
             '<tv generator-info-name="fake-panel">\n']
    for c, (cid, name) in enumerate(everyone):
        parts.append('  <channel id="%s"><display-name lang="en">%s</display-name>'
                     '<icon src="http://img.example.com/c/%d.png" /></channel>\n' % (cid, _escape(name), c))
    # One day of every channel at a time, so channels interleave as real guides do.
    for day in range(7):
        day_start, day_end = BASE + day * 24 * HOUR, BASE + (day + 1) * 24 * HOUR
        for c, (cid, _) in enumerate(everyone):
            k = (day_start - BASE) // slot
            start = BASE + k * slot
            while start < day_end:
                if start >= day_start:
                    parts.append(_programme(cid, c, k, start, start + slot, BASE + WEEK))
                k += 1
                start += slot
    parts.append("</tv>\n")
    return "".join(parts).encode("utf-8"), slot


def schedule(c, slot=HOUR):
    """What channel c shows, as [{start, end, title}] in milliseconds."""
    return [{"start": (BASE + k * slot) * 1000, "end": (BASE + (k + 1) * slot) * 1000, "title": title(c, k)}
            for k in range(WEEK // slot)]


def generated_channels(n):
    return [("ch%d.example" % i, "Channel %d" % i) for i in range(n)]


def _cached(key, make):
    with _lock:
        if key not in _cache:
            _cache[key] = make()
        return _cache[key]


def generated(name, query_text):
    """gen/<channels>.xml[.gz|.xz]?mb=&foreign=: bytes and content type, or None."""
    stem, _, kind = name.partition(".")
    if not stem.isdigit() or kind not in ("xml", "xml.gz", "xml.xz"):
        return None
    query = dict(urllib.parse.parse_qsl(query_text))
    mb = float(query["mb"]) if query.get("mb") else None
    foreign = int(query.get("foreign") or 0)
    plain_key = ("gen", int(stem), mb, foreign)
    plain = _cached(plain_key, lambda: document(generated_channels(int(stem)), mb, foreign)[0])
    if kind == "xml.gz":
        return _cached(plain_key + ("gz",), lambda: gzip.compress(plain, 6)), "application/gzip"
    if kind == "xml.xz":
        return _cached(plain_key + ("xz",), lambda: lzma.compress(plain, preset=1)), "application/x-xz"
    return plain, "application/xml"


def panel_guide(xtream_data):
    """The panel's xmltv.php with programmes now, for its sample live channels."""
    streams = xtream_data.load("channels.json")
    channels = [(str(s["epg_channel_id"]), str(s["name"])) for s in streams if s.get("epg_channel_id")]
    return _cached(("panel",), lambda: document(channels)[0])


def resource(path, query_text):
    """/guide/…: (status, content type, body), or None for another resource."""
    if not path.startswith("/guide/"):
        return None
    name = path[len("/guide/"):]
    if name == "empty.xml":
        return 200, "application/xml", b""
    if name.startswith("gen/"):
        found = generated(name[len("gen/"):], query_text)
        if found:
            return 200, found[1], found[0]
    return None


def control(path, query_text):
    """/__guide/schedule?index=<c>[&mb=&foreign=&channels=]: the JSON schedule."""
    if path != "/__guide/schedule":
        return None
    query = dict(urllib.parse.parse_qsl(query_text))
    mb = float(query["mb"]) if query.get("mb") else None
    slot = document_slot(int(query.get("channels") or 1), mb, int(query.get("foreign") or 0))
    return json.dumps(schedule(int(query.get("index") or 0), slot)).encode()


def document_slot(channels, megabytes, foreign):
    """An hour, or with megabytes the programme length (5 minutes at least)
    that makes the document about that large."""
    if not megabytes:
        return HOUR
    per_day = megabytes * 1024 * 1024 / (max(1, channels + foreign) * 550 * 7)  # ~550 bytes a programme
    return max(300, (24 * HOUR) // max(1, int(per_day)))
