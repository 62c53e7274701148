#!/usr/bin/env python3
"""A small HTTP(S) server for tests, on 127.0.0.1. Standard library only.

Usage:
  http_test_server.py [--port P] [--https --cert CERT.pem --key KEY.pem]
                      [--routes ROUTES.json] [--record FILE] [--png FILE] [--net-map FILE]
                      [--adrule FILE] [--adverts FILE] [--parent-pipe] [--verbose]

The first line it prints on stdout is the port it listens on (P, or a free one
when P is 0 or left out); nothing else goes to stdout. --parent-pipe: exit
when stdin reaches its end, so a test that dies takes the server with it.
--record FILE: every request is appended to FILE as one JSON line {"path", "query",
"args": the decoded query, "headers": [[name, value], ...], "method", "body_base64"}, before it
is answered; a message-channel request also carries "key" and "body": its decoded text (an
/advert request its body as text).

Routes (any method; the query string is ignored unless named):
  /echo               200, JSON {"method", "path", "query", "args": the decoded query, "headers": [[name, value], ...] in
                      arrival order, "body": the body as Latin-1 text, "body_base64"}; reply
                      headers Content-Type: application/json and X-Test-Server: echo
  /status/N           status N, body "status N"
  /slow?s=SECONDS     waits, then 200 "slow"
  /big?n=N[&chunked=1]  N bytes of "x"; with chunked=1 sent chunked, with no Content-Length
  /redirect/N         302 to /redirect/N-1; /redirect/0 is 200 "done"
  /redirect-to?url=U  302 to U (any scheme)
  /garbage            bytes that are not HTTP, then closes
  /cut                Content-Length 1000, sends 100 bytes, closes
  /image.png[?w=W&h=H]  a W x H RGBA PNG (default 8 x 6) whose pixel (x, y) is
                      (x % 256, y % 256, 200, 255); with --png FILE, that file instead
  /claim.png?w=W&h=H  a well-formed PNG header claiming W x H over one tiny row of data
  /GameStatic.asmx/GameStaticData/[MODE/]KEY   the game-data message channel (needs --net-map FILE:
                      the client's 256-byte send table as 512 hex digits). The body is decoded with
                      the table's inverse; the reply is 4 key bytes (little-endian) and a JSON
                      payload, encoded with the table. As a rank service: 20005 no reply body;
                      20006 a GameRankList of three rows for the asked rankType; 20007 CountryBack
                      and 20008 NickNameBack echoing the request. MODE: "four" the 4 key bytes only;
                      "short" 3 bytes; "as-N" the same payload under key N; "empty" an empty list
                      for 20006; "late-N" the normal reply after N ms.
  /Config/K/P/ADRuleCfg_OS.json  the ad rule file: --adrule FILE, else a small built-in one
  /advert             cross-promotion list for the POSTed {"PackageName"}: --adverts FILE (a JSON
                      list of {"ClientType", "ImgUrl", "LinkUrl"}; "{base}" in a text becomes
                      http://127.0.0.1:PORT), else four ads: three of position 1 (two sharing one
                      picture) and one of position 2, pictures from /image.png
ROUTES.json maps a path (or path?query, matched first) to a canned reply, checked before
the routes above:
  {"/config": {"status": 200, "body": "text", "headers": {"Content-Type": "text/plain"}},
   "/blob":   {"body_base64": "AAEC"}, "/file": {"body_file": "/tmp/x.bin"},
   "/late":   {"body": "x", "delay": 1.5}}
status defaults to 200; headers may also be a list of [name, value] pairs.
"""
import argparse
import base64
import http.server
import json
import os
import re
import ssl
import struct
import sys
import threading
import time
import urllib.parse
import zlib


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def make_png(w, h):
    rows = bytearray()
    for y in range(h):
        rows.append(0)  # filter: none
        for x in range(w):
            rows += bytes((x % 256, y % 256, 200, 255))
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            png_chunk(b"IDAT", zlib.compress(bytes(rows))) + png_chunk(b"IEND", b""))


