#!/usr/bin/env python3
"""Serves the web build's folder on 127.0.0.1 and prints the page's address.

serve.py DIR [--port N] [--log FILE]   (N = 0, the default, takes a free port)
The first line printed is the page's address; the server runs until stopped.
Replies are compressed with gzip when the browser accepts it, as a web server
would send them. Each reply carries an ETag (the file's content hash), and a
request whose If-None-Match names it is answered 304 with no body, so an
unchanged file is not sent again. With --log, each request is appended to FILE
as one line: the method, the path, the status and the If-None-Match sent (-).
"""
import argparse
import functools
import gzip
import hashlib
import http.server
import io
import os
import sys

COMPRESSED = (".wasm", ".js", ".data", ".html")


_files = {}  # path -> (mtime, size, etag, gzip bytes or None): each file is read once, as a server caches it


def cached(path, want_gzip):
    st = os.stat(path)
    hit = _files.get(path)
    if not hit or hit[0] != st.st_mtime_ns or hit[1] != st.st_size or (want_gzip and hit[3] is None):
        with open(path, "rb") as f:
            data = f.read()
        etag = hashlib.sha256(data).hexdigest()[:32]
        hit = (st.st_mtime_ns, st.st_size, etag, gzip.compress(data, compresslevel=6) if want_gzip else None)
        _files[path] = hit
    return hit[2], hit[3]


def matches(if_none_match, etag):
    """Whether an If-None-Match header names this ETag (weak comparison, as the header asks)."""
    for tag in if_none_match.split(","):
        tag = tag.strip()
        if tag == "*" or tag.removeprefix("W/") == etag:
            return True
    return False


class Handler(http.server.SimpleHTTPRequestHandler):
    # Chromium stores the HTTP/1.0 replies of this server but asks for them whole again; over
    # HTTP/1.1 it asks with If-None-Match.
    protocol_version = "HTTP/1.1"
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".webmanifest": "application/manifest+json"}

    def send_head(self):
        path = self.translate_path(self.path)
        if not os.path.isfile(path):
            return super().send_head()
        use_gzip = path.endswith(COMPRESSED) and "gzip" in self.headers.get("Accept-Encoding", "")
        try:
            digest, body = cached(path, use_gzip)
        except OSError:
            self.send_error(404, "File not found")
            return None
        # The compressed form is another representation, so it has a tag of its own.
        etag = '"%s%s"' % (digest, "-gzip" if use_gzip else "")
        if matches(self.headers.get("If-None-Match", ""), etag):
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            return None
        if body is None:
            with open(path, "rb") as f:
                body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if use_gzip:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("ETag", etag)
        # Stored, but asked about again on each use: a new build is seen at once.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return io.BytesIO(body)

    request_log = None  # the --log file

    def log_request(self, code="-", size="-"):
        if self.request_log:
            self.request_log.write("%s %s %s %s\n" % (self.command, self.path, getattr(code, "value", code), self.headers.get("If-None-Match", "-")))
            self.request_log.flush()

    def log_message(self, fmt, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A browser that cancels a transfer cuts the connection: nothing to report.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--log")
    a = ap.parse_args()
    if a.log:
        Handler.request_log = open(a.log, "a", encoding="utf-8")
    handler = functools.partial(Handler, directory=a.dir)
    server = Server(("127.0.0.1", a.port), handler)
    print("http://127.0.0.1:%d/stackgame.html" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
