# A pretend MySQL server on 127.0.0.1 for the sign-in tests. It prints its port first, greets every
# client without offering TLS and writes every byte a client sends into a file of its own
# (DIR/client-N.bin, N counting from 1).
#   clear: after the client's answer asks it to switch to mysql_clear_password
#   ok:    accepts the client's answer as it is
import socket, struct, sys, os

mode, folder = sys.argv[1], sys.argv[2]

def packet(seq, payload):
    return struct.pack("<I", len(payload))[:3] + bytes([seq]) + payload

def greeting():
    caps = 0x1 | 0x2 | 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x80000 | 0x200000
    scramble = b"abcdefgh" + b"ijklmnopqrst"
    p = b"\x0a" + b"5.5.5-10.11.0-fake\x00" + struct.pack("<I", 7) + scramble[:8] + b"\x00"
    p += struct.pack("<H", caps & 0xFFFF) + b"\x21" + struct.pack("<H", 2) + struct.pack("<H", caps >> 16)
    p += bytes([21]) + b"\x00" * 10 + scramble[8:] + b"\x00" + b"mysql_native_password\x00"
    return packet(0, p)

def read_packet(conn, log):
    head = b""
    while len(head) < 4:
        chunk = conn.recv(4 - len(head))
        if not chunk:
            return None
        log.write(chunk); log.flush()
        head += chunk
    size = head[0] | head[1] << 8 | head[2] << 16
    body = b""
    while len(body) < size:
        chunk = conn.recv(size - len(body))
        if not chunk:
            return None
        log.write(chunk); log.flush()
        body += chunk
    return head[3], body

server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(4)
print(server.getsockname()[1], flush=True)
n = 0
while True:
    conn, _ = server.accept()
    n += 1
    conn.settimeout(10)
    with open(os.path.join(folder, "client-%d.bin" % n), "wb") as log:
        try:
            conn.sendall(greeting())
            got = read_packet(conn, log)
            if got is not None:
                if mode == "clear":
                    conn.sendall(packet(got[0] + 1, b"\xfemysql_clear_password\x00"))
                    read_packet(conn, log)
                    conn.sendall(packet(got[0] + 3, b"\x00\x00\x00\x02\x00\x00\x00"))
                else:
                    conn.sendall(packet(got[0] + 1, b"\x00\x00\x00\x02\x00\x00\x00"))
                # Whatever else comes is logged until the client goes.
                while read_packet(conn, log) is not None:
                    conn.sendall(packet(1, b"\x00\x00\x00\x02\x00\x00\x00"))
        except (OSError, socket.timeout):
            pass
    conn.close()
