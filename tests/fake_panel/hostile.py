"""Answers of a hostile or broken server: a decompression bomb, a length
and a chunked framing at odds, a head that takes its time, a redirect whose
body never ends."""

import struct
import threading
import time
import zlib

_BOMBS = {}
_BOMBS_LOCK = threading.Lock()
_MiB = 1024 * 1024


def bomb(megabytes):
    """A gzip member that decodes to `megabytes` MiB of spaces (about 1 KB
    of gzip per MiB), made once per size. One MiB is compressed once and its
    blocks repeated: after a full flush the next MiB compresses to the same
    bytes."""
    with _BOMBS_LOCK:
        if megabytes not in _BOMBS:
            block = b" " * _MiB
            packer = zlib.compressobj(9, zlib.DEFLATED, 16 + zlib.MAX_WBITS)
            first = packer.compress(block) + packer.flush(zlib.Z_FULL_FLUSH)
            again = packer.compress(block) + packer.flush(zlib.Z_FULL_FLUSH)
            crc = 0
            for _ in range(megabytes):
                crc = zlib.crc32(block, crc)
            final = b"\x03\x00"  # an empty last block (fixed codes)
            trailer = struct.pack("<II", crc, (megabytes * _MiB) & 0xFFFFFFFF)
            _BOMBS[megabytes] = first + again * (megabytes - 1) + final + trailer
        return _BOMBS[megabytes]


def _endless(piece, pause):
    while True:
        yield piece
        time.sleep(pause)


def route(directive, segments, query_text, inner_route, Reply):
    """Returns a Reply for the directives below, or None when not ours."""

    if directive == "bomb" and len(segments) >= 2:
        # /bomb/<MiB>/...: a gzip body (Content-Encoding: gzip) that decodes to that many MiB
        return Reply(ctype="application/json", body=bomb(int(segments[1])), headers=[("Content-Encoding", "gzip")])
    if directive == "bombfile" and len(segments) >= 2:
        # /bombfile/<MiB>/...: the same as a .gz file (no Content-Encoding)
        return Reply(ctype="application/gzip", body=bomb(int(segments[1])))
    if directive == "lengthchunked" and len(segments) >= 2:
        # /lengthchunked/<n>/...: the rest sent chunked, with "Content-Length: n" as well
        inner = inner_route("/" + "/".join(segments[2:]), query_text)
        inner.chunked = True
        inner.headers.append(("Content-Length", segments[1]))
        return inner
    if directive == "firstbyte" and len(segments) >= 2:
        # /firstbyte/<ms>/...: nothing at all for that long, then the rest
        inner = inner_route("/" + "/".join(segments[2:]), query_text)
        inner.head_delay = int(segments[1]) / 1000.0
        return inner
    if directive == "redirectbody":
        # /redirectbody/...: a 302 to the rest whose own body never ends
        location = "/" + "/".join(segments[1:])
        if query_text:
            location += "?" + query_text
        reply = Reply(302, ctype="text/html", headers=[("Location", location)])
        reply.chunked = True
        reply.stream = _endless(b"<p>moved</p>" * 100, 0.01)
        return reply
    return None


def send_chunked(handler, reply):
    """The body (or stream) in chunked framing, as the head announced."""
    pieces = reply.stream if reply.stream is not None else [reply.body[i : i + 1000] for i in range(0, len(reply.body), 1000)]
    try:
        for piece in pieces:
            if piece:
                handler.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                handler.wfile.flush()
        handler.wfile.write(b"0\r\n\r\n")
        handler.wfile.flush()
    except (BrokenPipeError, ConnectionResetError, OSError):
        handler.close_connection = True
