#!/usr/bin/env python3
"""A visitor in a host's world sees the host's vagrant enemy.

usage: gloamward_vagrant_session_check.py GLOAMWARD BROKER

Starts the broker on a free port of 127.0.0.1, then instance B ("Bravo", GLOAMWARD_SESSION=host,
GLOAMWARD_VAGRANTS=20): the stand-in peers' vagrant, wandered 20 times, is carried by the
sample block's vagrant enemy as variant B (NPC row 349050, 70 hit points), which B shows.
Once B hosts, instance A ("Alpha", GLOAMWARD_SESSION=join, no vagrants of its own: its
vagrant enemy stays hidden) joins B's session. In B's world A asks its host once for the
enemy list (vagrant session message 0); B answers with one appear message (1) for its
shown enemy; A shows the enemy with the variant B sent. A's end-of-run report shows the
enemy shown with row 349050 and its hit points; B's shows the request from A. Both run
headless in the sample area on loopback addresses of their own; nothing leaves 127.0.0.0/8.
"""
import json
import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program, launch_game, print_last_lines  # noqa: E402

ENEMY = 1000970


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-vagrant-session-")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER",
                "GLOAMWARD_BLOODSTAIN", "GLOAMWARD_VAGRANTS", "GW_INPUT_SCRIPT"):
        base.pop(key, None)
    programs = []
    started = time.time()
    try:
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]
        # Loopback users and addresses of their own (the other peer checks take others).
        b = launch_game(game_exe, os.path.join(scratch, "B"), base, port, "B", "0009000000001172", "Bravo", 179,
                        {"GLOAMWARD_SESSION": "host", "GLOAMWARD_VAGRANTS": "20"})
        programs.append(b)
        b.expect(f"vagrant enemy {ENEMY} shown", 900)
        b.expect("session state 3 phase 4 members 1", 900)
        a = launch_game(game_exe, os.path.join(scratch, "A"), base, port, "A", "0009000000001072", "Alpha", 178,
                        {"GLOAMWARD_SESSION": "join"})
        programs.append(a)
        a.expect("session state 6 phase 4 members 2", 900)
        # A's own world hid the enemy (it carries nothing of A's); in B's world A asks once.
        a.expect("vagrant enemy list asked of the host", 300)
        b.expect("vagrant enemy message 0 for entity 0 from member", 300)
        a.expect(f"vagrant enemy message 1 for entity {ENEMY} from the host, member", 300)
        a.expect(f"vagrant enemy {ENEMY} shown", 60)
        # Some seconds more: no second request, no second answer.
        a.pump(6)
        b.pump(1)
        asked = a.session_lines("vagrant enemy list asked of the host")
        requests = b.session_lines("vagrant enemy message 0 ")
        if len(asked) != 1 or len(requests) != 1:
            raise SystemExit(f"A asked {len(asked)} times, B heard {requests!r}")
        a.stop()
        with open(a.report) as f:
            a_report = json.load(f)
        enemies = a_report["online"]["vagrants"]["enemies"]
        # The visitor's slot carries no vagrant of its own; its character is shown with the
        # variant the host sent (B: row 349050, 70 hit points).
        if [(e["entity"], e["assigned"], e["exists"], e["shown"], e["npc_row"], e["hp"]) for e in enemies] != \
                [(ENEMY, False, True, True, 349050, 70)]:
            raise SystemExit(f"A's vagrant enemy: {enemies!r}")
        b.stop()
        with open(b.report) as f:
            b_report = json.load(f)
        host = b_report["online"]["vagrants"]["enemies"]
        if [(e["entity"], e["assigned"], e["appeared"], e["variant_a"], e["shown"], e["npc_row"]) for e in host] != \
                [(ENEMY, True, True, False, True, 349050)]:
            raise SystemExit(f"B's vagrant enemy: {host!r}")
        print(f"A asked its host once, B answered with its shown variant-B enemy and A showed it "
              f"({time.time() - started:.0f} s in all)")
    except SystemExit:
        print_last_lines(programs[1:], 30)
        raise
    finally:
        for p in reversed(programs):
            p.stop(signal.SIGTERM)
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
