#!/usr/bin/env python3
"""The online menus of one headless game instance signed in through the broker.

usage: gloamward_online_menus_check.py GLOAMWARD BROKER CASE

Starts the broker on a free port (its statistics and storage under its own data folder)
and one instance ("Alpha"), signed in through the broker, visiting the sample area; menu
states set at given frames and a pad script drive its menus, and its end-of-run report is
checked. (A run whose world or sign-in came too late for its frames is made again with
them moved later.) CASE is one of:

ranking_screen: with GLOAMWARD_RANKING=bounty:900 the instance uploads its bounty score
  with its 864-byte detail record. At frame 900 the ranking screen is asked for (menu state
  47 at 1, the revenge board); the sample's "f12-00" script makes the frame and the list,
  whose rows come from the ranking database in the background. Deciding the first row
  (Alpha) hands it over (7); the script asks for its detail record (1017 0), which the
  ranking database fetches with the row; once it came (8) the status page opens (5) and
  computes the ranked player from the record (name, level, points). Cancel closes the
  status page (6, back at 2), a second cancel the screen (3, then 0).

message_written_online: at frame 900 the sample's sub-menu goods are used from the start
  menu's items, which asks for the sub menu (state 27 at 1); its first row opens the
  composition, where template 10050 with word 31005 is chosen and
  confirmed. Online the composition registers the writing condition, which writes the
  message through the player: the commit flag 169 goes back to 0 and the written-message
  database holds the own message (10050, 2, 31005).
"""
import json
import os
import re
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program, print_last_lines  # noqa: E402

SIGNATURE = "0123456789abcdef"
ASKED = 900
# The world and the sign-in come by the clock, and headless frames outrun the clock on a fast
# machine: a run whose world showed, or whose network step connected, less than READY frames
# before the menus are asked for (or not before its end) is made again with every frame of
# its menus moved later, to LATER frames past where that run was ready (the sign-in's frame
# varies by some hundred frames from run to run on a loaded machine).
READY = 100
LATER = 400
ATTEMPTS = 4


def line_frame(lines, text):
    """The frame of the first line with `text` ("... at frame N ..."), or None."""
    for line in lines:
        if text in line:
            m = re.search(r"at frame (\d+)", line)
            if m:
                return int(m.group(1))
    return None


def run_ready(game_exe, broker_exe, scratch, extra_env, states, taps, frames):
    """run_alpha, moving the states, taps and frame limit later until Alpha's world showed
    and its network step connected READY frames before the first state is set."""
    shift = 0
    # The first frame at which the menus are driven: the first state set or the first tap.
    first = min([f for f, _, _ in states] + [at for _, at in taps])
    for attempt in range(ATTEMPTS):
        where = os.path.join(scratch, "attempt%d" % attempt)
        os.makedirs(where)
        o, lines = run_alpha(game_exe, broker_exe, where, extra_env, [(f + shift, st, v) for f, st, v in states],
                             [(k, at + shift) for k, at in taps], frames + shift)
        shown = line_frame(lines, "gloamward: world shown at frame")
        connected = line_frame(lines, "network system step connected on channel")
        if shown is not None and connected is not None and max(shown, connected) + READY <= first + shift:
            return o, shift
        ready = max(frames + shift if f is None else f for f in (shown, connected))
        print(f"Alpha was ready too late for frame {first + shift} (world shown at frame {shown}, "
              f"connected at frame {connected}): again, with the menus asked for at frame {ready + LATER}")
        shift = ready + LATER - first
    raise SystemExit(f"Alpha was never ready {READY} frames before its menus in {ATTEMPTS} runs")


