#!/usr/bin/env python3
"""A scripted HTTP(S) server for rizuda's tests. Standard library only.

    http_test_server.py --port-file F [--root DIR] [--routes FILE] [--log FILE]
                        [--cert PEM --key PEM]

Binds 127.0.0.1 on a port the kernel chooses and writes that port (decimal) to the
port file once it accepts connections. GET answers a scripted route when one matches
the request path (with its query first, then without), else the file of that path
under --root, else 404. A request whose target is an absolute URI (a client talking
to us as its proxy) is matched by its path too. The routes file is read again for
every request, so a test may change it while the server runs.

Routes file: a JSON object mapping a path to a route; every key is optional:

  "status": 200                 status code
  "reason": "OK"                reason phrase (default: the usual one for the code)
  "headers": {"N": "v"}         extra headers; a list of [name, value] pairs allows repeats
  "location": "/next"           sets Location and, unless given, status 302
  "body": "text"                the body (UTF-8); default empty
  "body_file": "a.bin"          the body from a file under --root
  "body_fill": 8192             the body is that many bytes of a repeating pattern
  "content_length": 100         the announced length, which may lie (longer: the body
                                ends short and the connection closes; shorter: extra
                                bytes follow) or be any text, e.g. "12abc"
  "no_length": true             no Content-Length: the body ends when the connection closes
  "chunked": true               Transfer-Encoding: chunked, "chunk_size" bytes per chunk (default 1000)
  "delay_ms": 500               wait before sending the status line
  "stall_after": 100            send that many body bytes, then send nothing more until
                                the client goes away
  "close_after": 100            send that many body bytes, then close the connection
  "reset_after": 100            send that many body bytes, then reset the connection
  "drip_bytes": 10,             send the body in pieces of drip_bytes, waiting drip_ms
  "drip_ms": 50                 before each piece
  "auth": {"user": "u",         demand Basic credentials: without them (or with wrong ones)
           "password": "p",     answer 401 with WWW-Authenticate (or, with "proxy": true,
           "proxy": false}      407 with Proxy-Authenticate) and a short body

Request log (--log): one JSON object per line, written when a request's headers have
been read: {"method": "GET", "path": "/a?b", "headers": {"Name": "value", ...}}.
Repeated headers are joined with ", ".
"""

import argparse
import base64
import http.server
import json
import mmap
import os
import select
import socket
import socketserver
import ssl
import struct
import sys
import threading
import time
import urllib.parse

PATTERN = bytes(range(32, 127))


class PatternBody:
    """count bytes of PATTERN repeated, made piece by piece as they are sent, so that a
    body of gigabytes costs no memory."""

    def __init__(self, count):
        self.count = count

    def __len__(self):
        return self.count

    def __getitem__(self, piece):
        start, stop, _ = piece.indices(self.count)
        if stop <= start:
            return b""
        offset = start % len(PATTERN)
        reps = (offset + stop - start) // len(PATTERN) + 1
        return (PATTERN * reps)[offset:offset + stop - start]


