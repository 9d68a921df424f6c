#!/usr/bin/env python3
"""Loopback stand-in for the platform's web services, for tests and for
running the editor by hand.

Serves HTTPS on 127.0.0.1 (certificate for 127.0.0.1 and localhost, signed by
a test CA made with openssl in --dir) and a plain-HTTP control port on
127.0.0.1. On start it prints, one per line and flushed:
    PORT <https port>
    CTL <control port>
    CA <path of the CA certificate>

Answers:
  * a path with an override set through the control port answers as told;
  * /files/<name> serves <dir>/files/<name>;
  * a path with a fixture, <fixtures>/<path>.json, answers 200 with it as
    application/json ("{{ROOT}}" in it becomes https://<Host header>); a
    fixture {"__sequence__": [a, b, ...]} answers a, then b, ..., then the last
    again;
  * any other path under /x/ answers {"code":0,"message":"0","ttl":1,"data":{}};
  * anything else 404.

Control port (plain HTTP, JSON):
  POST /__ctl/set    {"path": P, "status": 200, "content_type": T, "body": text,
                      "body_file": path, "delay_ms": n, "drop": bool,
                      "location": url, "headers": {name: value}}
                     Any key may be left out: a missing body keeps the fixture,
                     a body without content_type is sent as JSON and
                     content_type "" sends none.
  POST /__ctl/clear  {"path": P} (no path: every override)
  POST /__ctl/reset  every override and the request log
  GET  /__ctl/log    the request log: [{"method", "path", "query": {k: [v]},
                      "headers": {lowercase name: value}, "form": {k: [v]},
                      "body_size", "body_sha256", "time"}]
  POST /__ctl/quit   stops the server

Only the Python standard library and the openssl program are used.
"""

import argparse
import hashlib
import http.server
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

LOCK = threading.Lock()
OVERRIDES = {}
LOG = []
SEQUENCE_POS = {}


