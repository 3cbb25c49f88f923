#!/usr/bin/env python3
"""Two headless game instances link their online databases over a peer-to-peer connection.

usage: gloamward_online_check.py GLOAMWARD BROKER

Starts the broker on a free port, then instance A ("Alpha") and instance B
(GLOAMWARD_PEER=connect:Alpha, "Bravo"), both visiting the sample area. Each network system
step starts its peer-to-peer system and reaches its connected state, and each connection
manager keeps passive slots waiting for peers. B's connection manager is asked for a
connection to Alpha (the node database's request): a slot of B finds A's lobby session and
connects, a passive slot of A takes it; both peer links come up, accept each other's
channel and send one probe packet on each of the fourteen database interfaces, which
arrives at the interface of its index on the other side. B's process is then killed: A's
link is dropped with a trace once nothing has arrived within the stall time-out (or ends
with the connection under it), and A's slot goes back to idle through its disconnect
state 14. A's end-of-run report shows the
fourteen databases, the steps, the probes and a save section that reads back
byte-identical.
"""
import json
import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program  # noqa: E402


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-online-")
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
            report = os.path.join(home, "report.json")
            p = Program(name, [game_exe, "--headless", "--skip-logos", "--answer-dialogs", "--verbose", "--probe", "all", "--map", "m10_00_00_00",
                               "--frames", "100000000", "--report", report], env)
            p.report = report
            programs.append(p)
            return p

        a = game("A", "", "0009000000000A01", "Alpha", 2)
        a.expect("network system step connected on channel 7 as Alpha", 300)
        b = game("B", "connect:Alpha", "0009000000000B02", "Bravo", 3)
        b.expect("network system step connected on channel 7 as Bravo", 300)
        b.expect("connection requested for Alpha", 60)
        b.expect("peer link up with Alpha", 300)
        a.expect("peer link up with Bravo", 60)
        for p in (a, b):
            p.expect("peer link accepted on channel 7", 60)
            p.expect("peer link probes arrived on all 14 interfaces", 60)
        b.process.kill()
        b.process.wait(timeout=30)
        # A lets the link go: nothing arrives any more within the stall time-out, or the
        # connection under it closes first (on a slow machine the stall takes longer).
        line = a.expect("connection slot back to idle through states", 300)
        ends = [l for l in a.seen if "peer link dropped" in l or "peer link ended" in l]
        if not ends or not ("nothing arrived" in ends[-1] or "did not arrive" in ends[-1]
                            or "the connection closed" in ends[-1]):
            raise SystemExit(f"A's link ended otherwise: {ends!r}")
        if not line.rstrip().endswith("states 14,0,1"):
            raise SystemExit(f"A's slot went back otherwise: {line!r}")
        a.pump(2)
        a.stop()
        with open(a.report) as f:
            online = json.load(f)["online"]
        peer = online["peer"]
        problems = []
        if not online["made"] or online["databases"] != 14:
            problems.append("no manager with fourteen databases")
        steps = online["steps"]
        if not steps["made"] or steps["state"] != 6 or steps["slots"] != 32 or steps["active_slots"] != 26:
            problems.append("network steps")
        if peer["probes_arrived"] != [1] * 14 or peer["probes_mismatched"] != 0 or peer["probes_sent"] != 14:
            problems.append("probes")
        if not (peer["ended"].startswith("dropped") or peer["ended"].startswith("ended")):
            problems.append("link end")
        if not online["save_round_trip"] or online["save_section_bytes"] != 4 + 131072:
            problems.append("save section")
        if online["published"] <= 0 or online["map_uid"] == -1:
            problems.append("player status never published")
        if problems:
            raise SystemExit(f"A's report ({', '.join(problems)}): {online!r}")
        print("A and B linked their databases, every probe reached its interface, A dropped B's silent link")
    finally:
        for p in reversed(programs):
            p.stop(signal.SIGTERM)
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
