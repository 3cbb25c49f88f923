#!/usr/bin/env python3
"""Three headless middleware peers share one light session through the broker on 127.0.0.1.

usage: live_light_session_check.py BROKER PEER

Starts the broker on a free port, then peer A (light-host, 127.0.0.2, the lowest user id),
B (light-join, 127.0.0.3) and C (light-join, 127.0.0.4, the highest user id). A hosts, B and
C join, and every peer sees the others join. A's process is then killed: after the host-loss
delay B and C elect C (the higher user id), C takes the host role, and B and C stay joined
with C as host. Last a fourth peer D joins and sends every member a kick and a hand-over as
if it were the host: the others drop both with a trace, nobody leaves and C stays host.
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
    data = tempfile.mkdtemp(prefix="gw-light-")
    base = dict(os.environ, XDG_DATA_HOME=data)
    base.pop("GLOAMWARD_LIVE_BROKER", None)
    programs = []
    try:
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:").rsplit(":", 1)[1]
        env = dict(base, GLOAMWARD_LIVE_BROKER=f"127.0.0.1:{port}")

        def peer(name, mode, xuid, user, address):
            p = Program(name, [peer_exe, mode, "180"],
                        dict(env, GLOAMWARD_LIVE_USER=f"{xuid},{user}", GLOAMWARD_LIVE_ADDRESS=str(address)))
            programs.append(p)
            return p

        a = peer("A", "light-host", "0009000000000A01", "Alpha", 2)
        a.expect("light session created (ok)")
        a.expect("this machine is host")
        b = peer("B", "light-join", "0009000000000B02", "Bravo", 3)
        b.expect("light session joined (ok)")
        b.expect("host is Alpha")
        a.expect("member joined Bravo")
        c = peer("C", "light-join", "0009000000000C03", "Charlie", 4)
        c.expect("light session joined (ok)")
        a.expect("member joined Charlie")
        c.expect("member joined Bravo")
        b.expect("member joined Charlie")
        for p in (a, b, c):
            p.expect("members 3 host Alpha")

        a.process.kill()
        a.process.wait(timeout=10)
        # The connection's silence time-out (15 s), the host-loss delay (10 s), the host
        # answers (5 s), then the migration.
        c.expect("this machine is host", 60)
        b.expect("host is Charlie", 30)
        b.expect("members 2 host Charlie", 20)
        c.expect("members 2 host Charlie", 20)

        d = peer("D", "light-forge", "0009000000000D04", "Delta", 5)
        d.expect("light session joined (ok)")
        d.expect("forged a kick and a hand-over")
        for p in (b, c):
            p.expect("drops message 46", 20)
            p.expect("drops message 43", 20)
        for p in (b, c, d):
            p.pump(3)
        b.absent("kicked by the host")
        c.absent("kicked by the host")
        b.absent("left the light session")
        c.absent("left the light session")
        c.expect("members 3 host Charlie")
        b.expect("members 3 host Charlie")
        print("three peers shared a light session, survived the host's loss and ignored a forged kick")
    finally:
        for p in reversed(programs):
            p.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
