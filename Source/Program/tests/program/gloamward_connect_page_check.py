#!/usr/bin/env python3
"""A peer link's slot on the connect database's page, in the debug menu over the game.

usage: gloamward_connect_page_check.py GLOAMWARD BROKER

Starts the broker on a free port of 127.0.0.1, then instance A ("Alpha") and instance B
("Bravo", GLOAMWARD_PEER=connect:Alpha), both headless in the sample area, each on a
loopback address of its own. Once A's side of their peer link is up (a `when` on A's report's
online.peer.up), A's input script goes on: it
opens the debug menu and goes to the first peer slot of the connect page ("ZarnNet" /
"接続 DB"). The slot is titled with Bravo's node label (its name, map and place, as B's
node records tell A), and lists Bravo's node (place, character values, channel quality),
then A's own node and the time to A's next node record. Nothing leaves 127.0.0.0/8.

The menu's path to the connect page is read first from short single runs that open the
menu at the same frame of the script as A does.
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

OPEN_AT = gloamward_check.STATUE_OPEN_AT
PAGE = "接続 DB"
# The page's first peer slot follows the totals and the node interval.
FIRST_SLOT = 2


def connect_page_path():
    """The root index of CHR DBG and the index path from the root to the connect page."""
    entries, _ = gloamward_check.debug_menu_root(OPEN_AT)
    if "ZarnNet" not in entries:
        raise SystemExit(f"no ZarnNet page at the root: {entries!r}")
    chr_dbg = entries.index("CHR DBG")
    page = [entries.index("ZarnNet")]
    script, last = gloamward_check.debug_menu_script(chr_dbg, page, open_at=OPEN_AT)
    _, r = gloamward_check.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(last + 10)],
                                           script=script)
    lines = r["debug_menu"]["entries"]
    if PAGE not in lines:
        raise SystemExit(f"no {PAGE!r} among {lines!r}")
    return chr_dbg, page + [lines.index(PAGE), FIRST_SLOT]


def alpha_script(chr_dbg, page):
    walk, _ = gloamward_check.debug_menu_script(chr_dbg, page, open_at=OPEN_AT)
    # A holds its script until its own report shows the peer link up.
    return "%d when online.peer.up >= 1\n" % (OPEN_AT - 5) + walk



def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    gloamward_check.PROGRAM = os.path.abspath(game_exe)
    gloamward_check.SCRATCH = tempfile.mkdtemp(prefix="gw-connect-page-runs-")
    scratch = tempfile.mkdtemp(prefix="gw-connect-page-")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER",
                "GLOAMWARD_BLOODSTAIN", "GW_INPUT_SCRIPT"):
        base.pop(key, None)
    programs = []
    try:
        chr_dbg, page = connect_page_path()
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]
        # Loopback addresses of their own (the other peer checks take others).
        a = launch_game(game_exe, os.path.join(scratch, "A"), base, port, "A", "0009000000000E73", "Alpha", 192,
                        {"GLOAMWARD_PEER": ""}, script=alpha_script(chr_dbg, page))
        programs.append(a)
        a.expect("network system step connected on channel 7 as Alpha", 900)
        b = launch_game(game_exe, os.path.join(scratch, "B"), base, port, "B", "0009000000000F73", "Bravo", 193,
                        {"GLOAMWARD_PEER": "connect:Alpha"})
        programs.append(b)
        b.expect("network system step connected on channel 7 as Bravo", 900)
        b.expect("peer link up with Alpha", 600)
        a.expect("peer link up with Bravo", 300)
        a.expect("input script went on at frame", 300)
        a.expect("input script played out at frame", 300)
        # B's node record goes out at once and then every 5 s: let one more come.
        a.pump(6)
        ra = read_report(a)
        menu = ra["debug_menu"]
        shown = menu["page"].split(" / ")
        if shown[:3] != ["ROOT", "ZarnNet", PAGE] or len(shown) != 4:
            raise SystemExit(f"A's menu is not on a slot of the connect page: {menu['page']!r} ({menu['pages_seen']!r})")
        # The slot's title: Bravo's label, its map the sample block's area.
        title = shown[3]
        if not re.fullmatch(r"Bravo@m10_00_00_00\(-?\d+,-?\d+,-?\d+\)\(-?\d+\)", title):
            raise SystemExit(f"the slot is not titled with Bravo's node: {title!r}")
        lines = menu["entries"]
        if len(lines) != 7:
            raise SystemExit(f"the slot's lines: {lines!r}")
        place = r"m10_00_00_00 \(-?\d+\.\d\d, -?\d+\.\d\d, -?\d+\.\d\d\)\(-?\d+\)"
        if not re.fullmatch(place, lines[0]) or not re.fullmatch(place, lines[3]):
            raise SystemExit(f"the nodes' places: {lines!r}")
        if not lines[1].startswith("キャラタイプ:") or not lines[4].startswith("キャラタイプ:"):
            raise SystemExit(f"the nodes' character values: {lines!r}")
        if not lines[2].startswith("QoS総合：SRTT:") or not lines[5].startswith("QoS総合：SRTT:"):
            raise SystemExit(f"the nodes' channel quality: {lines!r}")
        if not re.fullmatch(r"《\d+\.\d{3}\[sec\]》<位置情報送信要求残り時間", lines[6]):
            raise SystemExit(f"the time to the next node record: {lines!r}")
        # The place in the title is the place of Bravo's line, in whole units.
        numbers = [float(x) for x in re.findall(r"-?\d+\.\d\d", lines[0])]
        whole = [int(x) for x in re.findall(r"-?\d+", title.split("@", 1)[1].split(")", 1)[0].split("(", 1)[1])]
        if len(whole) != 3 or len(numbers) != 3 or any(abs(w - x) > 1.01 for w, x in zip(whole, numbers)):
            raise SystemExit(f"the title's place {whole!r} is not the line's {numbers!r}")
        print("A's connect page shows Bravo's peer link: %s" % title)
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
