#!/usr/bin/env python3
"""The ranking screen of a headless game instance pages the bounty board the broker keeps.

usage: gloamward_ranking_menu_check.py GLOAMWARD BROKER

Starts the broker on a free port (its statistics and storage under its own data folder)
and one instance ("Alpha", GLOAMWARD_RANKING=bounty:900), signed in through the broker:
it uploads its bounty score with its 864-byte detail record. At frame 900 the ranking
screen is asked for (menu state 47 at 1, the revenge board); the sample's "f12-00" script
makes the frame and the list, whose rows come from the ranking database in the
background. Deciding the first row (Alpha) hands it over (7); the script asks for its
detail record (1017 0), which the ranking database fetches with the row; once it came (8)
the status page opens (5) and shows the ranked player computed from the record (name,
level, points). Cancel closes the status page (6, back at 2), a second cancel the screen
(3, then 0). The end-of-run report shows the states, the rows' tags and the detail.
"""
import json
import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program  # noqa: E402

SIGNATURE = "0123456789abcdef"
ASKED, CHOOSE, STATUS_BACK, CLOSE, FRAMES = 900, 1100, 1400, 1500, 1600


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-ranking-menu-")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER", "GLOAMWARD_MESSAGE",
                "GLOAMWARD_BLOODSTAIN", "GLOAMWARD_RANKING", "GLOAMWARD_TITLE_SIGNATURE"):
        base.pop(key, None)
    programs = []
    try:
        store = os.path.join(scratch, "broker")
        os.makedirs(store)
        broker = Program("broker", [broker_exe, "0"], dict(base, XDG_DATA_HOME=store))
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]
        home = os.path.join(scratch, "Alpha")
        os.makedirs(home)
        script = os.path.join(home, "script.txt")
        with open(script, "w") as f:
            f.write("%d tap pad.a\n%d tap pad.b\n%d tap pad.b\n" % (CHOOSE, STATUS_BACK, CLOSE))
        report = os.path.join(home, "report.json")
        env = dict(base, GLOAMWARD_LIVE_BROKER=f"127.0.0.1:{port}", GLOAMWARD_RANKING="bounty:900",
                   GLOAMWARD_TITLE_SIGNATURE=SIGNATURE, GLOAMWARD_LIVE_USER="0009000000000A01,Alpha",
                   GLOAMWARD_LIVE_ADDRESS="2", XDG_DATA_HOME=home, XDG_DOCUMENTS_DIR=home)
        a = Program("Alpha", [game_exe, "--headless", "--skip-logos", "--answer-dialogs", "--map", "m10_00_00_00",
                              "--frames", str(FRAMES), "--menu-state-at", str(ASKED), "47", "1",
                              "--input-script", script, "--report", report], env)
        programs.append(a)
        a.expect("ranking writes answered: ", 600)
        a.process.wait(timeout=1200)
        a.pump(1)
        if a.process.returncode != 0:
            raise SystemExit(f"Alpha ended with exit code {a.process.returncode}")
        with open(report) as f:
            o = json.load(f)["online_menus"]
        states = o["changes"]["47"]
        values = [v for _, v in states]
        if values != [1, 2, 7, 8, 5, 6, 2, 3, 0]:
            raise SystemExit(f"the ranking state went {states!r}")
        chosen = states[2][0]
        if not CHOOSE <= chosen <= CHOOSE + 3 or not STATUS_BACK <= states[5][0] <= STATUS_BACK + 3:
            raise SystemExit(f"the choice or the status page's cancel came at other frames: {states!r}")
        if not any(t.endswith("|Alpha|Revenge|") for t in o["ranking_tags"]):
            raise SystemExit(f"the first row never showed Alpha: {o['ranking_tags']!r}")
        # The detail record as the upload made it: the online name, the soul level of the
        # uploader's player source and the bounty points.
        detail = (o["ranking_details_loaded"], o["ranking_detail_name"], o["ranking_detail_level"],
                  o["ranking_detail_points"])
        if detail != (1, "Alpha", 1, 900):
            raise SystemExit(f"the status page's detail (loaded, name, level, points): {detail!r}")
        print("the ranking screen showed Alpha's bounty row from the broker's board; choosing it loaded its "
              "detail record, the status page showed Alpha's values and both cancels closed the pages")
    except SystemExit:
        for p in programs[1:]:
            p.pump(1)
            print(f"--- {p.name}'s last lines:\n" + "\n".join(p.seen[-25:]))
        raise
    finally:
        for p in reversed(programs):
            p.stop(signal.SIGTERM)
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
