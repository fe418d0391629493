#!/usr/bin/python3
"""A slow HTTP server for the banner tests, on 127.0.0.1 and a free port.

Serves the file FILE for every GET: the headers and half of it at once, the rest after DELAY
seconds. Prints the port on its first line, then serves until killed.
"""
import http.server
import sys
import time

body = open(sys.argv[1], "rb").read()
delay = float(sys.argv[2])


class Slow(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "image/gif")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        half = len(body) // 2
        self.wfile.write(body[:half])
        self.wfile.flush()
        time.sleep(delay)
        self.wfile.write(body[half:])

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Slow)
print(server.server_address[1], flush=True)
server.serve_forever()
