#!/usr/bin/env python3
"""A fake IPTV panel and file host for tests, on 127.0.0.1 only.

    python3 tests/fake_panel/server.py [--port-file F] [--tls-port-file G]
                                       [--account USER:PASS]... [--data-dir D]
                                       [--exit-on-stdin-close] [--media] [--update-dir U]

Prints one JSON line {"port": N, "tls_port": M|null} on standard output once
it listens (ports are chosen by the system), writes the same numbers to the
port files when given, and runs until killed (or, with
--exit-on-stdin-close, until its standard input ends). See README.md.
"""

import argparse
import atexit
import gzip
import json
import lzma
import os
import re
import select
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content  # noqa: E402
import guides  # noqa: E402
import hostile  # noqa: E402
import media  # noqa: E402
import posters  # noqa: E402
import relay_content  # noqa: E402
import xtream  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# The shared samples sit beside the repository (../shared/data from its root).
DEFAULT_DATA = os.environ.get("KESTRO_SHARED_DATA") or os.path.normpath(
    os.path.join(HERE, "..", "..", "..", "shared", "data"))


class Recorder:
    """Every request that arrived (control routes excepted), in order."""

    def __init__(self):
        self.lock = threading.Lock()
        self.items = []

    def add(self, entry):
        with self.lock:
            self.items.append(entry)

    def take(self):
        with self.lock:
            return list(self.items)

    def clear(self):
        with self.lock:
            self.items.clear()


