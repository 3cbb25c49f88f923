#!/usr/bin/env python3
"""The player erases its own written message in play; the peer's placed copy stays.

usage: gloamward_message_erase_check.py GLOAMWARD BROKER

Starts the broker on a free port of 127.0.0.1, then instance A ("Alpha") and instance B
("Bravo", GLOAMWARD_PEER=connect:Alpha), both headless in the sample area, each on a loopback
address of its own. Once their peer link is up, A's player writes a message where it stands
through the game's screens (compose_message_lines); A's database hands it to B, whose
delivered-message manager places it.

A's player is driven by its input script only: it turns from the start and walks away from
the talking character (whose prompt would otherwise take the press), then waits; only then
B is started, and once their link is up the check lets A write its message where it now
stands. Once B has placed the message the check lets A's script go on again: it keeps pressing the action button
(the pad's RB). Standing at its own message, A is offered the own message's prompt; the press
opens the reading window over it and asks the erase question, which the headless run answers
with its first button ("erase"): A's own request is retired, its instance goes at once and its
item at the next update. Nothing tells the peers: B keeps its placed copy (a placed message
does not age), which B's end-of-run report shows. Nothing leaves 127.0.0.0/8.
"""
import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import (Program, compose_message_lines, launch_game, print_last_lines,  # noqa: E402
                                     read_report)

# A's input: held until A's player stands in the world (a `when` on its report), then the
# stick pulled back from the start for WALK frames (the player turns round and walks off,
# out of the talking character's reach), the wait for the check's word to write, the
# message written, the wait for the check's go, then the action button every CYCLE frames.
LANDED_AT, WALK_FROM, WALK = 300, 600, 90
WRITE, GO, CYCLE, PRESSES = 700, 1100, 90, 40


def alpha_script(write_gate, gate):
    lines = ["%d when player.landed = true" % LANDED_AT, "%d axis pad.ly 1" % WALK_FROM,
             "%d axis pad.ly 0" % (WALK_FROM + WALK), "%d wait %s" % (WRITE, write_gate)]
    lines += compose_message_lines(WRITE + 10)
    lines.append("%d wait %s" % (GO, gate))
    lines += ["%d tap pad.a" % (GO + 10 + i * CYCLE) for i in range(PRESSES)]
    return "\n".join(lines) + "\n"



def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-message-erase-")
    gate, write_gate = os.path.join(scratch, "go"), os.path.join(scratch, "write")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER",
                "GLOAMWARD_BLOODSTAIN", "GW_INPUT_SCRIPT"):
        base.pop(key, None)
    programs = []
    try:
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]
        # Loopback addresses of their own (the other peer checks take others).
        a = launch_game(game_exe, os.path.join(scratch, "A"), base, port, "A", "0009000000000C72", "Alpha", 174,
                        {"GLOAMWARD_PEER": ""}, script=alpha_script(write_gate, gate))
        programs.append(a)
        a.expect("network system step connected on channel 7 as Alpha", 900)
        # A has walked off before there is a peer to write for: its script waits for the word
        # to write (the hold for the landing, if any, comes first and waits at an earlier frame).
        def waits_from(frame):
            return [l for l in a.seen if "input script waits at frame" in l and int(l.rsplit(" ", 1)[1]) >= frame]

        a.expect("input script waits at frame", 900)
        while not waits_from(WRITE):
            a.expect_next("input script waits at frame", 900)
        if a.session_lines("own written message ("):
            raise SystemExit("A wrote its message before it walked off")
        b = launch_game(game_exe, os.path.join(scratch, "B"), base, port, "B", "0009000000000D72", "Bravo", 175,
                        {"GLOAMWARD_PEER": "connect:Alpha"})
        programs.append(b)
        b.expect("network system step connected on channel 7 as Bravo", 900)
        b.expect("peer link up with Alpha", 600)
        a.expect("peer link up with Bravo", 120)
        open(write_gate, "w").close()
        line = a.expect("own written message (10050, 31005) placed in block", 600)
        block = int(line.rsplit(" ", 1)[1])
        a.expect("own written message shown with its mark", 300)
        # (The message goes out with the interface's first credit, 20 s of play after the
        # link.)
        b.expect("written message from Alpha placed as type", 900)
        # Only now A's presses begin: the erase comes after B has its copy.
        if a.session_lines("own written message erased"):
            raise SystemExit("A's message was erased before its presses began")
        open(gate, "w").close()
        a.expect_next("input script went on at frame", 120)
        line = a.expect("own written message erased: own instances", 900)
        if not line.rstrip().endswith("instances 0"):
            raise SystemExit(f"A's own instance outlived the erase: {line!r}")
        # The item goes at the update after the erase.
        a_report = read_report(a, 2)
        messages = a_report["online"]["messages"]
        if messages["own"] != 0 or messages["own_instances"] != 0 or messages["items"] != 0:
            raise SystemExit(f"A's written messages after the erase: {messages!r}")
        # The erase came through the game's own question, answered "erase".
        b.pump(5)
        b_report = read_report(b, 2)
        messages = b_report["online"]["messages"]
        if (messages["items"] != 1 or messages["placed"] != 1 or messages["delivered_instances"] != 1 or
                messages["own"] != 0):
            raise SystemExit(f"B's written messages after A erased its own: {messages!r}")
        if b_report["online"]["map_uid"] != block:
            raise SystemExit(f"B stood in another block than A wrote in: {b_report['online']['map_uid']} and {block}")
        print("A erased its own message in play (the prompt, the erase question, erase): its request, instance "
              "and item are gone, and B keeps its placed copy")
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
