#!/usr/bin/env python3
# A loopback HTTP server for the client's tests. It prints its port, then records every request
# as one JSON line (method, path, headers, body in hex) in the record file and answers by path:
#   /status/N      status N with the body "body N"
#   /header        200 with the header "X-Result: out/map.emf"
#   /auth          401 asking for Basic credentials unless they are "user:secret"
#   /hangup        closes the connection without an answer
#   anything else  200 with the body "got " and the path
import base64, http.server, json, sys


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def record(self, body):
        with open(sys.argv[1], "a") as out:
            out.write(json.dumps({"method": self.command, "path": self.path,
                                  "headers": {k.lower(): v for k, v in self.headers.items()},
                                  "body": body.hex()}) + "\n")

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        self.record(body)
        if self.path == "/hangup":
            self.close_connection = True
            self.connection.close()
            return
        if self.path.startswith("/status/"):
            status = int(self.path[len("/status/"):])
            headers = [("Location", "http://127.0.0.1:1/elsewhere")] if status == 302 else []
            self.answer(status, b"body %d" % status, headers)
        elif self.path == "/header":
            self.answer(200, b"ok", [("X-Result", "out/map.emf")])
        elif self.path == "/auth":
            expected = "Basic " + base64.b64encode(b"user:secret").decode()
            if self.headers.get("Authorization") == expected:
                self.answer(200, b"welcome")
            else:
                self.answer(401, b"who are you", [("WWW-Authenticate", 'Basic realm="maps"')])
        else:
            self.answer(200, b"got " + self.path.encode())

    do_GET = handle_any
    do_POST = handle_any


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
