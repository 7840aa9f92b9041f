# A private explicit-FTPS server for the update check tests, on 127.0.0.1, on a free port that it
# prints first: one user, one home folder, control and data connections encrypted (AUTH TLS,
# PROT P) with the given certificate; nothing is served before the password went encrypted.
import os
import socket
import ssl
import sys
import threading
import time

home, user, password, cert, key = sys.argv[1:6]
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)


def session(conn):
    f = conn.makefile("rwb", buffering=0)
    state = {"tls": False, "user": None, "in": False, "cwd": home, "data": None}

    def reply(line):
        f.write((line + "\r\n").encode())

    def path_of(name):
        p = os.path.normpath(os.path.join(state["cwd"], name) if not name.startswith("/") else home + name)
        return p if p == home or p.startswith(home + os.sep) else None

    reply("220 FTPS test server ready.")
    while True:
        line = f.readline()
        if not line:
            return
        cmd, _, arg = line.decode(errors="replace").strip().partition(" ")
        cmd = cmd.upper()
        if cmd == "AUTH" and arg.upper() in ("TLS", "SSL"):
            reply("234 AUTH TLS successful.")
            conn = context.wrap_socket(conn, server_side=True)
            f = conn.makefile("rwb", buffering=0)
            state["tls"] = True
        elif cmd == "QUIT":
            reply("221 Goodbye.")
            return
        elif not state["tls"]:
            reply("530 TLS required.")
        elif cmd == "USER":
            state["user"] = arg
            reply("331 Username ok, send password.")
        elif cmd == "PASS":
            state["in"] = state["user"] == user and arg == password
            reply("230 Login successful." if state["in"] else "530 Authentication failed.")
        elif not state["in"]:
            reply("530 Log in with USER and PASS first.")
        elif cmd in ("PBSZ", "PROT", "TYPE"):
            reply("200 %s ok." % cmd)
        elif cmd == "PWD":
            reply('257 "/%s" is the current directory.' % os.path.relpath(state["cwd"], home).strip("."))
        elif cmd == "CWD":
            p = path_of(arg)
            if p and os.path.isdir(p):
                state["cwd"] = p
                reply("250 Directory changed.")
            else:
                reply("550 No such directory.")
        elif cmd in ("SIZE", "MDTM"):
            p = path_of(arg)
            if not p or not os.path.isfile(p):
                reply("550 No such file.")
            elif cmd == "SIZE":
                reply("213 %d" % os.path.getsize(p))
            else:
                reply("213 " + time.strftime("%Y%m%d%H%M%S", time.gmtime(os.path.getmtime(p))))
        elif cmd == "REST":
            reply("350 Restarting at position %s." % arg)
        elif cmd in ("EPSV", "PASV"):
            listener = socket.socket()
            listener.bind(("127.0.0.1", 0))
            listener.listen(1)
            port = listener.getsockname()[1]
            holder = {}

            def accept():
                # The client may start its handshake before it sends RETR.
                data, _ = listener.accept()
                listener.close()
                holder["socket"] = context.wrap_socket(data, server_side=True)

            t = threading.Thread(target=accept, daemon=True)
            t.start()
            state["data"] = (t, holder)
            if cmd == "EPSV":
                reply("229 Entering extended passive mode (|||%d|)." % port)
            else:
                reply("227 Entering passive mode (127,0,0,1,%d,%d)." % (port // 256, port % 256))
        elif cmd == "RETR":
            p = path_of(arg)
            if not state["data"]:
                reply("425 Use EPSV first.")
            elif not p or not os.path.isfile(p):
                reply("550 No such file.")
            else:
                reply("150 Opening data connection.")
                t, holder = state["data"]
                state["data"] = None
                t.join(10)
                data = holder.get("socket")
                if not data:
                    reply("425 No data connection.")
                    continue
                with open(p, "rb") as src:
                    data.sendall(src.read())
                try:
                    data.unwrap()
                except (ssl.SSLError, OSError):
                    pass
                data.close()
                reply("226 Transfer complete.")
        else:
            reply("502 Command not implemented.")


def serve(conn):
    try:
        session(conn)
    except (OSError, ssl.SSLError):
        pass  # a client that refused the certificate or went away
    conn.close()


server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(5)
print(server.getsockname()[1], flush=True)
while True:
    c, _ = server.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
