#!/usr/bin/env python3
"""Two players on loopback: a written message, a summon sign touched in play, a summon.

usage: gloamward_two_players_check.py GLOAMWARD BROKER

Starts the broker on a free port of 127.0.0.1, then instance A ("Alpha") and instance B
("Bravo", GLOAMWARD_PEER=connect:Alpha), both headless in the sample area, each on a
loopback address of its own. Once their peer link is up, the check lets A's input script go
on: A's player writes a message where it stands through the game's screens
(compose_message_lines), which B's delivered-message manager places in B's block; once that
use from the inventory is over (A's menu use back at 0 after the composition's) and A's
summon-sign database has a peer, A's player uses the sample's sign item from the inventory
(sign_item_lines): its special effect asks for the sign menu of a white summon sign, which
goes down where A stands and reaches B's sign manager.

B's player is driven by its input script only, which holds until B's report shows A's
sign (a `when` on summon_signs.shown): it steps away from the start (out of the talking
character's reach, whose prompt would otherwise come first) and then
keeps pressing the action button (the pad's RB), then Left and Return. Standing within reach
of A's sign, the sign's event condition offers its prompt; the press opens the sign display
("f05-00"), which shows A's name; Left moves the cursor to "yes" and Return decides: the
condition starts the summon, B hosts a session and sends the summon data, and A joins B's
session as a white phantom. Both report the same session with two members. A's process is
then killed: B's summon ends, its room times out and B is back in single play within the
time-out, which B's end-of-run report shows with the message it placed and the sign display's
texts. Nothing leaves 127.0.0.0/8.
"""
import json
import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import (compose_message_lines, launch_peer_pair, peer_base, print_last_lines,  # noqa: E402
                                     sign_item_lines, start_broker)
from gloamward_summon_check import session_states, wait_for_line, wait_for_state  # noqa: E402

# B's input waits at its first frame until its own report shows A's sign (a `when` on
# summon_signs.shown): the world, the peer link and the sign come by the clock, and headless
# frames outrun the clock on a fast machine. Then a short step away from the talker (the
# stick held for 16 frames moves the player some 0.75 m: out of the talker's reach of
# 2.5 m, whose offer would rank before the sign's, and well inside the sign's reach of
# 1.2 m), then, every CYCLE frames until LAST, the action button, the cursor to
# "yes" and the decide, far enough apart for the sign display to have opened before the
# cursor moves. The presses end: once the sign's condition has rested its 16 s, another
# "yes" after A has gone would summon again. (Frames after the wait count from the frame it
# let go.)
STEP_BACK_FROM, STEP_BACK_FRAMES = 10, 16
FIRST_PRESS, CYCLE, LAST = 110, 90, 110 + 25 * 90


def bravo_script(last=LAST):
    """B's input; `last` ends the presses sooner (the frame after the wait)."""
    lines = ["1 when summon_signs.shown >= 1", "%d axis pad.ly 1" % STEP_BACK_FROM,
             "%d axis pad.ly 0" % (STEP_BACK_FROM + STEP_BACK_FRAMES)]
    for at in range(FIRST_PRESS, last, CYCLE):
        lines += ["%d tap pad.a" % at, "%d tap Left" % (at + 40), "%d tap Return" % (at + 60)]
    return "\n".join(lines) + "\n"


