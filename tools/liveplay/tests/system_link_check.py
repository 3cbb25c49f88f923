#!/usr/bin/env python3
"""Three headless middleware peers play on the local network (system link) on 127.0.0.1-3.

usage: system_link_check.py PEER

A (127.0.0.1) hosts a session for at most two members. C (127.0.0.3) searches at once and
finds A, but waits before it joins. B (127.0.0.2) searches, finds A within the search's
3 s and joins: A and B see each other join and both take A as host. Then C joins the full
host: its connection is not taken, its join fails (0xFF000005) and nobody sees it join. A's
process is killed: once B has heard nothing from A for its silence time-out, A leaves B's
session and after 5 s more without a host B, the member with the lowest address left,
becomes host. Last a peer D searches: the new host B answers it.
"""
import os
import queue
import signal
import subprocess
import sys
import threading
import time


def reader(process, lines):
    for line in process.stdout:
        lines.put((time.time(), line.rstrip("\n")))
    lines.put((time.time(), None))


class Peer:
    def __init__(self, name, program, mode, number, user, stdin=None):
        env = dict(os.environ, GLOAMWARD_LIVE_USER=user)
        env.pop("GLOAMWARD_LIVE_BROKER", None)
        env.pop("GLOAMWARD_LIVE_ADDRESS", None)
        self.name = name
        self.process = subprocess.Popen([program, mode, str(number), "120"], env=env, stdin=stdin,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=reader, args=(self.process, self.lines), daemon=True).start()

    def expect(self, text, seconds=30):
        """The time the line with the text was printed (waiting at most the seconds)."""
        for at, line in self.seen:
            if text in line:
                return at
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                at, line = self.lines.get(timeout=0.2)
            except queue.Empty:
                continue
            if line is None:
                break
            self.seen.append((at, line))
            print(f"{self.name}: {line}", flush=True)
            if text in line:
                return at
        raise SystemExit(f"{self.name} never printed {text!r}; it printed {[l for _, l in self.seen]!r}")

    def pump(self, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                at, line = self.lines.get(timeout=0.1)
            except queue.Empty:
                continue
            if line is None:
                return
            self.seen.append((at, line))
            print(f"{self.name}: {line}", flush=True)

    def absent(self, text):
        for _, line in self.seen:
            if text in line:
                raise SystemExit(f"{self.name} printed {line!r}")

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def main():
    program = sys.argv[1]
    peers = []
    try:
        a = Peer("A", program, "host", 1, "0009000000000A01,Alpha")
        peers.append(a)
        a.expect("create result 0x00000000")
        a.expect("this machine is host")
        c = Peer("C", program, "join-on-input", 3, "0009000000000C03,Charlie", stdin=subprocess.PIPE)
        peers.append(c)
        c.expect("session hosted by Alpha", 10)
        started = time.time()
        b = Peer("B", program, "join", 2, "0009000000000B02,Bravo")
        peers.append(b)
        found = b.expect("session hosted by Alpha", 10)
        if found - started > 3.0 + 2.0:
            raise SystemExit(f"B's search took {found - started:.1f} s")
        b.expect("join result 0x00000000", 10)
        b.expect("member joined 127.0.0.1")
        b.expect("host is 127.0.0.1")
        a.expect("member joined 127.0.0.2")

        # The full host does not take C.
        c.process.stdin.write("join\n")
        c.process.stdin.flush()
        c.expect("join result 0xFF000005", 15)
        a.pump(2)
        b.pump(1)
        a.absent("member joined 127.0.0.3")
        b.absent("member joined 127.0.0.3")
        c.absent("member joined 127.0.0.1")
        c.stop()

        # A is killed: B elects itself, the lowest address left.
        killed = time.time()
        a.stop(signal.SIGKILL)
        left = b.expect("member left 127.0.0.1", 40)
        hosting = b.expect("this machine is host", 20)
        if hosting - killed < 5.0:
            raise SystemExit(f"B became host {hosting - killed:.1f} s after A went")
        b.expect("host is 127.0.0.2", 5)
        print(f"check: A left B's session {left - killed:.1f} s after it was killed; "
              f"B became host {hosting - killed:.1f} s after", flush=True)

        # The new host answers searches.
        d = Peer("D", program, "join", 4, "0009000000000D04,Delta")
        peers.append(d)
        d.expect("session hosted by Bravo", 10)
        d.expect("join result 0x00000000", 10)
        b.expect("member joined 127.0.0.4", 10)
        print("check: system-link play between three peers passed", flush=True)
    finally:
        for p in peers:
            p.stop()


if __name__ == "__main__":
    main()
