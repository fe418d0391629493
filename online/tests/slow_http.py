#!/usr/bin/python3
"""HTTP servers for the banner tests, on 127.0.0.1 and a free port.

  slow_http.py FILE DELAY       serves FILE for every GET: the headers and half of it at once,
                                the rest after DELAY seconds
  slow_http.py FILE chunked N   serves FILE followed by filler up to N bytes in all, in chunked
                                transfer encoding (no length declared), until the client stops

Prints the port on its first line, then serves until killed.
"""
import http.server
import sys
import time

body = open(sys.argv[1], "rb").read()
chunked = sys.argv[2] == "chunked"
delay = 0.0 if chunked else float(sys.argv[2])
total = int(sys.argv[3]) if chunked else len(body)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "image/gif")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
            self.send_header("Connection", "close")
            self.end_headers()
            self.send_chunked()
            return
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        half = len(body) // 2
        self.wfile.write(body[:half])
        self.wfile.flush()
        time.sleep(delay)
        self.wfile.write(body[half:])

    def send_chunked(self):
        filler = bytes(range(256)) * 256
        sent = 0
        try:
            piece = body
            while sent < total:
                piece = piece[: total - sent]
                self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
                sent += len(piece)
                piece = filler
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave up: that is what the cap is for

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