def alpha_script(gate):
    """A's input: held until the check makes the file `gate`, the message written through
    the composition, then, once that use from the inventory is over (the player's menu use
    back at 0 after the composition's) and the summon-sign database has a peer, the sign
    item used from the inventory. (Frames after a wait or a condition count from the frame
    it let go.)"""
    compose = compose_message_lines(10)
    done = int(compose[-1].split()[0]) + 1
    lines = ["1 wait %s" % gate] + compose + ["%d when player_actions.menu_use_state = 0" % done,
                                              "%d when summon_signs.peers > 0" % (done + 1)]
    return "\n".join(lines + sign_item_lines(done + 60)) + "\n"


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-two-players-")
    write_gate = os.path.join(scratch, "write")
    base = peer_base()
    programs = []
    started = time.time()
    try:
        port = start_broker(broker_exe, base, programs)
        # Loopback addresses of their own (the other peer checks take .2/.3 and .221/.222).
        a, b = launch_peer_pair((game_exe, game_exe), scratch, base, port, programs,
                                {"xuid": "0009000000000A72", "address": 172, "script": alpha_script(write_gate)},
                                {"xuid": "0009000000000B72", "address": 173, "script": bravo_script()})
        a.expect("peer link up with Bravo", 120)
        a.expect("world shown at frame", 120)
        open(write_gate, "w").close()
        # A's written message reaches B and lies in B's block.
        line = a.expect("own written message (10050, 31005) placed in block", 600)
        block = int(line.rsplit(" ", 1)[1])
        b.expect("written message from Alpha placed as type", 150)
        # A's sign item asks for the sign menu; the white sign goes down where A stands and
        # B's sign manager shows it.
        a.expect("summon sign menu asked for", 300)
        a.expect("summon sign put down in block", 60)
        b.expect("summon signs shown: 1 from Alpha", 240)
        b.expect("input script went on at frame", 120)
        # B's own press at the sign: no stand-in touches it. The summon the sign display's
        # "yes" starts hosts a session and sends the summon data to A.
        b.expect("summon host request for block", 240)
        b.expect("pending summons: 1", 30)
        b.expect("summon data sent: 1", 120)
        line = a.expect("summon answered: joining the host's session", 120)
        if "refused" in line:
            raise SystemExit(f"A's join was refused: {line!r}")
        # The same session on both: B hosts (state 3), A is its client (6), two members each,
        # both in multiplay with the other's player data; A is B's white phantom.
        wait_for_line(a, r"session state 6 phase 4 members 2 summaries 1 multiplay 1 slot0 31 .* chr 1$", 240)
        wait_for_line(b, r"session state 3 phase 4 members 2 summaries 1 multiplay 1 slot0 31 ", 240)
        a_states, b_states = session_states(a), session_states(b)
        if (6, 2, 1) not in a_states or (3, 2, 1) not in b_states:
            raise SystemExit(f"the two sessions: A {a_states[-5:]!r}, B {b_states[-5:]!r}")
        # B's presses are over before A goes, so that nothing touches A's sign again.
        b.expect("input script played out at frame", 1500)
        a.process.kill()
        a.process.wait(timeout=30)
        killed = time.time()
        # Alone again: B's summon ends with its notice, the room times out once no summon is
        # pending, and no session state is left.
        b.expect("summon notice 140050 for Alpha", 180)
        b.expect("pending summons: 0", 30)
        b.expect("session hook OnRoomTimeOut", 90)
        wait_for_state(b, lambda s: s[0] == 0 and s[1] == 0 and s[2] == 0, 120)
        alone_after = time.time() - killed
        b.pump(2)
        b.stop()
        with open(b.report) as f:
            report = json.load(f)
        online, signs, session, menus = report["online"], report["summon_signs"], report["session"], report["online_menus"]
        messages = online["messages"]
        if messages["placed"] != 1 or messages["own"] != 0 or online["map_uid"] != block:
            raise SystemExit(f"B's written messages: {messages!r} in block {online['map_uid']} (A wrote in {block})")
        # The touch was the player's (no stand-in touches a sign): the sign display opened once
        # for A's sign, showed A's name and the player's question, and closed with "yes".
        if signs["requested"] != 1 or signs["pending"] != 0 or signs["most_members"] != 2:
            raise SystemExit(f"B's summon signs: {signs!r}")
        if menus["signs_touched"] < 1:
            raise SystemExit(f"B's sign display was never handed a sign: {menus!r}")
        shown = menus["shown"]
        if [n for n in shown.get("SosDisp.text_param_name", []) if n] != ["Alpha"]:
            raise SystemExit(f"the sign display showed the name {shown.get('SosDisp.text_param_name')!r}")
        if shown.get("SosDisp.text_question") != ["Summon this phantom?"]:
            raise SystemExit(f"the sign display asked {shown.get('SosDisp.text_question')!r}")
        # The sign carries no grade counts: every share shows 0.0%.
        if shown.get("SosDisp.text_param_s") != ["0.0%"]:
            raise SystemExit(f"the sign display's first share {shown.get('SosDisp.text_param_s')!r}")
        display = [v for _, v in menus["changes"]["32"]]
        answers = [v for _, v in menus["changes"]["153"]]
        # (The condition's open request, 1, becomes the opening, 4, within its frame.)
        if 3 not in display or display[-1] != 0 or answers[-1:] != [0]:
            raise SystemExit(f"the sign display went {menus['changes']['32']!r}, answers {menus['changes']['153']!r}")
        if session["multiplay"] or session["members"] != 0 or session["state"] != 0:
            raise SystemExit(f"B is not back in single play: {session!r}")
        print(f"A's message lay in B's block, B opened A's sign in play and said yes, A joined B's session "
              f"(two members on both), and B was alone again {alone_after:.0f} s after A vanished "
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
