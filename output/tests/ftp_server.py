#!/usr/bin/python3
"""A local FTP server for the upload tests, on 127.0.0.1 and a free port.

Prints the port on its first line, then serves until killed. Modes:
  normal    user "kivo", password "secret" (and user "quoter", password ' "quoted" pw '), home
            HOME with a writable "temp" folder
  tls       the same, offering AUTH TLS with the certificate CERT (key in the same file)
  tlsonly   like tls, but refusing a login before AUTH TLS and a data connection before
            PROT P; prints "data secured" for every data connection whose TLS handshake
            completed
  cleardata like tls, but answering PROT P with a refusal: the login can be secured, the data
            connections cannot
  nodatatls like tls, but closing every data connection that was to be secured when the
            client begins its TLS handshake
  noactive  the same, refusing PORT and EPRT (the client must go passive)
  cutoff    closes the connection once 64 KB of a store have arrived
  silent    accepts connections and never says a word

Every mode but silent prints each command's name as it arrives, with whether the control
connection was secured by then: "tls USER", "clear PASS" (never a command's argument).
"""
import socket
import sys
import time

mode, home = sys.argv[1], sys.argv[2]
cert = sys.argv[3] if len(sys.argv) > 3 else None

if mode == "silent":
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(5)
    print(server.getsockname()[1], flush=True)
    held = []
    while True:
        conn, _ = server.accept()
        held.append(conn)

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

authorizer = DummyAuthorizer()
authorizer.add_user("kivo", "secret", home, perm="elradfmwMT")
# A password with quotes and blanks at its edges, as some users choose.
authorizer.add_user("quoter", ' "quoted" pw ', home, perm="elradfmwMT")
handler = FTPHandler

if mode in ("tls", "tlsonly", "cleardata", "nodatatls"):
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    class SecuredDTP(TLS_DTPHandler):
        # pyftpdlib takes a data connection that speaks before the transfer command for a
        # dropped one and closes it; libcurl starts its TLS handshake as soon as it connects.
        refuse_tls = False

        def readable(self):
            return self.refuse_tls or self._ssl_accepting or super().readable()

        def handle_ssl_established(self):
            print("data secured", flush=True)
            super().handle_ssl_established()

        def secure_connection(self, ssl_context):
            if mode == "nodatatls":
                self.refuse_tls = True  # the client's first handshake message closes it
            else:
                super().secure_connection(ssl_context)

        def handle_read(self):
            if self.refuse_tls:
                self.close()
            else:
                super().handle_read()

    class Tls(TLS_FTPHandler):
        dtp_handler = SecuredDTP
        tls_control_required = mode == "tlsonly"
        tls_data_required = mode == "tlsonly"

        def ftp_PROT(self, line):
            if mode == "cleardata" and line.upper() == "P":
                self.respond("534 PROT P refused for policy reasons.")
            else:
                super().ftp_PROT(line)
    handler = Tls
    handler.certfile = cert
elif mode == "noactive":
    class NoActive(FTPHandler):
        def ftp_PORT(self, line):
            self.respond("500 Active mode refused.")
        def ftp_EPRT(self, line):
            self.respond("500 Active mode refused.")
    handler = NoActive
elif mode == "cutoff":
    class CutOffDTP(DTPHandler):
        def handle_read(self):
            super().handle_read()
            if self.tot_bytes_received >= 65536:
                self.cmd_channel.close()
        handle_read_event = handle_read
    handler = FTPHandler
    handler.dtp_handler = CutOffDTP

class Logged:
    def pre_process_command(self, line, cmd, arg):
        secured = getattr(self, "_ssl_established", False)
        print(("tls " if secured else "clear ") + cmd.upper(), flush=True)
        super().pre_process_command(line, cmd, arg)


handler = type("Logged" + handler.__name__, (Logged, handler), {})
handler.authorizer = authorizer
handler.permit_foreign_addresses = False
handler.passive_ports = None
server = FTPServer(("127.0.0.1", 0), handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever(handle_exit=False)
