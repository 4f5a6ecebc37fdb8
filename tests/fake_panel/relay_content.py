"""Answers for the stream relay's tests: chosen content types and headers,
byte ranges, large generated bodies streamed without holding them, and
endless feeds that record how much they sent and when their reader left."""

import json
import threading
import select
import socket
import time
import urllib.parse

_PATTERN = bytes(range(256)) * 256  # 64 KiB


class Feeds:
    """Per feed name: bytes sent and whether the reader has gone."""

    def __init__(self):
        self.lock = threading.Lock()
        self.state = {}

    def update(self, name, sent=None, closed=None):
        with self.lock:
            entry = self.state.setdefault(name, {"sent": 0, "closed": False})
            if sent is not None:
                entry["sent"] = sent
            if closed is not None:
                entry["closed"] = closed

    def get(self, name):
        with self.lock:
            return dict(self.state.get(name, {"sent": 0, "closed": False, "unknown": True}))


FEEDS = Feeds()


def generated(total):
    """total bytes of a repeating 0..255 pattern, 64 KiB at a time."""
    sent = 0
    while sent < total:
        piece = _PATTERN[: min(len(_PATTERN), total - sent)]
        sent += len(piece)
        yield piece


def route(handler, directive, segments, query_text, inner_route, Reply):
    """Returns a Reply for the directives below, or None when not ours."""

    if directive == "as" and len(segments) >= 2:
        # /as/<word>/...: the rest; puts "/live/", "/movie/" ... into an address
        return inner_route("/" + "/".join(segments[2:]), query_text)
    if directive == "cut" and len(segments) >= 2:
        # /cut/<n>/...: the rest's head and full length, then only n bytes and a closed connection
        inner = inner_route("/" + "/".join(segments[2:]), query_text)
        inner.headers.append(("Content-Length", str(len(inner.body))))
        inner.send_length = False
        inner.stream = iter([inner.body[: int(segments[1])]])
        return inner
    if directive == "ctype" and len(segments) >= 2:
        # /ctype/<percent-encoded type | none>/...: that Content-Type (none: no header)
        inner = inner_route("/" + "/".join(segments[2:]), query_text)
        value = urllib.parse.unquote(segments[1])
        inner.ctype = None if value == "none" else value
        return inner
    if directive == "header" and len(segments) >= 3:
        # /header/<name>/<percent-encoded value>/...: one more header (Latin-1 bytes allowed)
        inner = inner_route("/" + "/".join(segments[3:]), query_text)
        inner.headers.append((segments[1], urllib.parse.unquote(segments[2], encoding="latin-1")))
        return inner
    if directive == "range":
        # /range/...: honours "Range: bytes=N-[M]" with 206 and Content-Range
        inner = inner_route("/" + "/".join(segments[1:]), query_text)
        inner.headers.append(("Accept-Ranges", "bytes"))
        wanted = handler.headers.get("Range", "")
        if wanted.startswith("bytes=") and inner.status == 200:
            first, _, last = wanted[len("bytes="):].partition("-")
            size = len(inner.body)
            start = int(first)
            end = int(last) if last else size - 1
            inner.body = inner.body[start : end + 1]
            inner.status = 206
            inner.headers.append(("Content-Range", "bytes %d-%d/%d" % (start, end, size)))
        return inner
    if directive == "gen" and len(segments) >= 2:
        # /gen/<bytes>/...: a body of that size, generated while it is sent
        total = int(segments[1])
        reply = Reply(ctype="application/octet-stream")
        reply.stream = generated(total)
        reply.send_length = False
        reply.headers.append(("Content-Length", str(total)))
        return reply
    if directive == "feed" and len(segments) >= 4:
        # /feed/<name>/<chunk KiB>/<pause ms>/...: endless, no length
        name, chunk, pause = segments[1], int(segments[2]) * 1024, int(segments[3]) / 1000.0
        reply = Reply(ctype="video/mp2t")
        reply.stream = _feed(name, chunk)
        reply.feed_name = name
        reply.feed_pause = pause
        reply.send_length = False
        return reply
    return None


def _feed(name, chunk):
    FEEDS.update(name, sent=0, closed=False)
    data = (_PATTERN * (chunk // len(_PATTERN) + 1))[:chunk]
    while True:
        yield data


def _reader_left_during(connection, pause):
    """Waits `pause` seconds; True as soon as the reader hangs up meanwhile."""
    deadline = time.monotonic() + pause
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        readable, _, _ = select.select([connection], [], [], left)
        if readable:
            try:
                if connection.recv(1, socket.MSG_PEEK) == b"":
                    return True
            except OSError:
                return True
            time.sleep(min(left, 0.05))  # request bytes we do not read: do not spin


def send_stream(handler, reply):
    """Writes a streamed body; a feed records its progress and its reader's departure."""
    name = getattr(reply, "feed_name", None)
    sent = 0
    try:
        for piece in reply.stream:
            handler.wfile.write(piece)
            handler.wfile.flush()
            sent += len(piece)
            if name:
                FEEDS.update(name, sent=sent)
                pause = getattr(reply, "feed_pause", 0)
                if pause and _reader_left_during(handler.connection, pause):
                    raise ConnectionResetError("reader left")
    except (BrokenPipeError, ConnectionResetError, OSError):
        if name:
            FEEDS.update(name, closed=True)
    handler.close_connection = True


def control(path, Reply):
    """/__feed/<name>: {"sent": n, "closed": bool}"""

    if path.startswith("/__feed/"):
        return Reply(ctype="application/json", body=json.dumps(FEEDS.get(path[len("/__feed/"):])).encode())
    return None
