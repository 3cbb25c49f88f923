#!/usr/bin/env python3
"""The online databases' pages and the party page in the debug menu over the game.

usage: gloamward_online_pages_check.py GLOAMWARD

The program runs headless in the sample area with the debug menu opened over the game (L3
held with Start) once the world is in. The online manager's page "ZarnNet" lists the
pages of the connect, node, summon-sign, bloodstain, event-interference and invitation
databases in the table's order; one walk decides into each of them and back, and into the
node page's own-record and lobby-bomb pages, so that every one is shown; the runs that
stop on a page read its lines (its settings with their values, its counters). The root
holds the party record's page "Party Member Info" with its counts and one line per member
record, the local player's among them.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check  # noqa: E402
from gloamward_check import check, debug_menu_root, debug_menu_script, run_with_report  # noqa: E402

ONLINE = "ZarnNet"
# The new pages under the online manager's, in the databases' table order.
PAGES = ["接続 DB", "ノード DB", "SOS DB", "血痕 DB", "イベント干渉 DB", "ニトの招待状 DB"]
# The first lines of each page (and of the node page's two sub-pages) as the menu lists them.
LEADING = {
    "接続 DB": [None, "【5.000[sec]】位置情報送信要求間隔"],
    "ノード DB": ["自分の配信用データ", "ロビーボム"],
    "ノード DB / 自分の配信用データ": ["【30.000[sec]】<自分の配信寿命", "【12】<自分の配信チケット数",
                                      "【45.000[sec]】<自分の配信更新間隔時間"],
    "ノード DB / ロビーボム": ["【10.000[sec]】<爆発基本時間", "【20.000[sec]】<爆発ノード時間",
                               "【0.010】<爆発ノード時間減少率", "【2.000[sec]】<投げるの禁止基本時間"],
    "SOS DB": ["【10.000[sec]】<自分のサイン配信更新間隔時間", "【30.000[sec]】<自分のサイン配信寿命",
               "【12】<自分のサイン配信チケット数"],
    "血痕 DB": ["MyBloodStainRequest"],
    "イベント干渉 DB": ["【0】<デバッグ送信(□+○)", "【0】<デバッグ受信(□+○)"],
    "ニトの招待状 DB": ["【60.0】<初期寿命[sec]", "【120.0】<配信間隔[sec]"],
}
PARTY = "Party Member Info"
FRAMES_AFTER = 10


def tap_lines(frame, moves):
    """Script lines for moves (button, frames to wait) from frame on; the next free frame."""
    lines = []
    for button, wait in moves:
        lines.append("%d tap pad.%s" % (frame, button))
        frame += wait
    return lines, frame


def cursor_moves(at, index):
    if index >= at:
        return [("down", 3)] * (index - at)
    return [("up", 3)] * (at - index)


def run_on(entries, path):
    """A run whose menu walks the index path from the root and stays on its last page."""
    script, last = debug_menu_script(entries.index("CHR DBG"), path)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(last + FRAMES_AFTER)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    return p, r["debug_menu"]


def expect_leading(lines, wanted, what, p):
    check(len(lines) >= len(wanted), "%s has %d lines: %s" % (what, len(lines), lines), p)
    for i, want in enumerate(wanted):
        if want is not None:
            check(lines[i] == want, "%s line %d is %r, not %r: %s" % (what, i, lines[i], want, lines), p)


def case_online_pages():
    entries, _ = debug_menu_root()
    check(ONLINE in entries and PARTY in entries, "the root lacks %r or %r: %s" % (ONLINE, PARTY, entries))
    online_at = entries.index(ONLINE)

    # The online manager's page: the new pages in the table's order.
    p, menu = run_on(entries, [online_at])
    check(menu["page"] == "ROOT / " + ONLINE, "not on the online page: %r (%s)" % (menu["page"], menu["pages_seen"]), p)
    online = menu["entries"]
    missing = [t for t in PAGES if t not in online]
    check(not missing, "the online page lacks %s: %s" % (missing, online), p)
    at = [online.index(t) for t in PAGES]
    check(at == sorted(at), "the pages are not in the table's order: %s" % online, p)

    # One walk into every page and back out, then into the node page's two sub-pages.
    script, frame = debug_menu_script(entries.index("CHR DBG"), [online_at])
    lines = script.rstrip("\n").split("\n")
    cursor = 0
    for index in at:
        more, frame = tap_lines(frame, cursor_moves(cursor, index) + [("a", 6), ("b", 6)])
        lines += more
        cursor = index
    node = online.index("ノード DB")
    more, frame = tap_lines(frame, cursor_moves(cursor, node) + [("a", 6), ("a", 6), ("b", 6), ("down", 3), ("a", 6)])
    lines += more
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frame + FRAMES_AFTER)],
                           script="\n".join(lines) + "\n")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    seen = r["debug_menu"]["pages_seen"]
    wanted = ["ROOT / %s / %s" % (ONLINE, t) for t in PAGES]
    wanted += ["ROOT / %s / ノード DB / 自分の配信用データ" % ONLINE, "ROOT / %s / ノード DB / ロビーボム" % ONLINE]
    missing = [w for w in wanted if w not in seen]
    check(not missing, "the walk did not show %s: %s" % (missing, seen), p)
    check(r["debug_menu"]["page"] == wanted[-1], "the walk ends on %r" % r["debug_menu"]["page"], p)
    expect_leading(r["debug_menu"]["entries"], LEADING["ノード DB / ロビーボム"], "the lobby bomb's page", p)
    bomb = r["debug_menu"]["entries"]
    check(any(e.startswith("《") and e.endswith("》<ロビーボムカウントアップ時間") for e in bomb) and
          any(e.startswith("《") and e.endswith("》<爆発時間") for e in bomb), "the bomb's two times: %s" % bomb, p)

    # Each page's own lines, read where a run stops on it.
    for title in PAGES:
        p, menu = run_on(entries, [online_at, online.index(title)])
        check(menu["page"] == "ROOT / %s / %s" % (ONLINE, title), "not on %r: %r" % (title, menu["page"]), p)
        expect_leading(menu["entries"], LEADING[title], title, p)
        if title == "接続 DB":
            check(menu["entries"][0].startswith(":S") and "/R" in menu["entries"][0],
                  "the connect page's totals: %s" % menu["entries"], p)
        if title == "ノード DB":
            p, sub = run_on(entries, [online_at, online.index(title), 0])
            expect_leading(sub["entries"], LEADING["ノード DB / 自分の配信用データ"], "the own record's page", p)
            check(any(e.startswith("接続マップ:") for e in sub["entries"]), "no connected maps: %s" % sub["entries"], p)

    # The event-interference page's receive test, decided with the menu's modifier key held,
    # takes its id as a peer's; decided alone it does nothing.
    meddle = [online_at, online.index("イベント干渉 DB"), 1]
    for held, taken in ((None, 0), (gloamward_check.MENU_MODIFIER, 1)):
        script, last = debug_menu_script(entries.index("CHR DBG"), meddle, hold_last=held)
        p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(last + FRAMES_AFTER)],
                               script=script)
        check(p.returncode == 0, "exit code %d" % p.returncode, p)
        menu = r["debug_menu"]
        check(menu["page"] == "ROOT / %s / イベント干渉 DB" % ONLINE and menu["cursor"] == 1,
              "not on the receive test: %r at %s" % (menu["page"], menu["cursor"]), p)
        got = r["online"]["event_meddle"]
        check(got["taken"] == taken and got["sent"] == 0, "the receive test with %s held: %s" % (held, got), p)

    # The party page at the root: the counts, the local player's record among four.
    p, menu = run_on(entries, [entries.index(PARTY)])
    check(menu["page"] == "ROOT / " + PARTY, "not on the party page: %r" % menu["page"], p)
    party = menu["entries"]
    check(len(party) == 11, "the party page's lines: %s" % party, p)
    check(party[0].startswith("ホワイトゴーストの数 [") and party[4].startswith("接続してるメンバーの数 ["),
          "the party's counts: %s" % party, p)
    check(party[3] == "キャラ作成済みのメンバーの数 [1]", "the local player is not counted: %s" % party, p)
    check(party[5].startswith("memberInfo type:[Local] state:[") and party[6:9] == ["unknown"] * 3,
          "the member records: %s" % party, p)
    check(party[9] == "NPC メンバーの数 [0]" and party[10] == "NPC侵入:［侵入可能］EntityId[-1] NFD[-1] ",
          "the NPC lines: %s" % party, p)


def main():
    if len(sys.argv) != 2:
        print("usage: gloamward_online_pages_check.py <gloamward>")
        return 2
    gloamward_check.PROGRAM = os.path.abspath(sys.argv[1])
    gloamward_check.SCRATCH = tempfile.mkdtemp(prefix="gloamward-pages-")
    try:
        case_online_pages()
    except gloamward_check.Failure as e:
        print("FAILED online_pages: %s" % e)
        return 1
    finally:
        shutil.rmtree(gloamward_check.SCRATCH, ignore_errors=True)
    print("passed online_pages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
