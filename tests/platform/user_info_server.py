#!/usr/bin/env python3
"""The channel's user-info service as the tests need it, over HTTPS on 127.0.0.1.

Usage: user_info_server.py --cert CERT.pem --key KEY.pem --record FILE
                           [--mode ok|status500|garbage|silent|big|nouser] [--parent-pipe]

Prints the port on its first line (the protocol of tests/support/TestServer.h).
Every request is appended to FILE as one JSON line {"path", "query", "args",
"headers"}. Replies by mode:
  ok         200 {"code": 0, "userInfo": {...}}
  status500  500 with "userInfo" in the body
  garbage    200, broken JSON that names userInfo
  nouser     200 {"code": 1, ...} without user info
  big        200 with a body of --big-bytes bytes
  silent     never answers
"""
import argparse
import http.server
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        record = {
            "path": parts.path,
            "query": parts.query,
            "args": {k: v for k, v in urllib.parse.parse_qsl(parts.query, keep_blank_values=True)},
            "headers": [[k, v] for k, v in self.headers.items()],
        }
        with open(self.server.record, "a") as f:
            f.write(json.dumps(record) + "\n")
        mode = self.server.mode
        if mode == "silent":
            time.sleep(3600)
            return
        status, body = 200, b'{"code":0,"userInfo":{"userId":"u1","nickName":"n"}}'
        if mode == "status500":
            status, body = 500, b'{"userInfo":null,"error":"server"}'
        elif mode == "garbage":
            body = b'{"userInfo": {"userId": <<<not json'  # names the key, but broken
        elif mode == "nouser":
            body = b'{"code":1,"msg":"bad sign"}'
        elif mode == "big":
            body = b'{"userInfo":"' + b"x" * self.server.big + b'"}'
        try:
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--record", required=True)
    p.add_argument("--mode", default="ok")
    p.add_argument("--big-bytes", type=int, default=1 << 20)
    p.add_argument("--parent-pipe", action="store_true")
    args = p.parse_args()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.record = args.record
    server.mode = args.mode
    server.big = args.big_bytes
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)

    if args.parent_pipe:
        def watch():
            try:
                while sys.stdin.buffer.read(4096):
                    pass
            finally:
                os._exit(0)
        threading.Thread(target=watch, daemon=True).start()

    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
