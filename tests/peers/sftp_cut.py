#!/usr/bin/python3
"""An SFTP subsystem for the sshd peer that cuts one request off; OpenSSH's
own sftp-server does the work behind it.

  sftp_cut.py CTL OP NAME WHEN [--busy-after-cut]

OP is "rename" (matched on the new name, posix-rename too) or "remove"; NAME
the base name it acts on. WHEN is "before" (the connection ends instead of the
request), "after" (the server carries it out and the connection ends before
its answer), "quit" (carried out, then sftp-server ends but the connection
stays, without an answer) or "hold" (carried out, the answer never sent; the
session stays until the client goes). It acts once: then it writes CTL/cut and the line
"cut OP NAME WHEN" to CTL/log. With --busy-after-cut every later session
ends at once (a server that cannot be asked).
"""
import os
import struct
import subprocess
import sys
import threading

ctl, op, name, when = sys.argv[1:5]
busy = "--busy-after-cut" in sys.argv[5:]
flag = os.path.join(ctl, "cut")
FXP_REMOVE, FXP_RENAME, FXP_EXTENDED = 13, 18, 200
client_in, client_out = sys.stdin.buffer, sys.stdout.buffer
cut_id = []  # the request whose answer is not passed on


def packet(stream):
    head = stream.read(4)
    if len(head) < 4:
        return None
    body = stream.read(struct.unpack(">I", head)[0])
    return head + body


def strings(body, at, count):
    out = []
    for _ in range(count):
        n = struct.unpack(">I", body[at:at + 4])[0]
        out.append(body[at + 4:at + 4 + n])
        at += 4 + n
    return out, at


def target(body):
    kind = body[0]
    if kind == FXP_REMOVE and op == "remove":
        return strings(body, 5, 1)[0][0]
    if kind == FXP_RENAME and op == "rename":
        return strings(body, 5, 2)[0][1]
    if kind == FXP_EXTENDED and op == "rename":
        (request,), at = strings(body, 5, 1)
        if request == b"posix-rename@openssh.com":
            return strings(body, at, 2)[0][1]
    return None


def acted():
    with open(os.path.join(ctl, "log"), "a") as log:
        log.write("cut %s %s %s\n" % (op, name, when))
    open(flag, "w").close()


def end_connection():
    # The connection goes with the session's sshd process (the subsystem
    # alone ending leaves the client waiting for its answer).
    pid = os.getppid()
    while pid > 1:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
        if stat[stat.index("(") + 1:stat.rindex(")")] == "sshd":
            os.kill(pid, 9)
            break
        pid = int(stat[stat.rindex(")") + 2:].split()[1])


def end():
    server.kill()
    if when != "quit":
        end_connection()
    os._exit(0)


healed = os.path.exists(os.path.join(ctl, "healed"))
if os.path.exists(flag) and busy and not healed:
    end_connection()
    sys.exit(1)
armed = not os.path.exists(flag) and not healed
server = subprocess.Popen(["/usr/lib/openssh/sftp-server"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)


def answers():
    while True:
        p = packet(server.stdout)
        if p is None:
            os._exit(0)
        if cut_id and len(p) >= 9 and struct.unpack(">I", p[5:9])[0] == cut_id[0]:
            cut_id.clear()
            acted()
            if when in ("after", "quit"):
                end()
            continue  # held: never answered
        client_out.write(p)
        client_out.flush()


threading.Thread(target=answers, daemon=True).start()
while True:
    p = packet(client_in)
    if p is None:
        break
    body = p[4:]
    hit = target(body) if armed and len(body) > 5 else None
    if hit is not None and os.path.basename(hit.decode("utf-8", "replace")) == name:
        armed = False
        if when == "before":
            acted()
            end()
        cut_id.append(struct.unpack(">I", body[1:5])[0])
    server.stdin.write(p)
    server.stdin.flush()
server.stdin.close()
server.wait()
