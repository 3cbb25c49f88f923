#!/usr/bin/env python3
"""A written message travels between two headless game instances and comes back rated.

usage: gloamward_message_check.py GLOAMWARD BROKER

Starts the broker on a free port, then instance A ("Alpha") and instance B ("Bravo",
GLOAMWARD_PEER=connect:Alpha), both visiting the sample area; each player walks off the
start once it stands in the world (both the same way, so B stands where A writes). Once their peer link is up, the
check lets A's input script go on: A's player writes a message where it stands through the game's screens (the start menu's items, the message goods' use,
the composition: compose_message_lines); A's written-message database hands it to B, whose delivered-message manager places it in the
loaded block (type 1: nothing else lies near). Each shows its message with its mark on the
ground (the own message's effect 93 at A, another's 113 at B, made by the effects manager
from the sample's common effects). B's player reads it as a player does: once its
report's online.messages.prompt_ready tells that the message's prompt is offered, it
presses the action button, which opens the message display (menu state 31 at 2, the
sample's "t05-00"); Back there asks for the rating (state 51 at 3, "f14-00"), whose first
cell, decided, rates the message good. B's database hands it back, and A's own message shows the good count. A's process is then killed: B keeps its
copy (a placed message does not age), which its end-of-run report shows.
"""
import json
import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program, compose_message_lines, launch_game, print_last_lines  # noqa: E402

# B, standing where A wrote: the message's prompt pressed (the action button) opens the
# message display; Back there asks for the rating, whose first cell (good) is decided.
READ_AND_RATE = ["700 when online.messages.prompt_ready = true", "710 tap pad.a",
                 "720 when menu.states.31 = 2", "730 tap pad.back",
                 "740 when menu.states.51 = 3", "750 tap pad.a"]


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-message-")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER"):
        base.pop(key, None)
    programs = []
    try:
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]

        # Both players walk off the start once they stand in the world (the stick pulled
        # back from frame 600 for 90 frames): one idling at the start is in the line of
        # fire of the block's enemy, whose patrol comes back north to look at it. A's then
        # waits for the check's go and writes its message where it stands.
        gate = os.path.join(scratch, "write")
        walk_off = ["300 when player.landed = true", "600 axis pad.ly 1", "690 axis pad.ly 0"]
        a = launch_game(game_exe, os.path.join(scratch, "A"), base, port, "A", "0009000000000A01", "Alpha", 2,
                        {"GLOAMWARD_PEER": ""},
                        script="\n".join(walk_off + ["700 wait %s" % gate] + compose_message_lines(710)) + "\n")
        programs.append(a)
        a.expect("network system step connected on channel 7 as Alpha", 300)
        b = launch_game(game_exe, os.path.join(scratch, "B"), base, port, "B", "0009000000000B02", "Bravo", 3,
                        {"GLOAMWARD_PEER": "connect:Alpha"},
                        script="\n".join(walk_off + READ_AND_RATE) + "\n")
        programs.append(b)
        b.expect("network system step connected on channel 7 as Bravo", 300)
        b.expect("peer link up with Alpha", 300)
        a.expect("peer link up with Bravo", 60)
        a.expect("world shown at frame", 60)
        open(gate, "w").close()
        line = a.expect("own written message (10050, 31005) placed in block", 300)
        block = int(line.rsplit(" ", 1)[1])
        a.expect("own written message shown with its mark", 60)
        line = b.expect("written message from Alpha placed as type", 150)
        if not line.rstrip().endswith("type 1"):
            raise SystemExit(f"B placed the message otherwise: {line!r}")
        b.expect("written message from Alpha shown with its mark", 60)
        b.expect("written message from Alpha read and rated: good 1, bad 0", 300)
        a.expect("own written message rated: good 1", 300)
        a.process.kill()
        a.process.wait(timeout=30)
        # B lets the link go (its connection closes, or nothing arrives any more).
        b.expect("connection slot back to idle through states", 300)
        b.pump(2)
        b.stop()
        with open(b.report) as f:
            online = json.load(f)["online"]
        messages = online["messages"]
        if messages["items"] != 1 or messages["placed"] != 1 or messages["rated"] != 1 or messages["own"] != 0:
            raise SystemExit(f"B's written messages after A left: {messages!r}")
        # The rating went through the screens: the display shown (31 at 2), the rating
        # opened (51 at 3) and decided (4).
        with open(b.report) as f:
            changes = json.load(f)["online_menus"]["changes"]
        shown = [v for _, v in changes["31"]]
        rating = [v for _, v in changes["51"]]
        if 2 not in shown or 3 not in rating or 4 not in rating:
            raise SystemExit(f"B's display and rating menus went otherwise: 31 {shown!r}, 51 {rating!r}")
        if online["map_uid"] != block:
            raise SystemExit(f"B stood in another block than A wrote in: {online['map_uid']} and {block}")
        print("A's message reached B, was placed and rated there, came back rated, and B kept it after A left")
    except SystemExit:
        # What each program said last, to tell where the message stopped.
        print_last_lines(programs[1:])
        raise
    finally:
        for p in reversed(programs):
            p.stop(signal.SIGTERM)
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
