#!/usr/bin/env python3
"""A feed server on 127.0.0.1 that sends a normal feed of 122 KB at 2 KB/s (20 bytes every
10 ms) to every request, for the walk-throughs and benchmarks of slow feeds.

Usage: slow_feed_server.py <port file> [request log] [seconds to live (600)]
The chosen port is written to the port file; each request's time and path go to the log."""
import http.server
import socketserver
import sys
import threading
import time

ITEMS = "".join("<item><title>Manchete %d do dia</title><description>%s</description></item>\n"
                % (i, "texto " * 60) for i in range(300))
BODY = ('<?xml version="1.0" encoding="utf-8"?>\n<rss version="2.0"><channel>'
        "<title>Lenta</title>\n" + ITEMS + "</channel></rss>\n").encode()
LOG = open(sys.argv[2], "w") if len(sys.argv) > 2 else None
LOCK = threading.Lock()


class Slow(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if LOG:
            with LOCK:
                LOG.write("%.1f %s\n" % (time.time(), self.path))
                LOG.flush()
        self.send_response(200)
        self.send_header("Content-Type", "application/rss+xml")
        self.send_header("Content-Length", str(len(BODY)))
        self.end_headers()
        try:
            for i in range(0, len(BODY), 20):
                self.wfile.write(BODY[i:i + 20])
                self.wfile.flush()
                time.sleep(0.01)
        except OSError:
            pass

    def log_message(self, *args):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Slow)
with open(sys.argv[1], "w") as port_file:
    port_file.write(str(server.server_address[1]))
threading.Timer(float(sys.argv[3]) if len(sys.argv) > 3 else 600, server.shutdown).start()
server.serve_forever()
