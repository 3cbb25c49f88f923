#!/usr/bin/env python3
"""Two headless middleware peers meet through the session broker on 127.0.0.1.

usage: live_session_check.py BROKER PEER

Starts the broker on a free port, then peer A (host, its own loopback address 127.0.0.2,
user "HostOfTheBonfire") and peer B (join, 127.0.0.3). A creates a session with two
public slots; B's search finds exactly that one session, carrying A's name; B joins and
the session has 2 filled public slots. B's process is then killed: once the broker sees
the connection closed, A's session has 1 filled public slot again.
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

    def expect(self, text, seconds=20):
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

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()


def main():
    broker_exe, peer_exe = sys.argv[1], sys.argv[2]
    data = tempfile.mkdtemp(prefix="gw-live-")
    base = dict(os.environ, XDG_DATA_HOME=data)
    base.pop("GLOAMWARD_LIVE_BROKER", None)
    programs = []
    try:
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        line = broker.expect("serving on 127.0.0.1:")
        port = line.rsplit(":", 1)[1]
        env = dict(base, GLOAMWARD_LIVE_BROKER=f"127.0.0.1:{port}")
        a = Program("A", [peer_exe, "host", "60"],
                    dict(env, GLOAMWARD_LIVE_USER="0009000000000A01,HostOfTheBonfire", GLOAMWARD_LIVE_ADDRESS="2"))
        programs.append(a)
        a.expect("session created with 2 public slots")
        a.expect("filled public slots 1")
        b = Program("B", [peer_exe, "join", "60"],
                    dict(env, GLOAMWARD_LIVE_USER="0009000000000B02,Visitor", GLOAMWARD_LIVE_ADDRESS="3"))
        programs.append(b)
        b.expect("search found 1 session(s)")
        b.expect("session hosted by HostOfTheBonfire, filled public slots 1")
        b.expect("joined the session of HostOfTheBonfire")
        b.expect("filled public slots 2")
        a.expect("filled public slots 2")
        b.process.kill()
        b.process.wait(timeout=10)
        a.expect("filled public slots 1")
        print("two peers met through the broker; the killed peer's slot was freed")
    finally:
        for p in reversed(programs):
            p.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
