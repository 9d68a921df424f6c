#!/usr/bin/env python3
"""A loopback HTTPS stand-in for the crash and log upload service (tests only).

Listens on 127.0.0.1 (port chosen by the system, printed as "port N" on
stdout). Every POST is recorded before it is answered: DIR/request-<n>.json
holds the path, the query items in order, the headers, whether the signature
is right, and the multipart parts (name, filename, content type, headers,
size); the file part's bytes go to DIR/request-<n>.zip.

Answers (--mode): ok, code1, nourl, http500, nonjson, silent (never answers),
or delay:<seconds> (ok after the delay).
"""
import argparse
import hashlib
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

counter_lock = threading.Lock()
counter = [0]


def parse_multipart(body, content_type):
    boundary = None
    for item in content_type.split(";"):
        item = item.strip()
        if item.startswith("boundary="):
            boundary = item[len("boundary="):].strip('"')
    if not boundary:
        return []
    delimiter = b"--" + boundary.encode()
    parts = []
    for chunk in body.split(delimiter)[1:]:
        if chunk.startswith(b"--"):
            break
        chunk = chunk[2:] if chunk.startswith(b"\r\n") else chunk
        head, _, data = chunk.partition(b"\r\n\r\n")
        if data.endswith(b"\r\n"):
            data = data[:-2]
        headers = {}
        for line in head.split(b"\r\n"):
            if b":" in line:
                k, v = line.split(b":", 1)
                headers[k.decode().strip().lower()] = v.decode("utf-8", "replace").strip()
        disposition = headers.get("content-disposition", "")
        fields = {}
        for item in disposition.split(";")[1:]:
            if "=" in item:
                k, v = item.strip().split("=", 1)
                fields[k] = v.strip('"')
        parts.append({"name": fields.get("name"), "filename": fields.get("filename"),
                      "content_type": headers.get("content-type"), "headers": sorted(headers.keys()),
                      "disposition": disposition, "data": data})
    return parts


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def do_POST(self):
        opts = self.server.opts
        length = int(self.headers.get("Content-Length", "0"))
        body = b""
        while len(body) < length:
            chunk = self.rfile.read(length - len(body))
            if not chunk:
                break
            body += chunk
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qsl(url.query, keep_blank_values=True)
        qd = dict(query)
        expected = hashlib.md5(("appkey=%s&ts=%s%s" % (opts.app_key, qd.get("ts", ""), opts.app_secret))
                               .encode()).hexdigest()
        parts = parse_multipart(body, self.headers.get("Content-Type", ""))
        with counter_lock:
            counter[0] += 1
            n = counter[0]
        record = {
            "path": url.path,
            "query": [[k, v] for k, v in query],
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "sign_ok": qd.get("sign") == expected and qd.get("appkey") == opts.app_key,
            "time": time.time(),
            "parts": [],
        }
        for p in parts:
            entry = {k: v for k, v in p.items() if k != "data"}
            entry["size"] = len(p["data"])
            if p["filename"] is not None:
                with open(os.path.join(opts.out, "request-%d.zip" % n), "wb") as f:
                    f.write(p["data"])
            else:
                entry["value"] = p["data"].decode("utf-8", "replace")
            record["parts"].append(entry)
        tmp = os.path.join(opts.out, "request-%d.json.tmp" % n)
        with open(tmp, "w") as f:
            json.dump(record, f)
        os.rename(tmp, os.path.join(opts.out, "request-%d.json" % n))

        mode = opts.mode
        if mode == "silent":
            time.sleep(3600)
            return
        if mode.startswith("delay:"):
            time.sleep(float(mode.split(":", 1)[1]))
            mode = "ok"
        status = 200
        good = json.dumps({"code": 0, "message": "0", "ttl": 1,
                           "data": {"download_url": "https://dl.example.test/log/%d.zip" % n}})
        reply = good
        if mode == "code1":
            reply = json.dumps({"code": 1, "message": "bad", "data": {"download_url": "https://x"}})
        elif mode == "nourl":
            reply = json.dumps({"code": 0, "data": {}})
        elif mode == "http500":
            status = 500
        elif mode == "nonjson":
            reply = "<html>oops</html>"
        data = reply.encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--mode", default="ok")
    ap.add_argument("--app-key", default="")
    ap.add_argument("--app-secret", default="")
    opts = ap.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.opts = opts
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(opts.cert, opts.key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print("port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
