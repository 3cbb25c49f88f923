#!/usr/bin/env python3
"""The sample's first start played in a window with the keyboard alone, each screen read back.

    gloamward_window_read_check.py <gloamward> first_start_read_in_a_window

One keyboard script, each of its steps waiting for the report's conditions ("when" lines):
the notices, the logos, the title and its items, the first-start option screens, character
creation with a typed name, the world, the start menu, the system menu's quit and its
question answered "yes". A headless run of the script tells in which frame each step's
screen stands; the same script then plays in a window on an X server of its own (OpenGL on
Mesa, the fixed-step clock), a picture taken at each read step only. Each step's texts, as
the report of a headless run stopped at that frame says they are shown, are read back from
the window's picture by Tesseract (gloamward_text_check's reader). A step that does not
read fails naming the step, its picture and the report's texts kept in the test's
artefacts folder (artefacts/first_start_read_in_a_window). Skipped (exit code 77) where
there is no Xvfb or no OpenGL context on its window. Runs with the system's Python (Pillow).
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as g  # noqa: E402
import gloamward_text_check as t  # noqa: E402

# The route, keys only. Each "when" holds the script until its screen stands; the keys
# after it count from the frame it came true. The first notice (the autosave notice), the
# save data check, the logos, the network notice and the offline notice after it, the
# title (start, then "New Game"), the four first-start screens (brightness, options, PC
# display settings, key configuration: each left on its first row as it becomes active),
# the character sheet (its name row, "Wren" typed and entered, then each row's list opened
# and decided, the last row done), the new game's world, the start menu (End), its system
# tab and quit row, and the question's "yes" (Left from the "no" it starts on).
ROUTE = """\
1 when title.general_dialog.type = 1 within 600
20 tap Return
21 when title.general_dialog.type = 6 within 300
22 when title.general_dialog.type = 1 within 900
40 tap Return
41 when menu.states.55 = 1 within 300
60 tap Return
100 tap Return
101 when title.dialog.started = true within 300
130 tap Return
131 when menu.states.59 = 2 within 600
150 tap Return
151 when menu.states.19 = 11 within 600
170 tap Return
171 when menu.states.177 = 2 within 600
190 tap Return
191 when menu.states.176 = 2 within 600
210 tap Return
211 when menu.states.30 = 2 within 900
240 tap Return
241 when menu.states.30 = 5 within 300
260 char 87
264 char 114
268 char 101
272 char 110
276 char 13
""" + "".join("%d tap Return\n" % (291 + 15 * k) for k in range(15)) + """\
516 when character_creation.confirmed.name = "Wren" within 300
517 when player.landed = true within 1500
600 tap End
601 when menu.states.8 = 5 within 120
640 tap Left
670 tap Return
671 when menu.states.42 = 2 within 120
710 tap Up
730 tap Return
731 when menu.states.42 = 4 within 120
780 tap Left
800 tap Return
"""
NAME = "Wren"
# The box of the general dialogs' body (the notices and the quit question).
DIALOG_BODY = (340, 250, 940, 400)
# The first-start option screens: the rows' names in their plates down the left, the
# values in the column right of them, and the key configuration's page title over them.
OPTION_NAMES = (60, 96, 462, 640)
OPTION_VALUES = (466, 96, 700, 640)
KEY_PAGE = (510, 56, 900, 94)
# The names the sample's option screens give their rows (tools/sampledata), and the tags
# whose texts each screen shows in its value column (the report's "options" "texts").
ROW_NAMES = {
    "brightness": ["Brightness", "OK", "Restore defaults"],
    "options": ["Camera left and right", "Camera up and down", "Camera speed", "Lock-on switching",
                "Camera wall avoidance", "Pad vibration", "Blood", "Subtitles", "Heads-up display", "Music volume",
                "Effects volume", "Voice volume", "Ranking registration", "OK", "Restore defaults"],
    "pc_display": ["Resolution", "Refresh rate", "Full screen", "Anti-aliasing", "Motion blur", "OK",
                   "Restore defaults"],
    "key_configuration": ["Save and exit", "Restore defaults"],
}
VALUE_TAGS = {"options": [474, 475, 478, 480], "pc_display": [290, 291, 292, 293, 294],
              "key_configuration": [297, 298, 299, 300]}
# The key configuration's actions, in the name column (their tags).
KEY_ACTION_TAGS = [307, 308, 309, 310]
KEY_PAGE_TAG = 296
# The option screens' letters: white, or dimmed on a covered row; only what is at least
# this bright is read as letters (the plates and the cursor's light behind them go).
OPTION_LETTERS = 120
# The character sheet's first row: its name, and the name typed right of it; only the
# letters are kept (not the grey plate and the gold cursor round it).
SHEET_ROW_NAME = (100, 98, 264, 132)
SHEET_NAME = (264, 98, 500, 132)
SHEET_LETTERS = 160
# The title's item list.
TITLE_ITEMS = (860, 280, 1180, 540)
# Steps whose screen does not read today: the step's read is run and its outcome printed,
# a failure there does not fail the check, and a pass says that the expectation can be
# made strict (none is left).
EXPECTED_FAILURES = {}
# The title's items stand over the title movie: only letters at least this bright are read
# (the movie's light bar behind them goes).
TITLE_LETTERS = 228


def events(report, what, value=None):
    return [e["frame"] for e in report["title"]["events"] if e["what"] == what and (value is None or e["value"] == value)]


def first(frames, what, p):
    g.check(frames, "no %s in the run" % what, p)
    return frames[0]


def route_frames(r, p):
    """The frames the read steps' pictures are taken at, from the report of a run of the
    route: (step, frame) in the route's order."""
    notice = first(events(r, "dialog_message", 45000), "first notice", p)
    network = first(events(r, "dialog_message", 50502), "network notice", p)
    offline = first(events(r, "dialog_message", 50501), "offline notice", p)
    started = first(events(r, "started", 1), "title start", p)
    states = r["options"]["changes"]
    screens = [(name, first([f for f, v in states["state_%d" % n] if v == active], "screen %d" % n, p))
               for name, n, active in (("brightness", 59, 2), ("options", 19, 11), ("pc_display", 177, 2),
                                       ("key_configuration", 176, 2))]
    phases = r["character_creation"]["phases"]
    typed = first([f for f, v in phases if v == 5], "name entry", p)
    named = first([f for f, v in phases if v == 2 and f > typed], "sheet after the name", p)
    question = first(events(r, "dialog_message", 16500), "quit question", p)
    return [("notice", notice + 12), ("network_notice", network + 12), ("offline_notice", offline + 12),
            ("title_items", started + 15)] + [(n, f + 12) for n, f in screens] + \
        [("sheet_named", named + 8), ("quit_question", question + 20)]


