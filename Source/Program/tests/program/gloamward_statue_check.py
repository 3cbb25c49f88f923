#!/usr/bin/env python3
"""A statue of one instance stands on another instance's statue object.

usage: gloamward_statue_check.py GLOAMWARD BROKER

Starts the broker on a free port of 127.0.0.1, then instance A ("Alpha") and instance B
("Bravo", GLOAMWARD_PEER=connect:Alpha), both headless in the sample area, each on a
loopback address of its own. A's input script holds (a `when` on its report's
online.peer.up) until A's side of their peer link is up, then goes on: it opens the debug menu, goes to the statue database's own-statue list and decides its
first test entry, which registers an own statue where A's player stands. A's database
publishes it and hands it to B; B's database holds it, the sample's any-map statue object
of type 0 (entity 1007400) shows it, and B's world switches that object on at the statue's
place. A's report shows its own statue; B's shows the statue held from Alpha, not its own,
and the object drawn where A's statue is. Nothing leaves 127.0.0.0/8.

The debug menu's path to the own-statue list is read first from short single runs that
open the menu at the same frame of the script as A does (once the world is in: the root
gains the world's pages only then, so a menu opened earlier walks another path).
"""
import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program, launch_game, print_last_lines, read_report  # noqa: E402
import gloamward_check  # noqa: E402

STATUE_OBJECT = 1007400
# The frame of A's script at which the menu opens: A waits for its peer link just before
# it, so in A's run the world has long been in by then.
OPEN_AT = gloamward_check.STATUE_OPEN_AT
OWN_PAGE = "ROOT / ZarnNet / 石像 DB / 自分の石像一覧"


def statue_page_path():
    """The root index of CHR DBG (where the menu walk starts) and the index path from the
    root to the own-statue list, read from single runs whose menu opens at OPEN_AT."""
    entries, _ = gloamward_check.debug_menu_root(OPEN_AT)
    if "ZarnNet" not in entries:
        raise SystemExit(f"no ZarnNet page at the root: {entries!r}")
    chr_dbg = entries.index("CHR DBG")
    page = [entries.index("ZarnNet")]
    for title in ("石像 DB", "自分の石像一覧"):
        script, last = gloamward_check.debug_menu_script(chr_dbg, page, open_at=OPEN_AT)
        _, r = gloamward_check.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(last + 10)],
                                               script=script)
        lines = r["debug_menu"]["entries"]
        if title not in lines:
            raise SystemExit(f"no {title!r} among {lines!r} (pages seen {r['debug_menu']['pages_seen']!r})")
        page.append(lines.index(title))
    return chr_dbg, page


def decide_test_entry(frame):
    """The press that decides the own-statue list's first test entry ("テスト０"), the cursor
    standing on it at `frame`; answers the script lines and the frame after them. The entry acts
    only on the decide key pressed while the menu's modifier key is held."""
    hold = gloamward_check.MENU_MODIFIER
    return ["%d down pad.%s" % (frame, hold), "%d tap pad.a" % (frame + 1),
            "%d up pad.%s" % (frame + 3, hold)], frame + 8


def alpha_script(chr_dbg, page):
    walk, frame = gloamward_check.debug_menu_script(chr_dbg, page, open_at=OPEN_AT)
    decide, _ = decide_test_entry(frame)
    # A holds its script until its own report shows the peer link up.
    return "%d when online.peer.up >= 1\n" % (OPEN_AT - 5) + walk + "\n".join(decide) + "\n"



def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    gloamward_check.PROGRAM = os.path.abspath(game_exe)
    gloamward_check.SCRATCH = tempfile.mkdtemp(prefix="gw-statue-runs-")
    scratch = tempfile.mkdtemp(prefix="gw-statue-")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER",
                "GLOAMWARD_BLOODSTAIN", "GW_INPUT_SCRIPT"):
        base.pop(key, None)
    programs = []
    try:
        chr_dbg, page = statue_page_path()
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]
        # Loopback addresses of their own (the other peer checks take others).
        a = launch_game(game_exe, os.path.join(scratch, "A"), base, port, "A", "0009000000000E72", "Alpha", 176,
                        {"GLOAMWARD_PEER": ""}, script=alpha_script(chr_dbg, page))
        programs.append(a)
        a.expect("network system step connected on channel 7 as Alpha", 900)
        b = launch_game(game_exe, os.path.join(scratch, "B"), base, port, "B", "0009000000000F72", "Bravo", 177,
                        {"GLOAMWARD_PEER": "connect:Alpha"})
        programs.append(b)
        b.expect("network system step connected on channel 7 as Bravo", 900)
        b.expect("peer link up with Alpha", 600)
        a.expect("peer link up with Bravo", 300)
        if b.session_lines("statue from"):
            raise SystemExit(f"B shows a statue before A made one: {b.session_lines('statue from')!r}")
        a.expect("input script went on at frame", 300)
        a.expect("input script played out at frame", 300)
        # (The statue goes out with the interface's next credit, 20 s of play.)
        line = b.expect("statue from Alpha shown by object", 300)
        if not line.rstrip().endswith(" %d" % STATUE_OBJECT):
            raise SystemExit(f"B showed A's statue elsewhere: {line!r}")
        ra = read_report(a)
        menu = ra["debug_menu"]
        if OWN_PAGE not in menu["pages_seen"]:
            raise SystemExit(f"A's menu walk missed the own-statue list: {menu['pages_seen']!r}")
        own = [s for s in ra["online"]["statues"]["held"] if s["own"]]
        if ra["online"]["statues"]["own"] != 1 or len(own) != 1:
            raise SystemExit(f"A's statues: {ra['online']['statues']!r}")
        rb = read_report(b)
        statues = rb["online"]["statues"]
        held = [s for s in statues["held"] if not s["own"]]
        if statues["own"] != 0 or len(held) != 1 or held[0]["owner"] != "Alpha" or not held[0]["in_use"]:
            raise SystemExit(f"B's statues: {statues!r}")
        if any(abs(x - y) > 0.001 for x, y in zip(held[0]["position"], own[0]["position"])) or \
                abs(held[0]["angle"] - own[0]["angle"]) > 0.001 or held[0]["type"] != own[0]["type"]:
            raise SystemExit(f"B holds {held[0]!r}, not A's statue {own[0]!r}")
        placed = [o for o in statues["placed"] if o["entity"] == STATUE_OBJECT]
        if (len(placed) != 1 or not placed[0]["drawn"] or
                any(abs(x - y) > 0.001 for x, y in zip(placed[0]["position"], held[0]["position"]))):
            raise SystemExit(f"B's statue object is not on at A's statue {held[0]!r}: {statues['placed']!r}")
        print("A's statue reached B and stands on B's statue object")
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
