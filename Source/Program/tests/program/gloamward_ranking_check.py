#!/usr/bin/env python3
"""Two headless game instances share one bounty board kept by the broker.

usage: gloamward_ranking_check.py GLOAMWARD BROKER

Starts the broker on a free port (its statistics and storage under its own data folder),
then instance A ("Alpha", GLOAMWARD_RANKING=bounty:900) and instance B ("Bravo",
GLOAMWARD_RANKING=bounty:500), both signed in through the broker with ranking on. Each
uploads its bounty score with its 864-byte detail record to the bounty write view
("A_WD_RANKING_VID_BOUNTY"), then reads ranks 1 to 10 again and again. A reads until it
sees both rows ranked by rating (Alpha 900 first, Bravo 500 second). A's process is then
killed while its next read is asked; B's next read still answers both rows from the
broker's store, which B's end-of-run report shows.
"""
import json
import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program, print_last_lines  # noqa: E402

SIGNATURE = "0123456789abcdef"


def rows_of(line):
    """The rows of a "ranking rows: N: RANK NAME RATING, ..." line as (rank, name, rating)."""
    body = line.split("ranking rows: ", 1)[1]
    count, rest = body.split(":", 1)
    rows = []
    for piece in rest.split(","):
        words = piece.split()
        if len(words) == 3:
            rows.append((int(words[0]), words[1], int(words[2])))
    if len(rows) != int(count):
        raise SystemExit(f"a rows line that does not add up: {line!r}")
    return rows


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-ranking-")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER",
                "GLOAMWARD_BLOODSTAIN", "GLOAMWARD_RANKING", "GLOAMWARD_TITLE_SIGNATURE"):
        base.pop(key, None)
    programs = []
    want = [(1, "Alpha", 900), (2, "Bravo", 500)]
    try:
        store = os.path.join(scratch, "broker")
        os.makedirs(store)
        broker = Program("broker", [broker_exe, "0"], dict(base, XDG_DATA_HOME=store))
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]

        def game(name, points, xuid, address):
            home = os.path.join(scratch, name)
            os.makedirs(home)
            env = dict(base, GLOAMWARD_LIVE_BROKER=f"127.0.0.1:{port}", GLOAMWARD_RANKING=f"bounty:{points}",
                       GLOAMWARD_TITLE_SIGNATURE=SIGNATURE, GLOAMWARD_LIVE_USER=f"{xuid},{name}",
                       GLOAMWARD_LIVE_ADDRESS=str(address), XDG_DATA_HOME=home, XDG_DOCUMENTS_DIR=home)
            report = os.path.join(home, "report.json")
            p = Program(name, [game_exe, "--headless", "--skip-logos", "--answer-dialogs", "--verbose", "--probe", "all", "--map", "m10_00_00_00",
                               "--frames", "100000000", "--report", report], env)
            p.report = report
            programs.append(p)
            return p

        a = game("Alpha", 900, "0009000000000A01", 2)
        b = game("Bravo", 500, "0009000000000B02", 3)
        for p in (a, b):
            p.expect("ranking upload queued: bounty", 300)
        for p in (a, b):
            line = p.expect("ranking writes answered: 2, failed 0", 120)
        # A reads until both scores are on the board, in the order of their ratings: each
        # of its reads is a new rows line (A may read before B's score has landed).
        deadline = time.time() + 180
        while True:
            rows = rows_of(a.expect_next("ranking rows: ", max(1, deadline - time.time())))
            if len(rows) == 2 or time.time() > deadline:
                break
        if rows != want:
            raise SystemExit(f"A's board is not the two scores by rating: {rows!r}")
        # A goes away while its next read is asked; the board stays with the broker. B's
        # lines from before are set aside, and the read after the next one asked counts,
        # which B surely asks after A has gone.
        a.expect_next("ranking read asked: ", 60)
        a.process.kill()
        a.process.wait(timeout=30)
        b.drain()
        b.expect_next("ranking read asked: ", 60)
        asked = b.expect_next("ranking read asked: ", 60)
        rows = rows_of(b.expect_next("ranking rows: ", 120))
        if rows != want:
            raise SystemExit(f"B's read after A left ({asked!r}) is not the shared board: {rows!r}")
        b.pump(1)
        b.stop()
        with open(b.report) as f:
            ranking = json.load(f)["online"]["ranking"]
        got = [(r["rank"], r["name"], r["rating"]) for r in ranking["rows"]]
        if not ranking["uploaded"] or ranking["writes_failed"] != 0 or got != want:
            raise SystemExit(f"B's report of the board: {ranking!r}")
        views = os.listdir(os.path.join(store, "Gloamward", "Live", "stats"))
        if "view-00000001.gwst" not in views:
            raise SystemExit(f"the broker kept no bounty board file: {views!r}")
        print("A and B wrote their bounty scores to one board; both read it ranked by rating, "
              "and B still read it from the broker's store after A was killed")
    except SystemExit:
        print_last_lines(programs[1:])
        raise
    finally:
        for p in reversed(programs):
            p.stop(signal.SIGTERM)
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