def texts_shown(step, r, p):
    """What the report of a run stopped in the step's frame says the screen shows: a list
    of (what, box, texts, the brightness its letters have at least or None)."""
    general = r["title"]["general_dialog"]
    if step in ("notice", "network_notice", "offline_notice", "quit_question"):
        g.check(general is not None and general["body"], "%s: no dialog in the report: %s" % (step, general), p)
        button = ["No"] if general["cursor"] == 1 else ["Yes"]
        return [("the body", DIALOG_BODY, [general["body"]], None),
                ("the button", tuple(general["cursor_rect"]), button, None)]
    if step == "title_items":
        dialog = r["title"]["dialog"]
        g.check(dialog is not None and dialog["started"] and dialog["items"], "the title's items: %s" % dialog, p)
        return [("the items", TITLE_ITEMS, [i["text"] for i in dialog["items"]], TITLE_LETTERS)]
    if step == "sheet_named":
        name = r["character_creation"]["at_end"]["name"]
        g.check(name == NAME, "the sheet's name: %r" % name, p)
        return [("the name", SHEET_NAME, [name], SHEET_LETTERS),
                ("the row's name", SHEET_ROW_NAME, ["Name"], SHEET_LETTERS)]
    # The first-start screens: the rows' names, and the texts the screen's tags hold now
    # (the last of each one's texts) in the value column; the key configuration's actions
    # are its rows' names and its page's title stands over the rows.
    texts = r["options"]["texts"]

    def tags(numbers):
        held = [texts.get(str(n)) for n in numbers]
        return [x[-1][1] for x in held if x and x[-1][1]]

    names = ROW_NAMES[step] + (tags(KEY_ACTION_TAGS) if step == "key_configuration" else [])
    g.check(step != "key_configuration" or len(names) == 6, "the key configuration's actions: %s" % texts, p)
    out = [("the rows' names", OPTION_NAMES, names, OPTION_LETTERS)]
    values = tags(VALUE_TAGS.get(step, []))
    g.check(len(values) == len(VALUE_TAGS.get(step, [])), "%s: the value tags: %s" % (step, texts), p)
    if values:
        out.append(("the screen's values", OPTION_VALUES, values, OPTION_LETTERS))
    if step == "key_configuration":
        page = tags([KEY_PAGE_TAG])
        g.check(page, "the key configuration's page: %s" % texts, p)
        out.append(("the page's title", KEY_PAGE, page, OPTION_LETTERS))
    return out


def headless(frames, script):
    for name in ("documents", "local-data"):
        g.shutil.rmtree(os.path.join(g.SCRATCH, name), ignore_errors=True)
    return g.run_with_report(["--headless", "--frames", str(frames)], script=script, logos=True, dialogs=True,
                             timeout=1800)


