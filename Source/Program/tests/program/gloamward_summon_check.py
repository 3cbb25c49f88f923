#!/usr/bin/env python3
"""A white summon sign brings one player into another's world through a session.

usage: gloamward_summon_check.py GLOAMWARD BROKER

Starts the broker on a free port, then instance A ("Alpha") and instance B ("Bravo",
GLOAMWARD_PEER=connect:Alpha), both visiting the sample area on loopback addresses of
their own; both pass the title's network check online. Once A's summon-sign database has
a peer (a `when` on summon_signs.peers), A's player uses the sample's sign item from the
start menu's items (sign_item_lines): its special effect asks for the sign menu of a white
sign, whose event condition puts the sign down; the event manager's own-sign marker stands and the own-sign
condition offers its prompt at it. A's summon-sign database republishes the sign and hands
a copy to B, whose sign manager shows it. Standing at it, B sees its owner's figure (the
preview ghost, which the sign's event condition shows). B's input script goes on once B's
report shows the sign (bravo_script of the two-player check): B's player steps back, presses the action
button at the sign's prompt and says "yes" in the sign display; the summon that starts
hosts a session for B's block and sends the summon request with B's session description; A's database takes it and A's sign manager joins B's session from
that description: A plays in B's world as a white phantom and both report multiplay with
each other's player data. A's process is then killed: B's summon ends with its notice, B's
room times out once no summon is pending and B is back in single play, which B's
end-of-run report shows (with the two members it had).

Both instances run on the fixed step with frames of at least 50 ms (GW_HEADLESS_FRAME_MS):
their game time then runs at most two thirds as fast as the wall clock, which the
session's creation through the broker and every answer from the other instance go by.
Unpaced, an instance on an idle core counts the room's and the pending summon's game
timers down many times faster than the other, loaded one can answer, and the room ends
before the summon; paced below the frame rate, an instance the load slows to some frames
a second less than the other still answers in time.
"""
import json
import os
import re
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import launch_peer_pair, peer_base, print_last_lines, sign_item_lines  # noqa: E402
from gloamward_session_check import start_broker  # noqa: E402


# The least frame length of both instances (see above).
PACED = {"GW_HEADLESS_FRAME_MS": "50"}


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


def wait_for_line(program, pattern, seconds):
    import time
    deadline = time.time() + seconds
    while True:
        for line in program.seen:
            if re.search(pattern, line):
                return line
        if time.time() >= deadline:
            raise SystemExit(f"{program.name} never printed /{pattern}/: {session_states(program)[-10:]!r}")
        program.pump(1)


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-summon-")
    base = peer_base()
    programs = []
    try:
        port = start_broker(broker_exe, base, programs)

        # B's presses at A's sign are the two-player check's (which takes its session helpers
        # from this file: imported here, once this file is loaded), five of them: A's sign
        # stays in B's world here until A is killed, and presses past the sign's rest of 16 s
        # after the first touch would touch it again.
        from gloamward_two_players_check import CYCLE, FIRST_PRESS, bravo_script  # noqa: E402
        # Loopback addresses of their own: the other peer checks bind 127.0.0.2 and .3.
        a, b = launch_peer_pair(
            (game_exe, game_exe), scratch, base, port, programs,
            {"xuid": "0009000000000A01", "address": 221, "wishes": PACED,
             "script": "\n".join(["1 when summon_signs.peers > 0"] + sign_item_lines(10)) + "\n"},
            {"xuid": "0009000000000B02", "address": 222, "wishes": PACED,
             "script": bravo_script(FIRST_PRESS + 5 * CYCLE)})
        # A uses its sign item, which asks for the sign menu; the event side's menu condition
        # puts the sign down, the event manager's own-sign marker stands and the own-sign
        # condition offers its prompt where A stands.
        a.expect("summon sign menu asked for", 300)
        a.expect("summon sign put down in block", 60)
        a.expect("own summon sign prompt 50000400 offered", 60)
        # One copy per five seconds of send credit; the republishing keeps it alive.
        b.expect("summon sign candidates: 1", 180)
        line = b.expect("summon sign candidates: 1", 1)
        if "accepted" not in line or "online flag 1" not in line:
            raise SystemExit(f"B's sign manager refuses A's sign: {line!r}")
        b.expect("summon signs shown: 1 from Alpha", 60)
        # Standing at the sign, B sees its owner's figure (the preview ghost) before the touch.
        b.expect("summon sign preview asked for: Alpha", 30)
        b.expect("summon sign preview ghost made", 30)
        b.expect("summon sign preview shown", 60)
        host = b.expect("summon host request for block", 240)
        b.expect("pending summons: 1", 30)
        # B hosts; the summon data goes to A once the session stands.
        b.expect("summon data sent: 1", 120)
        # A's own sign follows B's summon data: A joins B's session from its description,
        # as a white phantom (character type 1) in B's world, and both play together.
        line = a.expect("summon answered: joining the host's session", 120)
        if "refused" in line:
            raise SystemExit(f"A's join was refused: {line!r}")
        # A's arrival in B's world is the block B hosts for (where A's sign lay).
        hosted = re.search(r"summon host request for block (-?\d+)", host).group(1)
        arrival = a.expect("summon answered: arrival in block", 30)
        if not arrival.rstrip().endswith(" " + hosted):
            raise SystemExit(f"A arrives in another block than B hosts for ({hosted}): {arrival!r}")
        wait_for_state(a, lambda s: s[0] == 6 and s[1] == 2 and s[2] == 1, 180)
        a.expect("session hook OnJoinMutiplay", 30)
        # Each has the other's player data (slot 0 ready) and A is the white phantom (chr 1).
        wait_for_line(a, r"session state 6 phase 4 members 2 summaries 1 multiplay 1 slot0 31 .* chr 1$", 120)
        wait_for_state(b, lambda s: s[0] == 3 and s[1] == 2 and s[2] == 1, 120)
        wait_for_line(b, r"session state 3 phase 4 members 2 summaries 1 multiplay 1 slot0 31 ", 120)
        a.process.kill()
        a.process.wait(timeout=30)
        # A is gone: B's summon ends (with its notice), and B, alone in its room, leaves the
        # session once no summon is pending: no member, no multiplay.
        # (The room's time-out counts 10 s of B's game time: on a loaded machine, many more
        # seconds of the wall clock.)
        b.expect("summon notice 140050 for Alpha", 180)
        b.expect("pending summons: 0", 60)
        b.expect("session hook OnRoomTimeOut", 300)
        # The leave completes: no session state left (not only no member).
        wait_for_state(b, lambda s: s[0] == 0 and s[1] == 0 and s[2] == 0, 120)
        b.pump(2)
        b.stop()
        with open(b.report) as f:
            report = json.load(f)
        signs, session = report["summon_signs"], report["session"]
        if signs["requested"] != 1 or signs["pending"] != 0 or signs["most_members"] != 2:
            raise SystemExit(f"B's summon signs: {signs!r}")
        if not signs["preview_asked"] or not signs["preview_made"] or signs["preview_fade"] <= 0:
            raise SystemExit(f"B's sign preview: {signs!r}")
        if session["multiplay"] or session["members"] != 0 or session["state"] != 0:
            raise SystemExit(f"B is not back in single play: {session!r}")
        print("A's white sign reached B, B's touch summoned A into B's session, both played, and B was alone again when A vanished")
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