def run_alpha(game_exe, broker_exe, scratch, extra_env, states, taps, frames):
    """Runs Alpha to its frame limit; answers its report's "online_menus" object and the lines
    Alpha printed."""
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER",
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
            f.write("".join("%d tap pad.%s\n" % (at, key) for key, at in taps))
        report = os.path.join(home, "report.json")
        env = dict(base, GLOAMWARD_LIVE_BROKER=f"127.0.0.1:{port}", GLOAMWARD_TITLE_SIGNATURE=SIGNATURE,
                   GLOAMWARD_LIVE_USER="0009000000000A01,Alpha", GLOAMWARD_LIVE_ADDRESS="2",
                   XDG_DATA_HOME=home, XDG_DOCUMENTS_DIR=home, **extra_env)
        args = [game_exe, "--headless", "--skip-logos", "--answer-dialogs", "--verbose", "--probe", "all", "--map", "m10_00_00_00",
                "--frames", str(frames), "--input-script", script, "--report", report]
        # The ranking screen's only road is the debug menu's boot test: its state comes from here.
        for frame, state, value in states:
            args += ["--menu-state-at", str(frame), str(state), str(value)]
        a = Program("Alpha", args, env)
        programs.append(a)
        a.process.wait(timeout=1200)
        a.pump(1)
        if a.process.returncode != 0:
            raise SystemExit(f"Alpha ended with exit code {a.process.returncode}")
        with open(report) as f:
            return json.load(f)["online_menus"], list(a.seen)
    except SystemExit:
        print_last_lines(programs[1:])
        raise
    finally:
        for p in reversed(programs):
            p.stop(signal.SIGTERM)


def ranking_screen(game_exe, broker_exe, scratch):
    choose, status_back, close, frames = 1100, 1400, 1500, 1600
    o, shift = run_ready(game_exe, broker_exe, scratch, {"GLOAMWARD_RANKING": "bounty:900"}, [(ASKED, 47, 1)],
                         [("a", choose), ("b", status_back), ("b", close)], frames)
    choose, status_back = choose + shift, status_back + shift
    states = o["changes"]["47"]
    if [v for _, v in states] != [1, 2, 7, 8, 5, 6, 2, 3, 0]:
        raise SystemExit(f"the ranking state went {states!r}")
    if not choose <= states[2][0] <= choose + 3 or not status_back <= states[5][0] <= status_back + 3:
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


def message_written_online(game_exe, broker_exe, scratch):
    # The sample's sub-menu goods (2072) used from the start menu's items, its use's press
    # at ASKED (the start menu's 110 frames before); then the taps of the offline
    # composition check, 300 frames later.
    shift = ASKED - 600
    use = [("start", ASKED - 110), ("a", ASKED - 70), ("down", ASKED - 50), ("down", ASKED - 40), ("a", ASKED - 20),
           ("a", ASKED)]
    taps = [("a", 630), ("down", 680), ("a", 700), ("down", 720), ("a", 740), ("down", 760), ("a", 780),
            ("left", 800), ("a", 820)]
    o, _ = run_ready(game_exe, broker_exe, scratch, {}, [], use + [(k, at + shift) for k, at in taps], 1000 + shift)
    scenes = o["changes"]["18"]
    if [v for _, v in scenes] != [1, 2, 3, 4, 5, 6, 0]:
        raise SystemExit(f"the composition scene went {scenes!r}")
    if o["write_request"] != [10050, 2, 31005] or not o["online"]:
        raise SystemExit(f"online {o['online']}, the write request {o['write_request']!r}")
    committed = o["changes"]["169"]
    if [v for _, v in committed] != [1, 0] or committed[1][0] - committed[0][0] > 5:
        raise SystemExit(f"the writing condition did not take the commit: 169 went {committed!r}")
    if o["compositions_opened"] != 1 or o["writers_registered"] != 1 or o["own_messages"] != [[10050, 2, 31005]]:
        raise SystemExit(f"the writer and the own messages: {o!r}")
    print("online the composed message (10050, 2, 31005) was written through the player and is the "
          "player's own message in the written-message database")


def main():
    game_exe, broker_exe, case = sys.argv[1], sys.argv[2], sys.argv[3]
    cases = {"ranking_screen": ranking_screen, "message_written_online": message_written_online}
    if case not in cases:
        raise SystemExit(f"no case {case!r}; cases: {sorted(cases)}")
    scratch = tempfile.mkdtemp(prefix="gw-online-menus-")
    try:
        cases[case](game_exe, broker_exe, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