def make_claim_png(w, h):
    # Valid header and CRCs, but only one short row of pixel data.
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            png_chunk(b"IDAT", zlib.compress(b"\0" * 64)) + png_chunk(b"IEND", b""))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TestServer/1"
    disable_nagle_algorithm = True  # headers and body go out in separate writes

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("test server: " + (fmt % args) + "\n")

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        names = set()
        for name, value in headers:
            self.send_header(name, value)
            names.add(name.lower())
        if "content-length" not in names:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            out = bytearray()
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip(), 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return bytes(out)
                out += self.rfile.read(size)
                self.rfile.readline()
        n = int(self.headers.get("Content-Length", "0") or 0)
        return self.rfile.read(n) if n > 0 else b""

    def canned(self, path, query):
        routes = self.server.routes
        route = routes.get(path + "?" + query) if query else None
        if route is None:
            route = routes.get(path)
        if route is None:
            return False
        if route.get("delay"):
            time.sleep(float(route["delay"]))
        if "body_base64" in route:
            body = base64.b64decode(route["body_base64"])
        elif "body_file" in route:
            with open(route["body_file"], "rb") as f:
                body = f.read()
        else:
            body = route.get("body", "").encode("utf-8")
        headers = route.get("headers", {})
        headers = list(headers.items()) if isinstance(headers, dict) else [tuple(h) for h in headers]
        self.reply(int(route.get("status", 200)), body, headers)
        return True

    def handle_any(self):
        parsed = urllib.parse.urlsplit(self.path)
        path, query = parsed.path, parsed.query
        q = dict(urllib.parse.parse_qsl(query))
        body = self.read_body()
        net = None
        if path.startswith(NET_PREFIX) and self.server.net_map is not None:
            net = parse_net_path(path[len(NET_PREFIX):])
        if self.server.record:
            line = {"path": path, "query": query, "args": q, "headers": [[k, v] for k, v in self.headers.items()],
                    "method": self.command, "body_base64": base64.b64encode(body).decode("ascii")}
            if path == "/advert":
                line["body"] = body.decode("utf-8", "replace")
            if net is not None:
                line["key"] = net[1]
                line["body"] = bytes(self.server.net_unmap[b] for b in body).decode("utf-8", "replace")
            with open(self.server.record, "a", encoding="utf-8") as f:
                f.write(json.dumps(line) + "\n")
        if self.canned(path, query):
            return
        if net is not None:
            self.message_channel(net[0], net[1], body)
        elif re.match(r"^/Config/\d+/\d+/ADRuleCfg_\w+\.json$", path):
            self.reply(200, self.server.adrule, [("Content-Type", "application/json")])
        elif path == "/advert":
            self.advert(body)
        elif path == "/echo":
            out = {
                "method": self.command,
                "path": path,
                "query": query,
                "args": q,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": body.decode("latin-1"),
                "body_base64": base64.b64encode(body).decode("ascii"),
            }
            self.reply(200, json.dumps(out).encode("utf-8"),
                       [("Content-Type", "application/json"), ("X-Test-Server", "echo")])
        elif path.startswith("/status/"):
            code = int(path[len("/status/"):])
            self.reply(code, ("status %d" % code).encode())
        elif path == "/slow":
            time.sleep(float(q.get("s", "1")))
            self.reply(200, b"slow")
        elif path == "/big":
            n = int(q.get("n", "0"))
            if q.get("chunked") == "1":
                self.send_response(200)
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                block = b"x" * 65536
                left = n
                while left > 0:
                    part = block[:min(left, len(block))]
                    self.wfile.write(b"%x\r\n" % len(part) + part + b"\r\n")
                    left -= len(part)
                self.wfile.write(b"0\r\n\r\n")
            else:
                self.send_response(200)
                self.send_header("Content-Length", str(n))
                self.end_headers()
                block = b"x" * 65536
                left = n
                while left > 0:
                    part = block[:min(left, len(block))]
                    self.wfile.write(part)
                    left -= len(part)
        elif path.startswith("/redirect/"):
            n = int(path[len("/redirect/"):])
            if n <= 0:
                self.reply(200, b"done")
            else:
                self.reply(302, b"", [("Location", "/redirect/%d" % (n - 1))])
        elif path == "/redirect-to":
            self.reply(302, b"", [("Location", q.get("url", "/"))])
        elif path == "/garbage":
            self.wfile.write(b"\x00\x01 this is not HTTP at all \xff\xfe\r\n\r\n")
            self.close_connection = True
        elif path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"y" * 100)
            self.wfile.flush()
            self.close_connection = True
        elif path == "/image.png":
            if self.server.png is not None:
                data = self.server.png
            else:
                data = make_png(int(q.get("w", "8")), int(q.get("h", "6")))
            self.reply(200, data, [("Content-Type", "image/png")])
        elif path == "/claim.png":
            self.reply(200, make_claim_png(int(q.get("w", "60000")), int(q.get("h", "60000"))),
                       [("Content-Type", "image/png")])
        else:
            self.reply(404, b"no such route")

    def base(self):
        return "http://127.0.0.1:%d" % self.server.server_address[1]

    def message_channel(self, mode, key, body):
        plain = bytes(self.server.net_unmap[b] for b in body)
        try:
            request = json.loads(plain.decode("utf-8")) if plain else {}
        except ValueError:
            request = {}
        if not isinstance(request, dict):
            request = {}
        reply_key = key
        payload = None
        if key == 20006:
            rank_type = request.get("rankType", 1)
            rows = [] if mode == "empty" else [
                {"Rank": i + 1, "NickName": "玩家%d" % (i + 1), "Num": 3000 - 500 * i, "CountryID": 86,
                 "Machine": "%032x" % (i + 1)} for i in range(3)]
            payload = {"list": rows, "UserRank": 7, "UserNickName": "我", "UserNum": 1200.5,
                       "UserCountryID": 86, "RankType": rank_type}
        elif key == 20007:
            payload = {"KindID": request.get("KindID", 0), "Machine": request.get("Machine"),
                       "CountryID": request.get("CountryID", 0)}
        elif key == 20008:
            payload = {"KindID": request.get("KindID", 0), "Machine": request.get("Machine"),
                       "NickName": request.get("NickName")}
        if mode.startswith("as-"):
            reply_key = int(mode[3:])
        if mode.startswith("late-"):
            time.sleep(int(mode[5:]) / 1000.0)
        if payload is None and mode not in ("four", "short"):
            self.reply(200, b"")
            return
        out = struct.pack("<I", reply_key)
        if mode == "short":
            out = out[:3]
        elif mode != "four":
            out += json.dumps(payload, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        self.reply(200, bytes(self.server.net_map[b] for b in out))

    def advert(self, body):
        try:
            request = json.loads(body.decode("utf-8"))
        except ValueError:
            self.reply(400, b"not JSON")
            return
        ads = self.server.adverts
        if ads is None:
            img = self.base() + "/image.png?w=%d&h=%d"
            ads = [{"ClientType": 1, "ImgUrl": img % (40, 40), "LinkUrl": "https://games.example/a"},
                   {"ClientType": 1, "ImgUrl": img % (48, 32), "LinkUrl": "https://games.example/b"},
                   {"ClientType": 2, "ImgUrl": img % (40, 40), "LinkUrl": "https://games.example/c"},
                   {"ClientType": 1, "ImgUrl": img % (20, 30), "LinkUrl": "https://games.example/d"}]
        else:
            ads = json.loads(json.dumps(ads).replace("{base}", self.base()))
        out = {"list": ads, "PackageName": request.get("PackageName") if isinstance(request, dict) else None}
        self.reply(200, json.dumps(out).encode("utf-8"), [("Content-Type", "application/json")])

    def safe(self):
        try:
            self.handle_any()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = safe


NET_PREFIX = "/GameStatic.asmx/GameStaticData/"

DEFAULT_ADRULE = {
    "ADInfo": [{"Id": 1, "ADMgrType": 4, "ADId": "video-1"}, {"Id": 2, "ADMgrType": 4, "ADId": "banner-1"}],
    "RuleInfo": [{"Id": 10, "Ads": [1], "PlayDur": 30}, {"Id": 11, "Ads": [2], "PlayDur": 0}],
}


def parse_net_path(rest):
    """'20006' or 'MODE/20006' -> (mode, key); None when the last part is not a key."""
    parts = rest.split("/")
    if not parts[-1].isdigit():
        return None
    return ("/".join(parts[:-1]), int(parts[-1]))


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 256  # many clients connect at once

    def finish_request(self, request, client_address):
        # TLS handshakes run on the connection's own thread, so a client that
        # refuses our certificate cannot stall the accept loop.
        if self.tls is not None:
            try:
                request = self.tls.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        if self.verbose:
            super().handle_error(request, client_address)


def main():
    ap = argparse.ArgumentParser(description="HTTP(S) server for tests")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--https", action="store_true")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--routes")
    ap.add_argument("--record")
    ap.add_argument("--png")
    ap.add_argument("--net-map")
    ap.add_argument("--adrule")
    ap.add_argument("--adverts")
    ap.add_argument("--parent-pipe", action="store_true")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()

    server = Server(("127.0.0.1", args.port), Handler)
    server.verbose = args.verbose
    server.record = args.record
    server.routes = {}
    if args.routes:
        with open(args.routes, encoding="utf-8") as f:
            server.routes = json.load(f)
    server.png = None
    if args.png:
        with open(args.png, "rb") as f:
            server.png = f.read()
    server.net_map = server.net_unmap = None
    if args.net_map:
        with open(args.net_map, encoding="ascii") as f:
            table = bytes.fromhex(f.read().strip())
        if len(table) != 256 or len(set(table)) != 256:
            ap.error("--net-map needs a permutation of the 256 byte values")
        server.net_map = table
        unmap = bytearray(256)
        for i, b in enumerate(table):
            unmap[b] = i
        server.net_unmap = bytes(unmap)
    server.adrule = json.dumps(DEFAULT_ADRULE).encode("utf-8")
    if args.adrule:
        with open(args.adrule, "rb") as f:
            server.adrule = f.read()
    server.adverts = None
    if args.adverts:
        with open(args.adverts, encoding="utf-8") as f:
            server.adverts = json.load(f)
    server.tls = None
    if args.https:
        if not args.cert or not args.key:
            ap.error("--https needs --cert and --key")
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        server.tls = ctx

    if args.parent_pipe:
        def watch():
            try:
                while sys.stdin.buffer.read(4096):
                    pass
            finally:
                os._exit(0)
        threading.Thread(target=watch, daemon=True).start()

    print(server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
