#!/usr/bin/env python3
"""Three headless game instances keep a pool of peer connections through the broker.

usage: gloamward_lobby_check.py GLOAMWARD BROKER

Starts the broker on a free port, then A ("Alpha", GLOAMWARD_PEER=lobby), B ("Bravo",
GLOAMWARD_PEER=connect:Alpha, the node database's request for a node's player) and C
("Charlie", GLOAMWARD_PEER=lobby). Each network system step reaches its connected state.
B's slot finds A's lobby session through the peer connection request and connects. A and C
turn on the lobby test: their lobby steps join the middleware's lobby, find each other
through the member search (A finds C as a candidate, and each is chosen by the other) and
connect. C's process is then killed: A's slot that held C's link goes back to idle through
its disconnect state 14. A and B are then stopped as a user stops the game and must end
cleanly: the peer-to-peer system's lobby session still exists when the middleware goes.
"""
import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program  # noqa: E402


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-lobby-")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER"):
        base.pop(key, None)
    programs = []
    try:
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]

        def game(name, wish, xuid, user, address):
            home = os.path.join(scratch, name)
            os.makedirs(home)
            env = dict(base, GLOAMWARD_LIVE_BROKER=f"127.0.0.1:{port}", GLOAMWARD_PEER=wish,
                       GLOAMWARD_LIVE_USER=f"{xuid},{user}", GLOAMWARD_LIVE_ADDRESS=str(address),
                       XDG_DATA_HOME=home, XDG_DOCUMENTS_DIR=home)
            p = Program(name, [game_exe, "--headless", "--skip-logos", "--answer-dialogs", "--verbose", "--probe", "all", "--map", "m10_00_00_00",
                               "--frames", "100000000"], env)
            programs.append(p)
            return p

        a = game("A", "lobby", "0009000000000A01", "Alpha", 2)
        a.expect("network system step connected on channel 7 as Alpha", 300)
        b = game("B", "connect:Alpha", "0009000000000B02", "Bravo", 3)
        b.expect("network system step connected on channel 7 as Bravo", 300)
        b.expect("peer link up with Alpha", 300)
        a.expect("peer link up with Bravo", 120)
        c = game("C", "lobby", "0009000000000C03", "Charlie", 4)
        c.expect("network system step connected on channel 7 as Charlie", 300)
        for p in (a, c):
            p.expect("lobby test on", 60)
            p.expect("lobby joined", 120)
        a.expect("lobby candidate Charlie", 300)
        c.expect("lobby candidate Alpha", 120)
        a.expect("lobby chosen by Charlie", 120)
        a.expect("peer link up with Charlie", 300)
        c.expect("peer link up with Alpha", 120)
        # B never joined the lobby: nobody found it there.
        for p in (a, c):
            if any("lobby candidate Bravo" in l or "lobby chosen by Bravo" in l for l in p.seen):
                raise SystemExit(f"{p.name} met Bravo in the lobby")
        c.process.kill()
        c.process.wait(timeout=30)
        line = a.expect("connection slot back to idle through states", 300)
        if not line.rstrip().startswith("gloamward: connection slot back to idle through states 14,"):
            raise SystemExit(f"A's slot went back otherwise: {line!r}")
        for p in (a, b):
            p.stop(signal.SIGTERM)
            p.pump(10)
            # A clean end on the signal answers 128 + its number.
            if p.process.returncode != 128 + signal.SIGTERM:
                tail = [l for l in p.seen if "runtime error" in l or "ERROR" in l][-5:]
                raise SystemExit(f"{p.name} ended with exit code {p.process.returncode}: {tail!r}")
        print("A, B and C kept their connections: B found A by name, A and C met in the lobby, "
              "A let C's slot go, A and B ended cleanly")
    finally:
        for p in reversed(programs):
            p.stop(signal.SIGTERM)
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
