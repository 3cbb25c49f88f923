#!/usr/bin/env python3
"""A resonance cast of one instance is placed in another instance's world.

usage: gloamward_resonance_check.py GLOAMWARD BROKER

Starts the broker on a free port of 127.0.0.1, then instance A ("Alpha") and instance B
("Bravo", GLOAMWARD_PEER=connect:Alpha), both headless in the sample area, each on a
loopback address of its own. A's input script holds (a `when` on its report's
online.peer.up) until A's side of their peer link is up, then goes on: A's player turns (a short sideways push of the stick, so that its facing angle is not
0), then the script opens the debug menu, goes to the player's page, steps its use-magic
line to the sample's resonance spell and decides it. The cast becomes an item of A's
resonance database (A's player id, where it was cast, the facing angle, the block), which A
tells with where its player stands and faces then; A places nothing for its own cast. After the item's cooldown A's database offers it to B;
B's database holds it and places a resonance instance at the cast's place, which is
within 10 units of B's player, so B's resonance count and level rise, and B's resonance
attachment hands level 1 to the menus. Nothing leaves 127.0.0.0/8.

The debug menu's path to the player's page and the use-magic line are read first from
short single runs that open the menu at the same frame of the script as A does (once the
world is in: the root gains the world's pages only then).
"""
import os
import re
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program, launch_game, print_last_lines, read_report  # noqa: E402
import gloamward_check  # noqa: E402

# The sample's spells in the Magic table's order: 3010, 3011, then the resonance spell.
FIRST_SPELL = 3010
RESONANCE_SPELL = 3012
RESONANCE_STEPS = 2
# A waits for its peer link at GATE_AT; the stick turns its player from TURN_AT for
# TURN_FRAMES; the menu opens at OPEN_AT, once the player stands again.
GATE_AT = 395
TURN_AT = 400
TURN_FRAMES = 12
OPEN_AT = 440
TURN = "%d axis pad.lx 1\n%d axis pad.lx 0\n" % (TURN_AT, TURN_AT + TURN_FRAMES)


def use_magic_walk():
    """The script (without the gate) that turns the player, walks the menu to the player's
    page, steps its use-magic line to the resonance spell and decides it; read from single
    runs whose menu opens at OPEN_AT."""
    entries, player_path = gloamward_check.debug_menu_root(OPEN_AT)
    chr_dbg = entries.index("CHR DBG")
    walk, last = gloamward_check.debug_menu_script(chr_dbg, player_path, open_at=OPEN_AT)
    # Fixed step: the page this run ends on is read for the line the presses of the peers'
    # run step to, three frames a press from OPEN_AT, the same moments on the fixed step only.
    _, r = gloamward_check.run_with_report([gloamward_check.FIXED_STEP, "--headless", "--map", "m10_00_00_00",
                                            "--frames", str(last + 10)], script=TURN + walk)
    lines = r["debug_menu"]["entries"]
    use = [i for i, e in enumerate(lines) if e.startswith("UseMagic [ ID %d ]" % FIRST_SPELL)]
    if not use:
        raise SystemExit(f"the player's page has no use-magic line on spell {FIRST_SPELL}: {lines!r} "
                         f"(page {r['debug_menu']['page']!r})")
    frame = last
    steps = []
    for _ in range(use[0]):
        steps.append("%d tap pad.down" % frame)
        frame += 3
    for _ in range(RESONANCE_STEPS):
        steps.append("%d tap pad.right" % frame)
        frame += 3
    steps.append("%d tap pad.a" % frame)
    return TURN + walk + "\n".join(steps) + "\n", use[0]



# The items and instances last so many seconds of game time, while the peers meet and
# trade on the wall clock: each instance's headless frames last at least a step, so that
# its game time runs no faster than the clock (as a player's game does), however fast the
# program is.
PACED = {"GW_HEADLESS_FRAME_MS": "33"}


