#!/usr/bin/env python3
"""Two headless middleware peers reach each other by name over their peer-to-peer systems.

usage: live_p2p_check.py BROKER PEER

Starts the broker on a free port, then peer A (p2p-listen, 127.0.0.2, "Alpha") and peer B
(p2p-connect to "Alpha", 127.0.0.3). Both peer-to-peer systems start (event 46 success) and
host their lobby sessions; B finds A's lobby session by a search for A's name and connects;
both connections reach state 4. A's process is then killed: B's connection returns to state
0 within the session time-out plus 3 s.
"""
import os
import queue
import signal
import subprocess
import sys
import tempfile
import threading
import time


def reader(process, lines):
    for line in process.stdout:
        lines.put(line.rstrip("\n"))
    lines.put(None)


class Program:
    def __init__(self, name, args, env):
        self.name = name
        self.process = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=reader, args=(self.process, self.lines), daemon=True).start()

    def pump(self, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                line = self.lines.get(timeout=0.1)
            except queue.Empty:
                continue
            if line is None:
                return
            self.seen.append(line)
            print(f"{self.name}: {line}")

    def expect(self, text, seconds=30):
        for line in self.seen:
            if text in line:
                return line
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                line = self.lines.get(timeout=0.2)
            except queue.Empty:
                continue
            if line is None:
                break
            self.seen.append(line)
            print(f"{self.name}: {line}")
            if text in line:
                return line
        raise SystemExit(f"{self.name} never printed {text!r}; it printed {self.seen!r}")

    def absent(self, text):
        for line in self.seen:
            if text in line:
                raise SystemExit(f"{self.name} printed {line!r}")

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()


def main():
    broker_exe, peer_exe = sys.argv[1], sys.argv[2]
    data = tempfile.mkdtemp(prefix="gw-p2p-")
    base = dict(os.environ, XDG_DATA_HOME=data)
    base.pop("GLOAMWARD_LIVE_BROKER", None)
    programs = []
    try:
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:").rsplit(":", 1)[1]
        env = dict(base, GLOAMWARD_LIVE_BROKER=f"127.0.0.1:{port}")
        a = Program("A", [peer_exe, "p2p-listen", "120"],
                    dict(env, GLOAMWARD_LIVE_USER="0009000000000A01,Alpha", GLOAMWARD_LIVE_ADDRESS="2"))
        programs.append(a)
        a.expect("event 46 (ok)")
        a.expect("connection state 2")
        b = Program("B", [peer_exe, "p2p-connect", "120"],
                    dict(env, GLOAMWARD_LIVE_USER="0009000000000B02,Bravo", GLOAMWARD_LIVE_ADDRESS="3",
                         GLOAMWARD_PEER_NAME="Alpha"))
        programs.append(b)
        b.expect("event 46 (ok)")
        b.expect("session hosted by Alpha")
        b.expect("connection state 4")
        a.expect("connection state 4")
        a.process.kill()
        a.process.wait(timeout=10)
        killed = time.time()
        b.expect("connection state 0", 40)
        waited = time.time() - killed
        if waited > 33 + 2:
            raise SystemExit(f"B's connection took {waited:.1f} s to return to state 0")
        print(f"the peers connected by name; the connection ended {waited:.1f} s after the peer was killed")
    finally:
        for p in reversed(programs):
            p.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