def make_certificates(folder):
    """Test CA and a server certificate for 127.0.0.1 and localhost."""
    ca_key = os.path.join(folder, "ca.key")
    ca_pem = os.path.join(folder, "ca.pem")
    key = os.path.join(folder, "server.key")
    csr = os.path.join(folder, "server.csr")
    crt = os.path.join(folder, "server.pem")
    ext = os.path.join(folder, "server.ext")
    if os.path.exists(ca_pem) and os.path.exists(crt) and os.path.exists(key):
        return ca_pem, crt, key

    def run(*args):
        subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    run("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", ca_key, "-out", ca_pem,
        "-days", "30", "-subj", "/CN=Kivo Test CA",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=localhost")
    with open(ext, "w") as f:
        f.write("basicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                "subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    run("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial",
        "-out", crt, "-days", "30", "-extfile", ext)
    return ca_pem, crt, key


class PlatformHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "KivoPlatform/1"
    fixtures = ""
    files = ""

    def log_message(self, fmt, *args):  # quiet
        pass

    def _body(self):
        length = int(self.headers.get("Content-Length") or 0)
        data = b""
        while len(data) < length:
            chunk = self.rfile.read(min(1 << 20, length - len(data)))
            if not chunk:
                break
            data += chunk
        return data

    def _record(self, body):
        url = urllib.parse.urlsplit(self.path)
        entry = {
            "method": self.command,
            "path": url.path,
            "query": urllib.parse.parse_qs(url.query, keep_blank_values=True),
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "form": {},
            "body_size": len(body),
            "body_sha256": hashlib.sha256(body).hexdigest(),
            "time": time.time(),
        }
        ctype = self.headers.get("Content-Type", "")
        if ctype.split(";")[0].strip().lower() == "application/x-www-form-urlencoded":
            entry["form"] = urllib.parse.parse_qs(body.decode("utf-8", "replace"), keep_blank_values=True)
        with LOCK:
            LOG.append(entry)
        return url.path

    def _send(self, status, ctype, payload, headers=None):
        self.send_response(status)
        if ctype:
            self.send_header("Content-Type", ctype)
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(payload)

    def _fixture(self, path):
        rel = os.path.normpath(path.lstrip("/"))
        if rel.startswith(".."):
            return None
        name = os.path.join(self.fixtures, rel + ".json")
        if not os.path.isfile(name):
            return None
        with open(name, "rb") as f:
            text = f.read().decode("utf-8")
        text = text.replace("{{ROOT}}", "https://" + (self.headers.get("Host") or "127.0.0.1"))
        doc = json.loads(text)
        if isinstance(doc, dict) and "__sequence__" in doc:
            seq = doc["__sequence__"]
            with LOCK:
                pos = SEQUENCE_POS.get(path, 0)
                SEQUENCE_POS[path] = pos + 1
            doc = seq[min(pos, len(seq) - 1)]
        return json.dumps(doc, ensure_ascii=False).encode("utf-8")

    def _answer(self):
        body = self._body()
        path = self._record(body)
        with LOCK:
            override = dict(OVERRIDES.get(path, {}))
        if override.get("delay_ms"):
            time.sleep(override["delay_ms"] / 1000.0)
        if override.get("drop"):
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self.close_connection = True
            return
        status = override.get("status", 200)
        ctype = override.get("content_type")
        extra = dict(override.get("headers", {}))
        if override.get("location"):
            extra["Location"] = override["location"]
        payload = None
        if "body" in override:
            payload = override["body"].encode("utf-8")
            if ctype is None:
                ctype = "application/json; charset=utf-8"
        elif override.get("body_file"):
            with open(override["body_file"], "rb") as f:
                payload = f.read()
        if payload is None and path.startswith("/files/"):
            name = os.path.join(self.files, os.path.basename(path))
            if os.path.isfile(name):
                with open(name, "rb") as f:
                    payload = f.read()
                if ctype is None:
                    ctype = "image/png" if name.endswith(".png") else "application/octet-stream"
        if payload is None:
            payload = self._fixture(path)
            if payload is not None and ctype is None:
                ctype = "application/json; charset=utf-8"
        if payload is None and path.startswith("/x/"):
            payload = b'{"code":0,"message":"0","ttl":1,"data":{}}'
            ctype = ctype or "application/json; charset=utf-8"
        if payload is None:
            status = override.get("status", 404)
            payload = b'{"code":-404,"message":"not found"}'
            ctype = ctype or "application/json; charset=utf-8"
        self._send(status, ctype, payload, extra)

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = _answer


class ControlHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def _reply(self, obj, status=200):
        payload = json.dumps(obj, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    def do_GET(self):
        if self.path.startswith("/__ctl/log"):
            with LOCK:
                self._reply(list(LOG))
        else:
            self._reply({"error": "unknown"}, 404)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        data = json.loads(self.rfile.read(length) or b"{}")
        with LOCK:
            if self.path == "/__ctl/set":
                OVERRIDES[data["path"]] = data
            elif self.path == "/__ctl/clear":
                if "path" in data:
                    OVERRIDES.pop(data["path"], None)
                else:
                    OVERRIDES.clear()
            elif self.path == "/__ctl/reset":
                OVERRIDES.clear()
                LOG.clear()
                SEQUENCE_POS.clear()
        if self.path == "/__ctl/quit":
            self._reply({"ok": True})
            threading.Thread(target=self.server.platform_stop, daemon=True).start()
            return
        self._reply({"ok": True})


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--ctl-port", type=int, default=0)
    parser.add_argument("--dir", required=True, help="working folder: certificates, files/")
    parser.add_argument("--fixtures", default=os.path.join(here, "fixtures"))
    parser.add_argument("--exit-with-stdin", action="store_true",
                        help="stop when standard input closes (the starting process ended)")
    args = parser.parse_args()

    if args.exit_with_stdin:
        def watch():
            while sys.stdin.buffer.read(4096):
                pass
            os._exit(0)
        threading.Thread(target=watch, daemon=True).start()

    os.makedirs(os.path.join(args.dir, "files"), exist_ok=True)
    ca_pem, crt, key = make_certificates(args.dir)
    PlatformHandler.fixtures = args.fixtures
    PlatformHandler.files = os.path.join(args.dir, "files")

    http.server.ThreadingHTTPServer.allow_reuse_address = True
    http.server.ThreadingHTTPServer.daemon_threads = True
    https = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), PlatformHandler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(crt, key)
    https.socket = context.wrap_socket(https.socket, server_side=True)
    control = http.server.ThreadingHTTPServer(("127.0.0.1", args.ctl_port), ControlHandler)

    def stop():
        https.shutdown()
        control.shutdown()

    control.platform_stop = stop
    threading.Thread(target=https.serve_forever, daemon=True).start()
    print("PORT %d" % https.server_address[1])
    print("CTL %d" % control.server_address[1])
    print("CA %s" % ca_pem)
    sys.stdout.flush()
    control.serve_forever()


if __name__ == "__main__":
    main()