def went_on(p):
    return [int(x) for x in g.re.findall(r"input script went on at frame (\d+)", p.stdout)]


def case_first_start_read_in_a_window():
    p, r = headless(2600, ROUTE)
    g.check(p.returncode == 0 and "input script played out" in p.stdout, "the route: %s %s" %
            (r.get("exit_reason"), p.stderr[-1500:]), p)
    asked = first(events(r, "dialog_message", 16500), "quit question", p)
    answers = [e["value"] for e in r["title"]["events"] if e["what"] == "dialog_answer" and e["frame"] > asked]
    g.check(answers[:1] == [1], "the quit question was not answered yes: %s" % r["title"]["events"][-20:], p)
    # After "yes" the title road starts over: the run ends once its first notice shows.
    again = [f for f in events(r, "dialog_message", 45000) if f > asked]
    end = first(again, "title road after the quit", p) + 5
    shots = route_frames(r, p)
    steps_went_on = went_on(p)
    print("the route's steps went on at frames %s; read at %s; the run ends at %d" % (steps_went_on, shots, end))
    kept = g.artefact_folder("first_start_read_in_a_window")
    # What each read step's screen shows, by the report of a run stopped there.
    shown = {}
    for step, frame in shots:
        q, s = headless(frame, ROUTE)
        g.check(q.returncode == 0, "the run stopped at %s (frame %d): %s" % (step, frame, s.get("exit_reason")), q)
        shown[step] = texts_shown(step, s, q)
    # The route in a window, a picture at each read step.
    folder = os.path.join(g.SCRATCH, "x")
    os.makedirs(folder)
    server, display = g.start_xvfb(folder)
    xserver = {"server": server, "folder": folder}
    pictures = {step: os.path.join(kept, "%02d-%s.png" % (k + 1, step)) for k, (step, _) in enumerate(shots)}
    args = ["--frames", str(end)]
    for step, frame in shots:
        args += ["--screenshot-at", str(frame), pictures[step]]
    try:
        os.environ["DISPLAY"] = display
        os.environ["SDL_VIDEODRIVER"] = "x11"
        for name in ("documents", "local-data"):
            g.shutil.rmtree(os.path.join(g.SCRATCH, name), ignore_errors=True)
        w = None
        for attempt in range(5):
            w = g.run(args + ["--report", g.report_path()], script=ROUTE, timeout=2400, logos=True, dialogs=True,
                      renderer="gl")
            if "gloamward: 0 frames run" not in w.stdout:
                break
            g.time.sleep(2 + 3 * attempt)
    finally:
        xserver["server"].terminate()
        xserver["server"].wait()
    log = w.stdout + w.stderr
    if "drawing in memory only" in log:
        raise g.Skipped("no OpenGL context on the X server's window")
    g.check("drawing with OpenGL 3.3 on the window" in log, "the route was not drawn on the window", w)
    g.check(w.returncode == 0 and "input script played out" in w.stdout,
            "the route in the window: exit code %d %s" % (w.returncode, w.stderr[-1500:]), w)
    # The window's run went the headless run's way, frame for frame: the pictures show the
    # steps the headless reports describe.
    g.check(went_on(w) == steps_went_on, "the window's steps went on at %s, the headless run's at %s" %
            (went_on(w), steps_went_on), w)
    failed, expected = [], []
    for step, _ in shots:
        with open(pictures[step] + ".texts.json", "w") as f:
            json.dump([{"what": what, "box": box, "texts": texts} for what, box, texts, _ in shown[step]], f, indent=1)
        try:
            for what, box, texts, bright in shown[step]:
                t.check_read(pictures[step], box, texts, "%s, %s" % (step, what), bright=bright)
        except g.Failure as e:
            (expected if step in EXPECTED_FAILURES else failed).append("%s: %s" % (step, e))
            continue
        if step in EXPECTED_FAILURES:
            print("%s reads now (expected to fail: %s): make its read strict" % (step, EXPECTED_FAILURES[step]))
        print("%s read: %s" % (step, [x for _, _, texts, _ in shown[step] for x in texts]))
    for e in expected:
        print("expected failure (%s) %s" % (EXPECTED_FAILURES[e.split(":")[0]], e))
    g.check(not failed, "steps that do not read as the report says (pictures and texts kept in %s):\n%s" %
            (kept, "\n".join(failed)))


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    try:
        return g.run_case_from_arguments(CASES, "gloamward_window_read_check.py", "gloamward-window-read-")
    except g.Skipped as e:
        print("skipped: %s" % e)
        return g.SKIPPED


if __name__ == "__main__":
    sys.exit(main())
