#!/usr/bin/env python3
"""Serves the web build's folder on 127.0.0.1 and prints the page's address.

serve.py DIR [--port N]   (N = 0, the default, takes a free port)
The first line printed is the page's address; the server runs until stopped.
Replies are compressed with gzip when the browser accepts it, as a web server
would send them.
"""
import argparse
import functools
import gzip
import http.server
import io
import os
import sys

COMPRESSED = (".wasm", ".js", ".data", ".html")


_compressed = {}  # path -> (mtime, gzip bytes): each file is compressed once, as a server caches it


def compressed(path):
    mtime = os.path.getmtime(path)
    hit = _compressed.get(path)
    if not hit or hit[0] != mtime:
        with open(path, "rb") as f:
            hit = (mtime, gzip.compress(f.read(), compresslevel=6))
        _compressed[path] = hit
    return hit[1]


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def send_head(self):
        path = self.translate_path(self.path)
        if (not os.path.isfile(path) or not path.endswith(COMPRESSED)
                or "gzip" not in self.headers.get("Accept-Encoding", "")):
            return super().send_head()
        body = compressed(path)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return io.BytesIO(body)

    def log_message(self, fmt, *args):
        pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--port", type=int, default=0)
    a = ap.parse_args()
    handler = functools.partial(Handler, directory=a.dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), handler)
    print("http://127.0.0.1:%d/stackgame.html" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
