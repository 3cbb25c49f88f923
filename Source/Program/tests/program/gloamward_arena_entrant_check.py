#!/usr/bin/env python3
"""An arena entrant of one instance appears in another instance's arena.

usage: gloamward_arena_entrant_check.py GLOAMWARD BROKER

Starts the broker on a free port of 127.0.0.1, then instance A ("Alpha") and instance B
("Bravo", GLOAMWARD_PEER=connect:Alpha), both headless in the sample's arena block
m12_01_00_00 (map id 0x0C010000), each on a loopback address of its own. Once A's side of
their peer link is up (a `when` on A's report's online.peer.up), A's input script goes on: A's player walks into the arena's
entrants' ring, whose event gives it the arena entrant's special effect; 5 s later its
entrant attachment posts the player's place to A's arena-entrant database. A's database
offers it to B, whose node reports the arena map; B holds it and places an entrant
instance (effect 111) where A's player stood. B never walks into the ring and posts
nothing; A places no instance for its own entry. Nothing leaves 127.0.0.0/8.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program, launch_game, print_last_lines  # noqa: E402

ARENA = "m12_01_00_00"
ARENA_MAP = 0x0C010000
# A's script waits for its side of the peer link (a `when` on its report), then walks forward through the ring (3 m ahead of the
# start) and stops about 5 m ahead.
GATE_AT = 295
WALK = "300 axis pad.ly 0.97\n400 axis pad.ly 0\n"
PLACE = re.compile(r"\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\)")


def read_reports(programs):
    """Ends the programs together (a received entrant is held for what is left of its 30 s)
    and answers their end-of-run reports."""
    for p in programs:
        p.process.send_signal(signal.SIGTERM)
    reports = []
    for p in programs:
        # (A second signal would end the program at once, without its report.)
        try:
            p.process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            raise SystemExit(f"{p.name} did not end within 120 s of its stop")
        p.pump(1)
        with open(p.report) as f:
            reports.append(json.load(f))
    return reports


def place(line):
    found = PLACE.search(line)
    if not found:
        raise SystemExit(f"no place in {line!r}")
    return tuple(float(v) for v in found.groups())


# The held items and the instance last 30 s of game time, while the peers meet and trade
# on the wall clock: each instance's headless frames last at least a step, so that its
# game time runs no faster than the clock (as a player's game does), however fast the
# program is.
PACED = {"GW_HEADLESS_FRAME_MS": "33"}


def near(a, b, tolerance=0.01):
    return len(a) == len(b) and all(abs(x - y) <= tolerance for x, y in zip(a, b))


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-arena-")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER",
                "GLOAMWARD_BLOODSTAIN", "GLOAMWARD_VAGRANTS", "GW_INPUT_SCRIPT"):
        base.pop(key, None)
    programs = []
    try:
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]
        # Loopback users and addresses of their own (the other peer checks take others).
        a = launch_game(game_exe, os.path.join(scratch, "A"), base, port, "A", "0009000000001472", "Alpha", 182,
                        dict(PACED, GLOAMWARD_PEER=""), script="%d when online.peer.up >= 1\n%s" % (GATE_AT, WALK), map_name=ARENA)
        programs.append(a)
        a.expect("network system step connected on channel 7 as Alpha", 900)
        b = launch_game(game_exe, os.path.join(scratch, "B"), base, port, "B", "0009000000001572", "Bravo", 183,
                        dict(PACED, GLOAMWARD_PEER="connect:Alpha"), map_name=ARENA)
        programs.append(b)
        b.expect("network system step connected on channel 7 as Bravo", 900)
        b.expect("peer link up with Alpha", 600)
        a.expect("peer link up with Bravo", 300)
        posted = a.expect("arena entrant posted at", 300)
        # Standing at the start nobody is an entrant yet: A's entrant comes after its script
        # went on (and B's from A after A's).
        went = [i for i, l in enumerate(a.seen) if "input script went on at frame" in l]
        early = [l for l in a.seen[:went[0] if went else len(a.seen)] if "arena entrant" in l]
        if not went or early:
            raise SystemExit(f"an arena entrant before A walked into the ring: {early or a.seen[-10:]!r}")
        if f"for map 0x{ARENA_MAP:08X}, held" not in posted:
            raise SystemExit(f"A's entrant was not held for the arena: {posted!r}")
        at = place(posted)
        # (It goes out once its 5 s cool-down is over, with the interface's next credit.)
        line = b.expect("arena entrant from Alpha placed at", 300)
        if not near(place(line), at):
            raise SystemExit(f"B placed A's entrant elsewhere: {line!r}, A posted {posted!r}")
        # B's instance and both held items last 30 s of game time, after which A's next
        # offer is held and placed anew; the instances' frames last at least a step
        # (PACED), so the rest is read within a few game seconds of the placement however
        # fast the program runs.
        a.pump(0.5)
        b.pump(0.2)
        if a.session_lines("arena entrant from"):
            raise SystemExit(f"A placed an entrant instance: {a.session_lines('arena entrant from')!r}")
        if b.session_lines("arena entrant posted"):
            raise SystemExit(f"B posted an entrant of its own: {b.session_lines('arena entrant posted')!r}")
        if len(b.session_lines("arena entrant from")) != 1:
            raise SystemExit(f"B placed A's entrant more than once: {b.session_lines('arena entrant from')!r}")
        ra, rb = read_reports([a, b])
        ea = ra["online"]["arena_entrants"]
        if ra["map"]["name"] != ARENA or [(e["owner"], e["own"], e["map"]) for e in ea["held"]] != \
                [("Alpha", True, ARENA_MAP)] or not near(tuple(ea["held"][0]["position"]), at):
            raise SystemExit(f"A's arena entrants in {ra['map']!r}: {ea!r}")
        if not ea["instance_manager"] or ea["placed"]:
            raise SystemExit(f"A placed entrant instances: {ea!r}")
        eb = rb["online"]["arena_entrants"]
        if [(e["owner"], e["own"], e["map"]) for e in eb["held"]] != [("Alpha", False, ARENA_MAP)] or \
                not near(tuple(eb["held"][0]["position"]), at):
            raise SystemExit(f"B's arena entrants: {eb!r}")
        # (The world forgets its instances with its blocks as the run ends: the report lists
        # those placed in the run.)
        placed = eb["placed"]
        if len(placed) != 1 or placed[0]["owner"] != "Alpha" or placed[0]["map"] != ARENA_MAP or \
                not near(tuple(placed[0]["position"]), at) or \
                abs(placed[0]["angle"] - ea["held"][0]["angle"]) > 0.001 or not placed[0]["effect_started"]:
            raise SystemExit(f"B's entrant instance is not at A's entry {ea['held'][0]!r}: {placed!r}")
        print("A's arena entry reached B and stands in B's arena; A placed none for its own")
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