def near(a, b, tolerance=0.001):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    gloamward_check.PROGRAM = os.path.abspath(game_exe)
    gloamward_check.SCRATCH = tempfile.mkdtemp(prefix="gw-resonance-runs-")
    scratch = tempfile.mkdtemp(prefix="gw-resonance-")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER",
                "GLOAMWARD_BLOODSTAIN", "GLOAMWARD_VAGRANTS", "GW_INPUT_SCRIPT"):
        base.pop(key, None)
    programs = []
    try:
        script, use_line = use_magic_walk()
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]
        # Loopback addresses of their own (the other peer checks take others).
        a = launch_game(game_exe, os.path.join(scratch, "A"), base, port, "A", "0009000000001272", "Alpha", 180,
                        dict(PACED, GLOAMWARD_PEER=""), script="%d when online.peer.up >= 1\n" % GATE_AT + script)
        programs.append(a)
        a.expect("network system step connected on channel 7 as Alpha", 900)
        b = launch_game(game_exe, os.path.join(scratch, "B"), base, port, "B", "0009000000001372", "Bravo", 181,
                        dict(PACED, GLOAMWARD_PEER="connect:Alpha"))
        programs.append(b)
        b.expect("network system step connected on channel 7 as Bravo", 900)
        b.expect("peer link up with Alpha", 600)
        a.expect("peer link up with Bravo", 300)
        if b.session_lines("resonance cast from"):
            raise SystemExit(f"B placed a resonance cast before A cast one: {b.session_lines('resonance cast from')!r}")
        a.expect("input script went on at frame", 300)
        a.expect("input script played out at frame", 300)
        # Where A's player stood and faced as A's database came to hold the cast: by the
        # end of the run it may have been killed (the sample enemy attacks it while the
        # cooldown runs).
        held = a.expect("own resonance cast held at", 60)
        numbers = [float(v) for v in re.findall(r"-?\d+\.\d+", held.split(" held at ", 1)[1])]
        if len(numbers) != 8:
            raise SystemExit(f"A's own cast line has no player: {held!r}")
        stood, facing = numbers[4:7], numbers[7]
        # (The item goes out once its 30 s cooldown has run, with the interface's credit.)
        line = b.expect("resonance cast from Alpha placed at", 300)
        placed_at = [float(v) for v in re.findall(r"-?\d+\.\d+", line.rsplit(" at ", 1)[1])]
        # The level follows in B's next update; the resonance attachment reads it every 3 s
        # of play. B's report is read while the instance (30 s of play) still stands.
        b.expect("resonance level 1 of count 1", 60)
        b.expect("resonance on the menus 1", 60)
        # B stops within a fraction of a second, so that its instance (30 s of play) still
        # stands when the report is written.
        rb = read_report(b, 0.2)
        ra = read_report(a)
        menu = ra["debug_menu"]
        if not menu["page"].startswith("ROOT / WORLD CHR MAN / ") or \
                menu["entries"][use_line] != "UseMagic [ ID %d ](Push Enter)" % RESONANCE_SPELL:
            raise SystemExit(f"A's menu did not end on the resonance spell's use-magic line: {menu['page']!r} "
                             f"{menu['entries'][use_line:use_line + 1]!r}")
        # A: its own cast is held (its id, where the player stood, its facing angle and
        # block), offered to B but not placed in A's world.
        mine = ra["online"]["resonance"]
        if len(mine["items"]) != 1 or not mine["items"][0]["own"] or mine["items"][0]["caster"] != "Alpha":
            raise SystemExit(f"A's resonance items: {mine!r}")
        cast = mine["items"][0]
        if not near(cast["position"], stood, 0.01) or not near(numbers[0:3], cast["position"], 0.001):
            raise SystemExit(f"A's cast {cast!r} is not where its player stood {held!r}")
        if abs(facing) < 0.5 or abs(cast["angle"] - facing) > 0.001:
            raise SystemExit(f"A's cast angle {cast['angle']!r} is not its player's facing {held!r}")
        if cast["block"] == -1 or cast["block"] != ra["online"]["map_uid"]:
            raise SystemExit(f"A's cast block {cast['block']!r}, A's current block {ra['online']['map_uid']!r}")
        if not mine["instance_manager"] or mine["instances"] or mine["count"] != 0 or mine["level"] != 0:
            raise SystemExit(f"A placed its own cast: {mine!r}")
        if a.session_lines("resonance cast from"):
            raise SystemExit(f"A told of a placed cast: {a.session_lines('resonance cast from')!r}")
        # B: the item from Alpha as cast, one instance at its place, in range of B's player.
        theirs = rb["online"]["resonance"]
        got = [i for i in theirs["items"] if not i["own"]]
        if len(theirs["items"]) != 1 or len(got) != 1 or got[0]["caster"] != "Alpha":
            raise SystemExit(f"B's resonance items: {theirs!r}")
        held = got[0]
        if not near(held["position"], cast["position"]) or abs(held["angle"] - cast["angle"]) > 1e-6 or \
                held["block"] != cast["block"] or held["vow"] != cast["vow"]:
            raise SystemExit(f"B holds {held!r}, not A's cast {cast!r}")
        if not near(placed_at, cast["position"], 0.001):
            raise SystemExit(f"B told of a cast at {placed_at!r}, A cast at {cast['position']!r}")
        if len(theirs["instances"]) != 1:
            raise SystemExit(f"B's resonance instances: {theirs['instances']!r}")
        ins = theirs["instances"][0]
        if not near(ins["position"], cast["position"]) or ins["block"] != cast["block"] or \
                abs(ins["angle"] - cast["angle"]) > 1e-6 or not ins["effect"] or not 0 < ins["lifetime"] < 30:
            raise SystemExit(f"B's instance {ins!r} is not A's cast {cast!r}")
        if theirs["count"] != 1 or theirs["level"] != 1 or theirs["menu_level"] != 1 or \
                theirs["most_instances"] != 1 or theirs["highest_level"] != 1 or theirs["highest_menu_level"] != 1:
            raise SystemExit(f"B's resonance count and level: {theirs!r}")
        if mine["most_instances"] != 0 or mine["highest_level"] != 0 or mine["highest_menu_level"] != 0 or \
                a.session_lines("resonance level"):
            raise SystemExit(f"A's resonance rose with its own cast: {mine!r} {a.session_lines('resonance level')!r}")
        print("A's resonance cast (at %s, angle %.3f, block %#x) reached B and stands in B's world, "
              "raising B's resonance to %d" % (cast["position"], cast["angle"], cast["block"], theirs["level"]))
    except SystemExit:
        print_last_lines(programs[1:], 30)
        raise
    finally:
        for p in reversed(programs):
            p.stop(signal.SIGTERM)
        shutil.rmtree(scratch, ignore_errors=True)
        shutil.rmtree(gloamward_check.SCRATCH, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
