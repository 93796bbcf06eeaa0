#!/usr/bin/env python3
"""Connects to a Unix socket as often as it can and holds every connection
it made (up to 20,000, the file limit allowing); prints how many, then waits
until its standard input closes.

    socket_flood.py SOCKET
"""
import resource, socket, sys, time
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
want = 20000 if hard == resource.RLIM_INFINITY else min(20000, hard)
resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
held = []
end = time.monotonic() + 30
try:
    while len(held) < want - 16 and time.monotonic() < end:
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.setblocking(False)
        while True:
            try:
                s.connect(sys.argv[1])
                break
            except BlockingIOError:  # the listener's queue is full
                time.sleep(0.0005)
                if time.monotonic() > end:
                    raise
        held.append(s)
except OSError:
    pass
print(len(held), flush=True)
sys.stdin.read()
