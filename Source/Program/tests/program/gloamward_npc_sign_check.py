#!/usr/bin/env python3
"""The sample block's sign request of the event files places the local player's sign online.

usage: gloamward_npc_sign_check.py GLOAMWARD BROKER

Starts the broker on a free port of 127.0.0.1, then one headless instance ("Alpha") visiting
the sample area, signed in through it (so the title's network check leaves the game online).
After the player's blow on the block's bystander (1000230, part c2230_0030) the block's
event 11000210 runs its rows in the blow's frame; its sign row (2003[25]) hands the sign
manager the request for the local player's (10000) white sign (type 0) at the block's event
point (1000520, at (3, 0, -3)), with the summon flags 11000211 and 11000212 and the block's
map id. Online the accept filter passes it: the end-of-run report holds that sign among the
sign manager's signs, shown, and the player, whom the bystander event's cutscene takes to
the same point, stands at it, so its owner's figure is asked for. Offline the filter refuses
it (gloamward_check.py's sample_service_rows). Nothing leaves 127.0.0.0/8.

The blow comes long after the world is in (the network check ends before the world loads),
and the run ends by its frame count.
"""
import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program, print_last_lines  # noqa: E402

EVENT, BLOW, FRAMES, BLOCK = 11000210, 1200, 1500, 0x0A000000


def fail(text, programs):
    print_last_lines(programs)
    raise SystemExit(text)


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-npc-sign-")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER", "GLOAMWARD_MESSAGE",
                "GLOAMWARD_BLOODSTAIN"):
        base.pop(key, None)
    programs = []
    try:
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]
        home = os.path.join(scratch, "A")
        os.makedirs(home)
        env = dict(base, GLOAMWARD_LIVE_BROKER=f"127.0.0.1:{port}", GLOAMWARD_LIVE_USER="0009000000000A01,Alpha",
                   GLOAMWARD_LIVE_ADDRESS="2", XDG_DATA_HOME=home, XDG_DOCUMENTS_DIR=home)
        report = os.path.join(home, "report.json")
        a = Program("A", [game_exe, "--headless", "--skip-logos", "--answer-dialogs", "--verbose", "--map",
                          "m10_00_00_00", "--frames", str(FRAMES), "--hit-at", str(BLOW), "c2230_0030",
                          "--report", report], env)
        programs.append(a)
        a.process.wait(timeout=900)
        a.pump(1)
        if a.process.returncode != 0:
            fail(f"A ended with exit code {a.process.returncode}", programs)
        if [line for line in a.seen if "was not taken" in line]:
            fail("the blow on the bystander was not taken", programs)
        with open(report) as f:
            r = json.load(f)
        if r["game"]["online_mode"] != 1:
            fail(f"A did not play online: {r['game']['online_mode']}", programs)
        done = [c for c in r["event_files"]["completions"] if c["flag"] == EVENT]
        if not done or not BLOW <= done[0]["flag_frame"] <= BLOW + 3:
            fail(f"event {EVENT} after the blow at {BLOW}: {done}", programs)
        rows = [a_ for a_ in r["event_files"]["action_rows"] if a_["event"] == EVENT and (a_["bank"], a_["index"]) == (2003, 25)]
        if len(rows) != 1 or rows[0]["frame"] != done[0]["flag_frame"]:
            fail(f"the sign row: {r['event_files']['action_rows']}", programs)
        signs = r["event_row_services"]["npc_signs"]
        if len(signs) != 1:
            fail(f"the event's sign: {signs}", programs)
        sign = signs[0]
        if (sign["entity"], sign["type"], sign["init_flag"], sign["end_flag"], sign["map_uid"]) != \
                (10000, 0, 11000211, 11000212, BLOCK):
            fail(f"the sign's owner, type, flags and map: {sign}", programs)
        if abs(sign["position"][0] - 3.0) > 0.01 or abs(sign["position"][2] + 3.0) > 0.01:
            fail(f"the sign is not at the event point: {sign}", programs)
        held = r["summon_signs"]
        if held["signs"] != 1 or held["shown"] != 1 or not held["preview_asked"]:
            fail(f"the sign manager's signs: {held}", programs)
        print(f"the event's sign placed at the event point and shown: {sign}")
    finally:
        for p in reversed(programs):
            p.stop()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