def file_body(path):
    # Mapped rather than read, so that a large file is not copied into memory.
    with open(path, "rb") as f:
        if os.fstat(f.fileno()).st_size == 0:
            return b""
        return mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "rizuda-test"
    sys_version = ""

    def log_message(self, format, *args):  # keep test output quiet
        pass

    def do_GET(self):
        self.log_request_line()
        target = self.path
        if "://" in target:
            parts = urllib.parse.urlsplit(target)
            target = parts.path + ("?" + parts.query if parts.query else "")
        route = self.find_route(target)
        if route is not None:
            self.answer_route(route)
        else:
            self.answer_file(target)

    do_HEAD = do_GET

    def log_request_line(self):
        options = self.server.options
        if not options.log:
            return
        headers = {}
        for name, value in self.headers.items():
            headers[name] = headers[name] + ", " + value if name in headers else value
        line = json.dumps({"method": self.command, "path": self.path, "headers": headers})
        with self.server.log_lock:
            with open(options.log, "a", encoding="utf-8") as log:
                log.write(line + "\n")

    def find_route(self, target):
        path = self.server.options.routes
        if not path or not os.path.exists(path):
            return None
        with open(path, encoding="utf-8") as f:
            routes = json.load(f)
        if target in routes:
            return routes[target]
        return routes.get(target.split("?", 1)[0])

    def answer_file(self, target):
        root = self.server.options.root
        relative = urllib.parse.unquote(target.split("?", 1)[0]).lstrip("/")
        full = os.path.realpath(os.path.join(root, relative)) if root else ""
        if not root or not full.startswith(os.path.realpath(root) + os.sep) or not os.path.isfile(full):
            self.answer_route({"status": 404, "body": "not found\n"})
            return
        self.answer_route({"status": 200, "body_bytes": file_body(full)})

    def answer_route(self, route):
        auth = route.get("auth")
        if auth and not self.authorised(auth):
            proxy = auth.get("proxy", False)
            self.send_response(407 if proxy else 401)
            self.send_header("Proxy-Authenticate" if proxy else "WWW-Authenticate", 'Basic realm="rizuda-test"')
            self.send_header("Content-Length", "9")
            self.end_headers()
            self.wfile.write(b"challenge")
            return

        body = self.route_body(route)
        headers = route.get("headers", {})
        headers = list(headers.items()) if isinstance(headers, dict) else headers
        status = route.get("status", 302 if "location" in route else 200)

        if "delay_ms" in route:
            time.sleep(route["delay_ms"] / 1000.0)
        self.send_response(status, route.get("reason"))
        if "location" in route:
            self.send_header("Location", route["location"])
        for name, value in headers:
            self.send_header(name, value)
        chunked = route.get("chunked", False)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif route.get("no_length", False):
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            announced = route.get("content_length", len(body))
            self.send_header("Content-Length", str(announced))
            if announced != len(body):
                self.send_header("Connection", "close")
                self.close_connection = True
        self.end_headers()
        if self.command == "HEAD":
            return
        self.send_body(route, body, chunked)

    def authorised(self, auth):
        field = "Proxy-Authorization" if auth.get("proxy", False) else "Authorization"
        expected = base64.b64encode(f'{auth.get("user", "")}:{auth.get("password", "")}'.encode()).decode()
        return self.headers.get(field, "") == "Basic " + expected

    def route_body(self, route):
        if "body_bytes" in route:
            return route["body_bytes"]
        if "body_file" in route:
            return file_body(os.path.join(self.server.options.root, route["body_file"]))
        if "body_fill" in route:
            return PatternBody(route["body_fill"])
        return route.get("body", "").encode("utf-8")

    def send_body(self, route, body, chunked):
        limit = len(body)
        end_action = None
        for action in ("stall_after", "close_after", "reset_after"):
            if action in route:
                limit = min(limit, route[action])
                end_action = action
        piece = route.get("drip_bytes", 0) or route.get("chunk_size", 1000 if chunked else 256 * 1024)
        sent = 0
        while sent < limit:
            if "drip_ms" in route:
                time.sleep(route["drip_ms"] / 1000.0)
            data = body[sent:min(limit, sent + piece)]
            self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data) if chunked else data)
            self.wfile.flush()
            sent += len(data)
        if end_action == "stall_after":
            self.stall()
        elif end_action == "close_after":
            self.close_connection = True
        elif end_action == "reset_after":
            # Closing with a zero linger time sends RST at once; the socket closes only
            # when its file objects have gone too.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.rfile.close()
            self.wfile.close()
            self.connection.close()
            self.close_connection = True
        elif chunked:
            self.wfile.write(b"0\r\n\r\n")

    def stall(self):
        # Waits until the client closes its end, reading and dropping what it sends.
        while True:
            readable, _, _ = select.select([self.connection], [], [], 0.2)
            if readable:
                try:
                    if not self.connection.recv(4096):
                        break
                except OSError:
                    break
        self.close_connection = True


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, options):
        self.options = options
        self.log_lock = threading.Lock()
        self.tls = None
        if options.cert:
            self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.tls.load_cert_chain(options.cert, options.key)
        super().__init__(("127.0.0.1", 0), Handler)

    def finish_request(self, request, client_address):
        # The TLS handshake runs on the connection's own thread, so one client that
        # never completes it cannot hold up the others.
        if self.tls is not None:
            try:
                request = self.tls.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):  # a client that went away is normal here
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--root", default="")
    parser.add_argument("--routes", default="")
    parser.add_argument("--log", default="")
    parser.add_argument("--cert", default="")
    parser.add_argument("--key", default="")
    options = parser.parse_args()

    server = Server(options)
    temporary = options.port_file + ".tmp"
    with open(temporary, "w", encoding="ascii") as f:
        f.write(str(server.server_address[1]))
    os.replace(temporary, options.port_file)
    server.serve_forever(poll_interval=0.1)


if __name__ == "__main__":
    sys.exit(main())
