#!/usr/bin/env python3
"""A small HTTPS server on 127.0.0.1 for the updater tests.

usage: tls_server.py <folder>

Makes a throw-away certificate authority and a server certificate for 127.0.0.1 in <folder>
(ca.pem is what the client must trust), listens on a free loopback port and prints
"PORT <n>" on standard output. It ends when its standard input closes.

Each request is answered from <folder>/routes.json, read afresh every time:
  { "/path": { ...answer... }, ... }
An answer holds:
  "status"      status code (200)
  "body"        text of the body, or
  "file"        name of a file in <folder> to send as the body
  "type"        Content-Type ("application/octet-stream")
  "redirect"    a Location to send with status 302 (absolute or relative)
  "stall"       seconds to wait before anything is sent
  "stall_after" with "stall_body": send the head and this many body bytes, then wait
                "stall_body" seconds
Built-in paths: "/chain/<n>/<rest>" redirects to "/chain/<n-1>/<rest>", and "/chain/0/<rest>"
to "/<rest>", so "/chain/9/x" reaches "/x" after 10 redirects. Other paths get a 404 page.
Every request is logged to <folder>/requests.log as "<path>\t<Accept>\t<User-Agent>".
"""

import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time

FOLDER = sys.argv[1]


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, cwd=FOLDER,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates():
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Keepwell Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *ec, "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=127.0.0.1")
    with open(os.path.join(FOLDER, "server.ext"), "w") as f:
        f.write("basicConstraints=CA:FALSE\n"
                "subjectAltName=IP:127.0.0.1\n"
                "extendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(os.path.join(FOLDER, "requests.log"), "a") as log:
            log.write("%s\t%s\t%s\n" % (self.path, self.headers.get("Accept", "-"),
                                        self.headers.get("User-Agent", "-")))
        path = self.path
        if path.startswith("/chain/"):
            _, _, n, rest = path.split("/", 3)
            n = int(n)
            self.answer({"redirect": "/chain/%d/%s" % (n - 1, rest) if n > 0 else "/" + rest})
            return
        try:
            with open(os.path.join(FOLDER, "routes.json")) as f:
                routes = json.load(f)
        except FileNotFoundError:
            routes = {}
        self.answer(routes.get(path, {"status": 404, "type": "text/html",
                                      "body": "<html><body>404 Not Found</body></html>"}))

    def answer(self, a):
        if "stall" in a:
            time.sleep(a["stall"])
        if "redirect" in a:
            self.send_response(a.get("status", 302))
            self.send_header("Location", a["redirect"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if "file" in a:
            with open(os.path.join(FOLDER, a["file"]), "rb") as f:
                body = f.read()
        else:
            body = a.get("body", "").encode()
        self.send_response(a.get("status", 200))
        self.send_header("Content-Type", a.get("type", "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if "stall_after" in a:
            self.wfile.write(body[:a["stall_after"]])
            self.wfile.flush()
            time.sleep(a["stall_body"])
            body = body[a["stall_after"]:]
        self.wfile.write(body)


def main():
    make_certificates()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(FOLDER, "server.pem"),
                            os.path.join(FOLDER, "server.key"))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.socket = context.wrap_socket(server.socket, server_side=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


main()
