#!/usr/bin/env python3
"""The world's items, doors, questions and signs in play: the real gloamward on the sample
block (m10_00_00_00), driven by scripted input and checked through its end-of-run report
(its "world_items", "object_actions" and game data), the question and the sign also read
back by Tesseract from a window on an X server of its own.

    gloamward_world_check.py <gloamward> <case>

The sample enemy's item lot is one sample key (goods 2090); the block's locked door
(o1001_locked at (8.5, 0, 2), its actions' flag 11000161) asks for it; the action button in
the question's region (1 m about (-6, 0, 4.9)) asks "Ring the old bell?", whose yes sets
flag 11000541; in the sign's region (1 m about (-8.1, 0, 5)) it opens the tutorial's sign
message in the sign display.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as g  # noqa: E402

SAMPLE = ["--headless", "--map", "m10_00_00_00"]
ENEMY = "c2230_0000"
KEY = 2090
GOODS = 0x40000000
CORPSE_LIST = 3
LOCKED_DOOR = "o1001_locked"
DOOR_FLAG = 11000161
QUESTION_FLAG = 11000541
QUESTION_TEXT = 18060
LOCKED_TEXT = 18050
# The start-up's notices are answered by the harness, the world's dialogs by the presses.
ANSWER_UNTIL = ["--answer-dialogs-until", "560"]

# Around the wall to the enemy and the blows that fell it (as the souls check), then the
# first press after the kill: it shows the sample region's talk lines (the region was
# crossed on the way), which hold the action button until they have run (about 300 frames).
KILL = "600 axis pad.lx -0.4\n600 axis pad.ly 1\n790 axis pad.lx 0\n790 axis pad.ly 0\n" + g.blows(800, 7) + \
    "1100 tap pad.a\n"
PICK_UP = "1460 tap pad.a\n"
# From where the enemy fell: the camera turned to look along +x, a walk ahead to x 8, the
# camera turned to look along +z, a walk ahead to z 0.9 (before the locked door's -z
# face); then the action button.
TO_THE_DOOR = """\
1520 axis pad.rx 1
1521 when camera.world_rows.8 >= 0.97 within 600
1522 axis pad.rx 0
1530 axis pad.ly 1
1531 when player.position.0 >= 8.0 within 400
1532 axis pad.ly 0
1540 axis pad.rx 1
1541 when camera.world_rows.10 >= 0.97 within 600
1542 axis pad.rx 0
1550 axis pad.ly 1
1551 when player.position.2 >= 0.9 within 400
1552 axis pad.ly 0
1570 tap pad.a
"""
DOOR_FRAMES = 2100
# From the start, ahead and to the right (the camera's): along z 4.9 to the question's
# region (x -5.8), or on to the sign's (x -7.9).
TO_THE_QUESTION = """\
600 axis pad.lx 0.56
600 axis pad.ly 0.83
601 when player.position.0 <= -5.8 within 300
602 axis pad.lx 0
602 axis pad.ly 0
"""
TO_THE_SIGN = TO_THE_QUESTION.replace("-5.8 within 300", "-7.9 within 400")


def world_items(r, p):
    w = r.get("world_items")
    g.check(w is not None, "no world_items in the report", p)
    return w


def flag_frame(w, flag):
    return dict((f, frame) for f, frame in w["flags_on"])[flag]


def carried(r, item):
    return [e for e in r["game_data"]["player"]["inventory"] if e["item_id"] == item and e["category"] == GOODS]


def door_records(r):
    return [x for x in r["object_actions"]["records"] if x["block"] == 0 and x["flag"] == DOOR_FLAG]


def dialogs_of(w, body):
    """The frames the general dialog stood requested with that body: (frame, type, answer)."""
    return [(f, t, a) for f, t, m, a in w["dialogs"] if m == body]


def check_drop(r, p):
    """The killed enemy's lot: one corpse item of the key, owned by a character, lying
    where the enemy fell (its position at the end) from the frame its lot was given.
    Returns the item."""
    w = world_items(r, p)
    enemy = [c for c in r["character_actions"] if c["character"] == ENEMY]
    g.check(enemy and enemy[0]["lot_frame"] > 0, "the enemy was not killed: %s" % enemy, p)
    lot = enemy[0]["lot_frame"]
    corpses = [i for i in w["items"] if i["kind"] == CORPSE_LIST]
    g.check(len(corpses) == 1 and corpses[0]["lines"] == [[GOODS | KEY, 1]] and corpses[0]["owner"] != -1,
            "the enemy's lot did not lie as one key: %s" % w["items"], p)
    item = corpses[0]
    g.check(item["first_frame"] == lot, "the key lay from %d, the lot was given at %d" % (item["first_frame"], lot), p)
    fell = [c["position"] for c in r["world"]["characters"] if c["name"] == ENEMY]
    g.check(fell and math.dist(fell[0], item["position"]) < 0.05,
            "the key lies at %s, the enemy fell at %s" % (item["position"], fell), p)
    return item


def case_enemy_drop_opens_the_locked_door():
    # The enemy, killed by the player's blows, drops its lot where it fell: the key. The
    # press beside it (after the region's talk lines) takes it: the item is gone from the
    # world and the inventory holds one key. At the locked door the action button then
    # runs its opening (the door's first records end, its flag comes on).
    p, r = g.run_with_report(SAMPLE + ["--frames", str(DOOR_FRAMES)] + ANSWER_UNTIL,
                             script=KILL + PICK_UP + TO_THE_DOOR, dialogs=True, timeout=1200)
    g.check(p.returncode == 0 and "still not true" not in p.stdout, "exit code %d" % p.returncode, p)
    item = check_drop(r, p)
    g.check(1460 <= item["last_frame"] <= 1466, "the key was not taken by the press at 1460: %s" % item, p)
    keys = carried(r, KEY)
    g.check(len(keys) == 1 and keys[0]["count"] == 1, "the key is not carried: %s" % keys, p)
    w = world_items(r, p)
    opened = flag_frame(w, DOOR_FLAG)
    g.check(opened > item["last_frame"], "the door's flag: %s (the key taken at %d)" % (w["flags_on"], item["last_frame"]), p)
    records = door_records(r)
    g.check(len(records) == 4 and [x["state"] for x in records[:2]] == ["End", "End"] and records[0]["flag_on"],
            "the locked door's records: %s" % records, p)
    g.check(not dialogs_of(w, LOCKED_TEXT), "the door said it is locked: %s" % w["dialogs"], p)
    door = [o for o in r["objects"] if o["name"] == LOCKED_DOOR]
    g.check(len(door) == 1 and door[0]["position"] == [8.5, 0, 2], "the locked door: %s" % door, p)


def case_locked_door_stays_shut_without_its_key():
    # The same way without the press at the key: it still lies where the enemy fell, the
    # inventory holds none, and the action button at the door asks the door's action,
    # which refuses: the general dialog of type 7 says "The door is locked." and the door
    # keeps its opening offered, its flag off.
    p, r = g.run_with_report(SAMPLE + ["--frames", str(DOOR_FRAMES)] + ANSWER_UNTIL,
                             script=KILL + TO_THE_DOOR, dialogs=True, timeout=1200)
    g.check(p.returncode == 0 and "still not true" not in p.stdout, "exit code %d" % p.returncode, p)
    item = check_drop(r, p)
    g.check(item["last_frame"] == -1 and not carried(r, KEY), "the key was taken: %s" % item, p)
    w = world_items(r, p)
    refused = dialogs_of(w, LOCKED_TEXT)
    g.check(refused and refused[0][1] == 7, "the locked door's refusal did not show: %s" % w["dialogs"], p)
    g.check(flag_frame(w, DOOR_FLAG) == -1, "the locked door opened: %s" % w["flags_on"], p)
    records = door_records(r)
    g.check(len(records) == 4 and [x["state"] for x in records] == ["Ob", "Ob", "End", "End"],
            "the locked door's records: %s" % records, p)
    g.check(not [c for c in r["object_actions"]["changes"] if c[2] in [x["index"] for x in records]],
            "the locked door's actions ran: %s" % r["object_actions"]["changes"], p)


def question_run(answer_taps, frames):
    return g.run_with_report(SAMPLE + ["--frames", str(frames)] + ANSWER_UNTIL,
                             script=TO_THE_QUESTION + "640 tap pad.a\n" + answer_taps, dialogs=True)


def case_event_question_answer_changes_the_world():
    # The action button in the question's region asks the event's yes/no question: the
    # general dialog of type 8 (the script's kind 2) over text 18060 with its answer reset.
    # Deciding on its first button ("Yes") answers 1: the handler sets the question's flag
    # the next frame. Moving to "No" and deciding answers 2: the flag stays off, and the
    # question is asked again at the next press.
    p, r = question_run("700 tap pad.a\n", 860)
    g.check(p.returncode == 0, "exit code %d" % p.returncode, p)
    w = world_items(r, p)
    asked = dialogs_of(w, QUESTION_TEXT)
    g.check(asked and asked[0][1] == 8 and asked[0][2] == -1, "the question was not asked: %s" % w["dialogs"], p)
    answered = [f for f, t, a in asked if a == 1]
    g.check(answered and answered[0] > asked[0][0], "the question was not answered yes: %s" % asked, p)
    g.check(flag_frame(w, QUESTION_FLAG) == answered[0] + 1, "the yes did not set the flag: %s (answered at %d)"
            % (w["flags_on"], answered[0]), p)
    p, r = question_run("700 tap pad.right\n720 tap pad.a\n800 tap pad.a\n", 900)
    g.check(p.returncode == 0, "exit code %d" % p.returncode, p)
    w = world_items(r, p)
    asked = dialogs_of(w, QUESTION_TEXT)
    no = [f for f, t, a in asked if a == 2]
    g.check(no, "the question was not answered no: %s" % asked, p)
    g.check(flag_frame(w, QUESTION_FLAG) == -1, "the no set the flag: %s" % w["flags_on"], p)
    again = [f for f, t, a in asked if f > no[0] and t == 8 and a == -1]
    g.check(again, "the question was not asked again after the no: %s" % asked, p)


def case_tutorial_sign_opens_the_sign_display():
    # The action button in the sign's region opens the tutorial's sign message: the sign
    # display is asked for (menu state 32 at 1), opens (4) and stands shown (3) with the
    # question mode of layout 2; no general dialog is asked for.
    p, r = g.run_with_report(SAMPLE + ["--frames", "860"] + ANSWER_UNTIL, script=TO_THE_SIGN + "640 tap pad.a\n",
                             dialogs=True)
    g.check(p.returncode == 0, "exit code %d" % p.returncode, p)
    w = world_items(r, p)
    states = [s for _, s in w["sign_states"]]
    g.check(states[:2] == [4, 3] or states[:3] == [1, 4, 3], "the sign display's states: %s" % w["sign_states"], p)
    g.check(r["menu"]["states"].get("212") == 2, "the sign's question mode: %s" % r["menu"]["states"], p)
    g.check(not [d for d in w["dialogs"] if d[0] > 560 and d[1] not in (0, 21)],
            "a general dialog was asked for: %s" % w["dialogs"], p)


def case_question_and_sign_read_in_a_window():
    # The question and the sign as a player reads them, in a window on an X server of its
    # own: a headless run tells the frames at which each stands (the dialog asked for, the
    # sign display shown), the window run pictures those frames, and Tesseract reads the
    # question's text and buttons, and the sign's name and message.
    import gloamward_text_check as t
    import gloamward_window_read_check as wr
    script = TO_THE_QUESTION + "640 tap pad.a\n700 tap pad.a\n" + \
        "760 axis pad.lx 0.56\n760 axis pad.ly 0.83\n761 when player.position.0 <= -7.9 within 400\n" + \
        "762 axis pad.lx 0\n762 axis pad.ly 0\n800 tap pad.a\n"
    frames = 1100
    p, r = wr.headless(frames, script, ["--map", "m10_00_00_00"] + ANSWER_UNTIL, logos=False)
    g.check(p.returncode == 0, "exit code %d" % p.returncode, p)
    w = world_items(r, p)
    asked = [f for f, t_, a in dialogs_of(w, QUESTION_TEXT) if t_ == 8 and a == -1]
    shown = [f for f, s in w["sign_states"] if s == 3]
    g.check(asked and shown, "the question %s or the sign %s did not stand" % (w["dialogs"], w["sign_states"]), p)
    shots = [("question", asked[0] + 20), ("sign", shown[0] + 20)]
    win, wr_report, kept, pictures = wr.play_in_a_window("question_and_sign_read_in_a_window", script,
                                                         ["--map", "m10_00_00_00"] + ANSWER_UNTIL, shots,
                                                         frames, logos=False)
    g.check(win.returncode == 0, "the window run: exit code %d" % win.returncode, win)
    ww = world_items(wr_report, win)
    g.check(ww["dialogs"] == w["dialogs"] and ww["sign_states"] == w["sign_states"],
            "the window run went otherwise: %s %s" % (ww["dialogs"], ww["sign_states"]), win)
    t.check_read(pictures["question"], (340, 250, 940, 400), ["Ring the old bell?"], "the question")
    # A yes/no question's buttons (style 1): the dialog's captions 1 and 2.
    t.check_read(pictures["question"], (410, 405, 630, 445), ["Yes"], "the question's first button")
    t.check_read(pictures["question"], (650, 405, 870, 445), ["No"], "the question's second button")
    t.check_read(pictures["sign"], (400, 190, 900, 230), ["Wandering Warden"], "the sign's name")
    t.check_read(pictures["sign"], (400, 430, 900, 470), ["Signs call help from other worlds."], "the sign's message")


def case_window_runs_side_by_side_end_cleanly():
    # Three window runs at once, each on an X server of its own and drawn with OpenGL
    # (Mesa's software renderer): the player walks toward the question's place and presses
    # the action button, and the run ends at its frame limit. Every run ends as a run alone
    # does: exit code 0 after its shutdown line, never by a signal, with nothing said of a
    # fault at its end. (Beside each other the runs' ends fall on a loaded machine, where a
    # thread still at work while the process ends shows.) The input waits for nothing: where
    # the player ends up is not asked.
    import concurrent.futures
    import subprocess
    copies, frames = 3, 700
    script = "600 axis pad.lx 0.56\n600 axis pad.ly 0.83\n660 axis pad.lx 0\n660 axis pad.ly 0\n670 tap pad.a\n"
    clock = "--wall-clock" if os.environ.get("GW_CHECK_WALL_CLOCK") == "1" else "--fixed-step"

    def one(k):
        folder = os.path.join(g.SCRATCH, "side-by-side-%d" % k)
        os.makedirs(os.path.join(folder, "x"))
        with open(os.path.join(folder, "script.txt"), "w") as f:
            f.write(script)
        server, display = g.start_xvfb(os.path.join(folder, "x"))
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", GW_D3D9_RENDERER="gl",
                   XDG_DOCUMENTS_DIR=os.path.join(folder, "documents"),
                   XDG_DATA_HOME=os.path.join(folder, "local-data"))
        env.setdefault("LP_NUM_THREADS", "2")
        command = [g.PROGRAM, "--skip-logos", clock, "--map", "m10_00_00_00"] + ANSWER_UNTIL + [
            "--frames", str(frames), "--input-script", os.path.join(folder, "script.txt")]
        try:
            return subprocess.run(command, capture_output=True, text=True, timeout=1200, cwd=folder, env=env)
        finally:
            server.terminate()
            server.wait()

    with concurrent.futures.ThreadPoolExecutor(copies) as pool:
        runs = list(pool.map(one, range(copies)))
    for k, w in enumerate(runs):
        log = w.stdout + w.stderr
        if "drawing in memory only" in log:
            raise g.Skipped("no OpenGL context on the X server's window")
        g.check(w.returncode == 0, "window run %d of %d beside each other: exit code %d" % (k + 1, copies, w.returncode), w)
        g.check("gloamward: %d frames run; shut down" % frames in w.stdout,
                "window run %d: no shutdown line" % (k + 1), w)
        g.check("ERROR: AddressSanitizer" not in log and "runtime error:" not in log,
                "window run %d: a fault at its end" % (k + 1), w)


def case_block_scene_draws_the_groups_of_the_part_underfoot():
    # Once the player stands in the sample block, the field hands the display groups of the
    # collision part under it (h0000B0, which names no other block) to the renderer, whose
    # block scene then passes those groups only: the same groups the block's parts take as
    # their display mask, and not every group (the renderer's mask before any is given).
    p, r = g.run_with_report(SAMPLE + ["--frames", "700"])
    g.check(p.returncode == 0, "exit code %d" % p.returncode, p)
    world = r["world"]
    g.check(world["part_under_player"] == "h0000B0", "the player stands on %r" % world["part_under_player"], p)
    groups = world["renderer_block_groups"]
    shown = world["blocks"][0]["display_groups"]
    g.check(any(shown) and groups == shown, "the block scene passes %s, the part's groups are %s" % (groups, shown), p)
    g.check(groups != [0xFFFFFFFF] * 4, "the block scene still passes every group: %s" % groups, p)


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}



def main():
    """One case on one program (the exit code 77 where a window case finds no X server or
    no OpenGL context)."""
    try:
        return g.run_case_from_arguments(CASES, "gloamward_world_check.py", "gloamward-world-")
    except g.Skipped as e:
        print("skipped %s: %s" % (sys.argv[2], e))
        return g.SKIPPED


if __name__ == "__main__":
    sys.exit(main())
