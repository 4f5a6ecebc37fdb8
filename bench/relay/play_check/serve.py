"""Serves the check page and the clips on http://localhost:1420 (where a
development build loads its interface) and stores the page's report."""
import http.server
import os
import sys

folder, report = sys.argv[1], sys.argv[2]
os.chdir(folder)


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with open(report, "wb") as f:
            f.write(body)
        self.send_response(200)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Content-Length", "0")
        self.end_headers()


http.server.ThreadingHTTPServer(("127.0.0.1", 1420), Handler).serve_forever()
