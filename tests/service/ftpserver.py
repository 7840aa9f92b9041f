# A private FTP server for the update check tests: one user with one home folder, on 127.0.0.1,
# on a free port that it prints first. An optional fourth argument makes it hostile:
#   slow   sends every file at 2 bytes a second
#   lie    announces the installer at half its size
#   short  announces the installer at twice its size
import os
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

home, user, password = sys.argv[1:4]
mode = sys.argv[4] if len(sys.argv) > 4 else ""
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm="elr")
handler = FTPHandler

if mode == "slow":
    class Slow(ThrottledDTPHandler):
        write_limit = 2
    handler.dtp_handler = Slow
    handler.use_sendfile = False
elif mode in ("lie", "short"):
    class Liar(FTPHandler):
        def ftp_SIZE(self, path):
            if not path.endswith(".exe"):
                return FTPHandler.ftp_SIZE(self, path)
            size = os.path.getsize(path)
            self.respond("213 %d" % (size // 2 if mode == "lie" else size * 2))
    handler = Liar

handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
