#!/usr/bin/env python3
"""The player erases its own written message in play; the peer's copy stays.

usage: gloamward_message_erase_check.py GLOAMWARD BROKER

Starts the broker on a free port of 127.0.0.1, then instance A ("Alpha", GLOAMWARD_MESSAGE=write)
and instance B ("Bravo", GLOAMWARD_PEER=connect:Alpha), both headless in the sample area, each
on a loopback address of its own. Once their peer link is up, A writes a message where its
player stands; A's database hands it to B, whose delivered-message manager places it.

A's player is driven by its input script only: it steps back from the start (facing away
from the talking character, whose prompt would otherwise come first) and, once B has had
time to place the message, keeps pressing the action button (the pad's RB). Standing on its
own message, A is offered the own message's prompt; the press opens the reading window over
it and asks the erase question, which the headless run answers with its first button
("yes"): A's own request is retired, its instance goes at once and its item at the next
update. Nothing tells the peers: B keeps its placed copy (a placed message does not age),
which B's end-of-run report shows. Nothing leaves 127.0.0.0/8.
"""
import json
import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program, launch_game, print_last_lines  # noqa: E402

# A's input: a short step back from the start (less than the reading range of 1.2 m), then
# the action button every CYCLE frames from FIRST_PRESS (well after the message has reached
# B) until LAST.
STEP_BACK_FROM, STEP_BACK_FRAMES = 600, 8
FIRST_PRESS, CYCLE, LAST = 2400, 90, 2400 + 40 * 90


def alpha_script():
    lines = ["%d axis pad.ly 1" % STEP_BACK_FROM, "%d axis pad.ly 0" % (STEP_BACK_FROM + STEP_BACK_FRAMES)]
    lines += ["%d tap pad.rb" % at for at in range(FIRST_PRESS, LAST, CYCLE)]
    return "\n".join(lines) + "\n"


def read_report(p):
    p.pump(2)
    p.stop()
    with open(p.report) as f:
        return json.load(f)


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-message-erase-")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER", "GLOAMWARD_MESSAGE",
                "GLOAMWARD_BLOODSTAIN", "GLOAMWARD_SOS", "GW_INPUT_SCRIPT"):
        base.pop(key, None)
    programs = []
    try:
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]
        # Loopback addresses of their own (the other peer checks take others).
        a = launch_game(game_exe, os.path.join(scratch, "A"), base, port, "A", "0009000000000C72", "Alpha", 174,
                        {"GLOAMWARD_PEER": "", "GLOAMWARD_MESSAGE": "write"}, script=alpha_script())
        programs.append(a)
        a.expect("network system step connected on channel 7 as Alpha", 900)
        b = launch_game(game_exe, os.path.join(scratch, "B"), base, port, "B", "0009000000000D72", "Bravo", 175,
                        {"GLOAMWARD_PEER": "connect:Alpha"})
        programs.append(b)
        b.expect("network system step connected on channel 7 as Bravo", 900)
        b.expect("peer link up with Alpha", 600)
        line = a.expect("written message placed in block", 120)
        block = int(line.rsplit(" ", 1)[1])
        a.expect("own written message shown with its mark", 60)
        b.expect("written message from Alpha placed as type", 150)
        # The presses begin only now: the erase comes after B has its copy.
        line = a.expect("own written message erased: own instances", 600)
        if not line.rstrip().endswith("instances 0"):
            raise SystemExit(f"A's own instance outlived the erase: {line!r}")
        a_report = read_report(a)
        messages = a_report["online"]["messages"]
        if messages["own"] != 0 or messages["own_instances"] != 0 or messages["items"] != 0:
            raise SystemExit(f"A's written messages after the erase: {messages!r}")
        b.pump(5)
        b_report = read_report(b)
        messages = b_report["online"]["messages"]
        if (messages["items"] != 1 or messages["placed"] != 1 or messages["delivered_instances"] != 1 or
                messages["own"] != 0):
            raise SystemExit(f"B's written messages after A erased its own: {messages!r}")
        if b_report["online"]["map_uid"] != block:
            raise SystemExit(f"B stood in another block than A wrote in: {b_report['online']['map_uid']} and {block}")
        print("A erased its own message in play (the prompt, the erase question, yes): its request and "
              "instance are gone, and B keeps its placed copy")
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
