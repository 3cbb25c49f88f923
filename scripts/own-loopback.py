#!/usr/bin/env python3
"""own-loopback.py COMMAND [ARGS...]: runs COMMAND on a loopback network of its own.

A peer check starts instances that bind fixed ports on loopback addresses 127.0.0.N. So
that any number of such checks, of one test run or of several runs on one machine, can
run side by side, each takes a network 127.B.C that no other process holds and hands it
to everything it starts (GLOAMWARD_LOOPBACK_NETWORK=127.B.C): the network layer then puts
127.0.0.N at 127.B.C.N on the system.

A network is held through an abstract Unix socket named after it: the system gives a
name to one socket only, and frees it when the holder ends, however it ends. The socket
is handed to COMMAND (which this process becomes), so the network is held exactly as long
as the check runs.
"""
import os
import random
import socket
import sys


def take_network():
    """A free network 127.B.C (B from 64 to 191, C from 1 to 254) and the socket holding it."""
    candidates = [(b, c) for b in range(64, 192) for c in range(1, 255)]
    random.shuffle(candidates)
    for b, c in candidates:
        holder = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            holder.bind(f"\0gloamward-loopback-network-127.{b}.{c}")
        except OSError:
            holder.close()
            continue
        return f"127.{b}.{c}", holder
    raise SystemExit("own-loopback.py: every loopback network is held by another check")


def main():
    if len(sys.argv) < 2:
        raise SystemExit("usage: own-loopback.py COMMAND [ARGS...]")
    network, holder = take_network()
    holder.set_inheritable(True)
    os.environ["GLOAMWARD_LOOPBACK_NETWORK"] = network
    print(f"own-loopback.py: loopback network {network}")
    sys.stdout.flush()
    os.execvp(sys.argv[1], sys.argv[1:])


if __name__ == "__main__":
    main()