class Reply:
    def __init__(self, status=200, ctype="text/plain; charset=utf-8", body=b"", headers=None):
        self.status = status
        self.ctype = ctype
        self.body = body
        self.headers = list(headers or [])
        self.chunk_delay = 0.0  # seconds between chunks
        self.chunk_size = 64 * 1024
        self.send_length = True
        self.stall = False  # send the head, then nothing
        self.stall_after = None  # send this many bytes of the body, then nothing
        self.truncate = False  # announce the whole body, send half, hang up
        self.stream = None  # an iterator of bytes sent instead of body
        self.chunked = False  # Transfer-Encoding: chunked (hostile.py)
        self.head_delay = 0.0  # seconds before anything is sent


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "FakePanel/1.0"

    def log_message(self, fmt, *args):  # quiet
        pass

    # ---- entry points -------------------------------------------------
    def do_GET(self):
        self._handle(head=False)

    def do_HEAD(self):
        self._handle(head=True)

    def do_CONNECT(self):
        # Acting as a forward proxy for https: record, then tunnel.
        self._record()
        host, _, port = self.path.rpartition(":")
        try:
            upstream = socket.create_connection((host, int(port)), timeout=10)
        except OSError:
            self.send_error(502)
            return
        self.send_response(200, "Connection established")
        self.end_headers()
        self.wfile.flush()
        self._pump(self.connection, upstream)
        self.close_connection = True

    # ---- plumbing ------------------------------------------------------
    def _record(self):
        self.server.ctx.recorder.add(
            {
                "request_line": self.requestline,
                "method": self.command,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "tls": isinstance(self.connection, ssl.SSLSocket),
            }
        )

    @staticmethod
    def _pump(a, b):
        sockets = [a, b]
        try:
            while True:
                ready, _, _ = select.select(sockets, [], [], 30)
                if not ready:
                    return
                for s in ready:
                    data = s.recv(65536)
                    if not data:
                        return
                    (b if s is a else a).sendall(data)
        except OSError:
            return
        finally:
            b.close()

    def _handle(self, head):
        target = self.path
        if target.startswith("http://") or target.startswith("https://"):
            # A plain-http proxy request carries the absolute address.
            parsed = urllib.parse.urlsplit(target)
            target = parsed.path + ("?" + parsed.query if parsed.query else "")
        path, _, query_text = target.partition("?")
        if path.startswith("/__"):
            return self._send(self._control(path, query_text), head)
        self._record()
        try:
            reply = self._route(path, query_text)
        except Exception as e:  # a broken route must not kill the server
            reply = Reply(500, body=("fake panel error: %r" % e).encode())
        self._send(reply, head)

    def _control(self, path, query_text=""):
        rec = self.server.ctx.recorder
        if path == "/__requests":
            return Reply(body=json.dumps(rec.take()).encode(), ctype="application/json")
        if path == "/__reset":
            rec.clear()
            with self.server.ctx.lock:
                self.server.ctx.failures.clear()
            return Reply(body=b"ok")
        extra = relay_content.control(path, Reply)
        if extra is not None:
            return extra
        schedule = guides.control(path, query_text)
        if schedule is not None:
            return Reply(body=schedule, ctype="application/json")
        return Reply(404, body=b"unknown control route")

    def _route(self, path, query_text):
        """Path directives come first and wrap whatever follows them."""
        ctx = self.server.ctx
        segments = [s for s in path.split("/")]
        if segments and segments[0] == "":
            segments = segments[1:]
        directive = segments[0] if segments else ""
        rest = "/" + "/".join(segments[2:])
        extra = relay_content.route(self, directive, segments, query_text, self._route, Reply)
        if extra is None:
            extra = hostile.route(directive, segments, query_text, self._route, Reply)
        if extra is not None:
            return extra

        if directive == "redirect" and len(segments) >= 2:
            n = int(segments[1])
            if n > 0:
                location = "/redirect/%d%s" % (n - 1, rest)
                if query_text:
                    location += "?" + query_text
                return Reply(302, headers=[("Location", location)], body=b"moved")
            return self._route(rest, query_text)
        if directive == "redirect-to":
            # /redirect-to/<percent-encoded absolute address>
            return Reply(302, headers=[("Location", urllib.parse.unquote(segments[1]))], body=b"")
        if directive == "fail" and len(segments) >= 3:
            # /fail/<n>/<status>/...: the first n requests under this prefix get that status.
            rest = "/" + "/".join(segments[3:])
            prefix = "/".join(segments[:3])
            with ctx.lock:
                seen = ctx.failures.get(prefix, 0)
                ctx.failures[prefix] = seen + 1
            if seen < int(segments[1]):
                return Reply(int(segments[2]), body=b"not yet")
            return self._route(rest, query_text)
        if directive == "status" and len(segments) >= 2:
            inner = self._route(rest, query_text)
            inner.status = int(segments[1])
            return inner
        if directive in ("gzip", "deflate"):
            inner = self._route("/" + "/".join(segments[1:]), query_text)
            if directive == "gzip":
                inner.body = gzip.compress(inner.body)
            else:
                inner.body = zlib.compress(inner.body)
            inner.headers.append(("Content-Encoding", directive))
            return inner
        if directive == "gzipfile":
            # A .gz file served as bytes, no Content-Encoding.
            inner = self._route("/" + "/".join(segments[1:]), query_text)
            inner.body = gzip.compress(inner.body)
            inner.ctype = "application/gzip"
            return inner
        if directive == "xzfile":
            # An .xz file served as bytes under any name.
            inner = self._route("/" + "/".join(segments[1:]), query_text)
            inner.body = lzma.compress(inner.body, preset=1)
            inner.ctype = "application/x-xz"
            return inner
        if directive == "stallafter" and len(segments) >= 2:
            # /stallafter/<bytes>/...: that much of the body, then silence.
            inner = self._route(rest, query_text)
            inner.stall_after = int(segments[1])
            return inner
        if directive == "slow" and len(segments) >= 2:
            # /slow/<milliseconds>/...: the body spread evenly over that time.
            inner = self._route(rest, query_text)
            total = int(segments[1]) / 1000.0
            inner.chunk_size = 32 * 1024
            chunks = max(1, (len(inner.body) + inner.chunk_size - 1) // inner.chunk_size)
            inner.chunk_delay = total / chunks
            return inner
        if directive == "nolength":
            inner = self._route("/" + "/".join(segments[1:]), query_text)
            inner.send_length = False
            return inner
        if directive == "truncate":
            inner = self._route("/" + "/".join(segments[1:]), query_text)
            inner.truncate = True
            return inner
        if directive == "stall":
            inner = self._route("/" + "/".join(segments[1:]), query_text)
            inner.stall = True
            return inner
        if directive == "vod-gen" and len(segments) >= 2:
            # /vod-gen/<n>/player_api.php: a generated catalogue of n movies; the rest as without the prefix.
            if path.endswith("/player_api.php"):
                return self._generated_vod(int(segments[1]), query_text)
            return self._route(rest, query_text)
        if directive == "seasons":
            # /seasons/player_api.php: the sample series and one with seasons "1", "2", "10".
            if path.endswith("/player_api.php"):
                return self._seasons(query_text)
            return self._route("/" + "/".join(segments[1:]), query_text)
        if directive == "big" and len(segments) >= 2:
            # /big/<MB>/player_api.php: a generated live-stream list.
            return self._xtream(query_text, big_mb=float(segments[1]))
        return self._resource(path, query_text)

    def _xtream(self, query_text, big_mb=None):
        ctx = self.server.ctx
        query = dict(urllib.parse.parse_qsl(query_text, keep_blank_values=True))
        key = ("big", big_mb)
        if big_mb:
            with ctx.lock:
                if key not in ctx.cache:
                    ctx.cache[key] = xtream.generated_live_streams(big_mb)
            if xtream.DEFAULT_ACCOUNTS.get(query.get("username")) == query.get("password") or (
                ctx.accounts.get(query.get("username")) == query.get("password")
            ):
                return Reply(body=ctx.cache[key], ctype="application/json")
        status, ctype, body = xtream.answer(ctx.xtream, query, self.server.server_address[1], ctx.accounts)
        return Reply(status, ctype, body)

    def _seasons(self, query_text):
        ctx = self.server.ctx
        query = dict(urllib.parse.parse_qsl(query_text, keep_blank_values=True))
        action = query.get("action")
        known = ctx.accounts.get(query.get("username")) == query.get("password")
        show, info = xtream.seasons_show(self.server.server_address[1])
        if known and action == "get_series_info" and query.get("series_id") == str(show["series_id"]):
            return Reply(ctype="application/json", body=json.dumps(info).encode())
        reply = self._xtream(query_text)
        if known and action == "get_series" and query.get("category_id") in (None, show["category_id"]):
            reply.body = json.dumps([show] + json.loads(reply.body)).encode()
        return reply

    def _generated_vod(self, count, query_text):
        ctx = self.server.ctx
        query = dict(urllib.parse.parse_qsl(query_text, keep_blank_values=True))
        action = query.get("action")
        known = ctx.accounts.get(query.get("username")) == query.get("password")
        if not known or action not in ("get_vod_categories", "get_vod_streams"):
            return self._xtream(query_text)
        if action == "get_vod_categories":
            return Reply(ctype="application/json", body=json.dumps(xtream.generated_movie_categories()).encode())
        key = ("vod", count)
        with ctx.lock:
            if key not in ctx.cache:
                ctx.cache[key] = xtream.generated_movies(count, self.server.server_address[1])
        movies = ctx.cache[key]
        category = query.get("category_id")
        if category is not None:
            movies = [m for m in movies if m["category_id"] == category]
        return Reply(ctype="application/json", body=json.dumps(movies).encode())

    def _resource(self, path, query_text):
        ctx = self.server.ctx
        if ctx.update_dir and (path.startswith("/updates/") or path.startswith("/api/v1/repos/")):
            return self._update_file(path)
        if path.endswith("/player_api.php"):
            return self._xtream(query_text)
        if path.endswith("/guide-now/xmltv.php"):
            return Reply(ctype="application/xml", body=guides.panel_guide(ctx.xtream))
        if path.endswith("/xmltv.php"):
            with open(os.path.join(ctx.data_dir, "xmltv", "xmltv-t-data_test.xml"), "rb") as f:
                return Reply(ctype="application/xml", body=f.read())
        if path.startswith("/poster/") and path.endswith(".jpg"):
            name = path[len("/poster/"):-len(".jpg")]
            if name.isdigit():
                return Reply(ctype="image/jpeg", body=posters.poster_jpeg(int(name)))
        guide = guides.resource(path, query_text)
        if guide is not None:
            return Reply(guide[0], guide[1], guide[2])
        if path == "/xmltv/around-now.xml":
            return Reply(ctype="application/xml", body=guide_around_now())
        if path == "/html":
            return Reply(ctype="text/html", body=content.HTML_ERROR_PAGE)
        if path == "/echo":
            return Reply(ctype="application/json", body=json.dumps(ctx.recorder.take()[-1]).encode())
        if path == "/m3u/media.m3u":
            base = "http://127.0.0.1:%d" % self.server.server_address[1]
            return Reply(ctype="audio/x-mpegurl", body=content.media_playlist(base).encode("utf-8"))
        sized = re.fullmatch(r"/m3u/media-(\w+)\.m3u", path)
        if sized and sized.group(1) in media.SIZED:
            base = "http://127.0.0.1:%d" % self.server.server_address[1]
            return Reply(ctype="audio/x-mpegurl", body=content.sized_playlist(base, sized.group(1)).encode("utf-8"))
        if path.startswith("/m3u/"):
            body = content.playlist(path[len("/m3u/"):], ctx.data_dir)
            if body is not None:
                return Reply(ctype="audio/x-mpegurl", body=body)
        if path.startswith("/bytes/"):
            # /bytes/<n>[.ext]: n bytes of text.
            n = int(path[len("/bytes/"):].split(".")[0])
            return Reply(ctype="application/octet-stream", body=content.filler(n))
        if path.startswith("/text/"):
            name = path[len("/text/"):]
            if name in content.TEXTS:
                return Reply(body=content.TEXTS[name])
        if path == "/uc":
            q = dict(urllib.parse.parse_qsl(query_text))
            return Reply(body=("shared file " + q.get("id", "")).encode())
        if ctx.media_dir:
            found = media.resolve(ctx.media_dir, path)
            if found:
                return self._media_file(*found)
        return Reply(404, ctype="text/html", body=b"<html><body>404 Not Found</body></html>")

    def _update_file(self, path):
        """The update server: /api/v1/repos/<owner>/<repo>/releases answers
        releases.json of the update folder ("{base}" becomes this server's
        address); /updates/<name> answers that file of the folder."""
        ctx = self.server.ctx
        if path.startswith("/api/v1/repos/"):
            if not path.endswith("/releases"):
                return Reply(404, body=b"not found")
            name = "releases.json"
        else:
            name = path[len("/updates/"):]
        file = os.path.realpath(os.path.join(ctx.update_dir, urllib.parse.unquote(name)))
        if not file.startswith(os.path.realpath(ctx.update_dir) + os.sep) or not os.path.isfile(file):
            return Reply(404, ctype="text/html", body=b"<html><body>404 Not Found</body></html>")
        with open(file, "rb") as f:
            body = f.read()
        if name == "releases.json":
            base = "http://127.0.0.1:%d" % self.server.server_address[1]
            return Reply(ctype="application/json", body=body.replace(b"{base}", base.encode()))
        return Reply(ctype="application/octet-stream", body=body)

    def _media_file(self, file, ctype):
        # Video elements ask for byte ranges.
        with open(file, "rb") as f:
            body = f.read()
        reply = Reply(ctype=ctype, body=body, headers=[("Accept-Ranges", "bytes"), ("Access-Control-Allow-Origin", "*")])
        wanted = self.headers.get("Range", "")
        if wanted.startswith("bytes=") and wanted[len("bytes="):].split("-")[0].isdigit():
            first, _, last = wanted[len("bytes="):].partition("-")
            start, end = int(first), min(int(last) if last.isdigit() else len(body) - 1, len(body) - 1)
            if start >= len(body):
                return Reply(416, headers=[("Content-Range", "bytes */%d" % len(body))])
            reply.body, reply.status = body[start:end + 1], 206
            reply.headers.append(("Content-Range", "bytes %d-%d/%d" % (start, end, len(body))))
        return reply

    def _send(self, reply, head):
        if reply.head_delay:
            time.sleep(reply.head_delay)
        self.send_response(reply.status)
        if reply.ctype is not None:
            self.send_header("Content-Type", reply.ctype)
        for k, v in reply.headers:
            self.send_header(k, v)
        if reply.chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif reply.send_length:
            self.send_header("Content-Length", str(len(reply.body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if head:
            return
        if reply.stall or reply.stall_after is not None:
            try:
                self.wfile.write(reply.body[: reply.stall_after or 0])
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass
            time.sleep(3600)
            return
        if reply.chunked:
            return hostile.send_chunked(self, reply)
        if reply.stream is not None:
            return relay_content.send_stream(self, reply)
        try:
            body = reply.body
            if reply.truncate:
                body = body[: len(body) // 2]
                self.close_connection = True
            for i in range(0, len(body), reply.chunk_size):
                self.wfile.write(body[i : i + reply.chunk_size])
                if reply.chunk_delay:
                    self.wfile.flush()
                    time.sleep(reply.chunk_delay)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True


class Context:
    def __init__(self, data_dir, accounts):
        self.data_dir = data_dir
        self.xtream = xtream.XtreamData(os.path.join(data_dir, "xtream"))
        self.accounts = accounts
        self.recorder = Recorder()
        self.lock = threading.Lock()
        self.cache = {}
        self.media_dir = None
        self.failures = {}  # /fail/<n>/<status>/…: requests seen so far per prefix
        self.update_dir = None  # --update-dir: the update server's files


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, ctx, tls_context=None):
        super().__init__(("127.0.0.1", 0), Handler)
        self.ctx = ctx
        if tls_context is not None:
            self.socket = tls_context.wrap_socket(self.socket, server_side=True)

    def handle_error(self, request, client_address):  # clients hanging up are normal
        pass


def guide_around_now():
    """A guide whose programmes start at fixed hours from now (the title says
    how many), for cutting by days: one a week ago, then 1, 71, 73, 240 and
    480 hours ahead."""
    now = int(time.time()) // 60 * 60
    stamp = lambda hours: time.strftime("%Y%m%d%H%M%S +0000", time.gmtime(now + hours * 3600))
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n<tv>\n',
             '  <channel id="now.test"><display-name>Now Test</display-name></channel>\n']
    for hours in (-168, 1, 71, 73, 240, 480):
        parts.append('  <programme start="%s" stop="%s" channel="now.test"><title>%dh</title></programme>\n'
                     % (stamp(hours), stamp(hours + 1), hours))
    parts.append("</tv>\n")
    return "".join(parts).encode()


def self_signed_context(workdir):
    cert = os.path.join(workdir, "cert.pem")
    key = os.path.join(workdir, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
         "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
    )
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    parser = argparse.ArgumentParser(description="Fake IPTV panel for tests (127.0.0.1 only)")
    parser.add_argument("--port-file")
    parser.add_argument("--tls-port-file", help="also serve https (self-signed) and write its port here")
    parser.add_argument("--tls", action="store_true", help="serve https without writing a port file")
    parser.add_argument("--account", action="append", default=[], help="USER:PASS accepted besides testuser:testpass")
    parser.add_argument("--exit-on-stdin-close", action="store_true",
                        help="stop when standard input reaches its end (the parent went away)")
    parser.add_argument("--data-dir", default=DEFAULT_DATA, help="the shared sample data folder")
    parser.add_argument("--media", action="store_true",
                        help="serve real audio/video (made with ffmpeg at start) at the live and movie addresses")
    parser.add_argument("--update-dir", help="act as the update server with this folder's files (README, Updates)")
    args = parser.parse_args()

    accounts = dict(xtream.DEFAULT_ACCOUNTS)
    for item in args.account:
        user, _, password = item.partition(":")
        accounts[user] = password
    ctx = Context(args.data_dir, accounts)
    ctx.update_dir = args.update_dir
    if args.media:
        ctx.media_dir = tempfile.mkdtemp(prefix="fake-panel-media-")
        atexit.register(shutil.rmtree, ctx.media_dir, True)
        # Being killed (SIGTERM) still removes the media folder.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
        media.generate(ctx.media_dir)

    servers = [Server(ctx)]
    tls_port = None
    if args.tls_port_file or args.tls:
        with tempfile.TemporaryDirectory() as workdir:
            tls = Server(ctx, self_signed_context(workdir))
        servers.append(tls)
        tls_port = tls.server_address[1]
    port = servers[0].server_address[1]

    for s in servers:
        threading.Thread(target=s.serve_forever, daemon=True).start()
    if args.port_file:
        with open(args.port_file, "w") as f:
            f.write(str(port))
    if args.tls_port_file:
        with open(args.tls_port_file, "w") as f:
            f.write(str(tls_port))
    print(json.dumps({"port": port, "tls_port": tls_port}), flush=True)

    if args.exit_on_stdin_close:
        # The parent holds our standard input open; when it ends (even by a
        # crash) the pipe closes and so do we.
        try:
            while sys.stdin.buffer.read(65536):
                pass
        except (OSError, ValueError):
            pass
    else:
        threading.Event().wait()
    for s in servers:
        s.shutdown()


if __name__ == "__main__":
    main()
