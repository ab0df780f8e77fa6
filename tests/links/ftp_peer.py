#!/usr/bin/env python3
# A loopback FTP server for the transfer tests: ftp_peer.py HOME RECORD [BYTES_PER_SECOND]
# It serves HOME to "anonymous" and to "user" (password "secret", or the one in HOME/../password
# when that file exists), prints its port, and appends "user password" of every login to RECORD.
# With BYTES_PER_SECOND the data connections are throttled to that rate.
import logging, os, sys, warnings

warnings.filterwarnings("ignore")
logging.getLogger("pyftpdlib").addHandler(logging.NullHandler())
logging.getLogger("pyftpdlib").setLevel(logging.ERROR)
logging.getLogger("pyftpdlib").propagate = False

from pyftpdlib.authorizers import DummyAuthorizer, AuthenticationFailed
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

home, record = sys.argv[1], sys.argv[2]
password_file = os.path.join(os.path.dirname(os.path.abspath(home)), "password")
password = open(password_file).read().strip() if os.path.exists(password_file) else "secret"


class RecordingAuthorizer(DummyAuthorizer):
    def validate_authentication(self, username, given, handler):
        with open(record, "a") as out:
            out.write("%s %s\n" % (username, given))
        if username == "anonymous" and given != "anonymous":
            raise AuthenticationFailed("anonymous logs in with the password anonymous")
        return DummyAuthorizer.validate_authentication(self, username, given, handler)


authorizer = RecordingAuthorizer()
authorizer.add_user("user", password, home, perm="elradfmwMT")
authorizer.add_anonymous(home, perm="elradfmwMT")


class Handler(FTPHandler):
    auth_failed_timeout = 0.1


Handler.authorizer = authorizer
Handler.permit_foreign_addresses = False
if len(sys.argv) > 3:
    dtp = ThrottledDTPHandler
    dtp.read_limit = dtp.write_limit = int(sys.argv[3])
    Handler.dtp_handler = dtp

server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
