#!/usr/bin/env python3
"""A white summon sign brings one player into another's world through a session.

usage: gloamward_summon_check.py GLOAMWARD BROKER

Starts the broker on a free port, then instance A ("Alpha", GLOAMWARD_SOS=sign) and
instance B ("Bravo", GLOAMWARD_PEER=connect:Alpha, GLOAMWARD_SOS=touch), both visiting the
sample area on loopback addresses of their own. Once their peer link is up, A asks for the
sign menu of a white sign, whose event condition puts the sign down; the event manager's
own-sign marker stands and the own-sign condition offers its prompt at it (A's report); A's summon-sign database republishes it and hands a copy to B, whose database
keeps it and offers it to B's sign manager as a candidate, which B's end-of-run report
shows. The sample map's debug start clears the game manager's online flag, so B's accept
filter refuses the sign: the touch, the summon and the join are not reached yet.
"""
import json
import os
import re
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program  # noqa: E402


def session_states(program):
    out = []
    for line in program.seen:
        m = re.search(r"session state (\d+) phase \d+ members (\d+) .* multiplay (\d)", line)
        if m:
            out.append(tuple(int(g) for g in m.groups()))
    return out


def wait_for_state(program, wanted, seconds):
    import time
    deadline = time.time() + seconds
    while time.time() < deadline:
        if any(wanted(s) for s in session_states(program)):
            return
        program.pump(1)
    raise SystemExit(f"{program.name} never reached the session state: {session_states(program)[-10:]!r}")


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-summon-")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER", "GLOAMWARD_MESSAGE",
                "GLOAMWARD_BLOODSTAIN", "GLOAMWARD_SOS"):
        base.pop(key, None)
    programs = []
    try:
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]

        def game(name, wish, sos, xuid, user, address):
            home = os.path.join(scratch, name)
            os.makedirs(home)
            env = dict(base, GLOAMWARD_LIVE_BROKER=f"127.0.0.1:{port}", GLOAMWARD_PEER=wish, GLOAMWARD_SOS=sos,
                       GLOAMWARD_LIVE_USER=f"{xuid},{user}", GLOAMWARD_LIVE_ADDRESS=str(address),
                       XDG_DATA_HOME=home, XDG_DOCUMENTS_DIR=home)
            report = os.path.join(home, "report.json")
            p = Program(name, [game_exe, "--headless", "--skip-logos", "--answer-dialogs", "--map", "m10_00_00_00",
                               "--frames", "100000000", "--report", report], env)
            p.report = report
            programs.append(p)
            return p

        # Loopback addresses of their own: the other peer checks bind 127.0.0.2 and .3.
        a = game("A", "", "sign", "0009000000000A01", "Alpha", 221)
        a.expect("network system step connected on channel 7 as Alpha", 900)
        b = game("B", "connect:Alpha", "touch", "0009000000000B02", "Bravo", 222)
        b.expect("network system step connected on channel 7 as Bravo", 900)
        b.expect("peer link up with Alpha", 600)
        # A asks for the sign menu as a sign item does; the event side's menu condition puts
        # the sign down, the event manager's own-sign marker stands and the own-sign
        # condition offers its prompt where A stands.
        a.expect("summon sign menu asked for: type 0", 300)
        a.expect("summon sign put down: type 0", 60)
        a.expect("own summon sign prompt 50000400 offered", 60)
        # One copy per five seconds of send credit; the republishing keeps it alive.
        b.expect("summon sign candidates: 1", 180)
        b.pump(2)
        b.stop()
        with open(b.report) as f:
            signs = json.load(f)["summon_signs"]
        if not signs["made"] or signs["records"] < 1 or signs["candidates"] < 1:
            raise SystemExit(f"B's summon signs: {signs!r}")
        a.stop()
        with open(a.report) as f:
            own = json.load(f)["summon_signs"]
        if (not own["menu_asked"] or not own["put"] or not own["own_sign_active"] or not own["own_sign_valid"]
                or own["own_sign_kind"] != 0 or own["own_sign_prompt"] != 50000400):
            raise SystemExit(f"A's own sign: {own!r}")
        # The sample map's debug start clears the game manager's online flag, so the accept
        # filter refuses the sign there; the touch, the summon and the join wait for a start
        # through the title (see the report).
        print("A's white sign went down through the sign menu, offered its own prompt, reached B's "
              "summon-sign database and was offered to B's sign manager")
    except SystemExit:
        for p in programs[1:]:
            p.pump(1)
            print(f"--- {p.name}'s last lines:\n" + "\n".join(p.seen[-30:]))
        raise
    finally:
        for p in reversed(programs):
            p.stop(signal.SIGTERM)
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
