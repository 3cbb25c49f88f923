#!/usr/bin/env python3
"""The sample's first start played in a window with the keyboard alone, each screen read back.

    gloamward_window_read_check.py <gloamward> first_start_read_in_a_window
    gloamward_window_read_check.py <gloamward> sample_world_read_in_a_window
    gloamward_window_read_check.py <gloamward> sample_menus_and_load_read_in_a_window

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

The two others play the rest of the route the same way, from the sample block's start
(the debug start): sample_world_read_in_a_window the talk's pages and choices, the buy
shop and its purchase, the rest at the bonfire and the keeper's warp back to the start,
the treasure and the fight until the enemy dies; sample_menus_and_load_read_in_a_window
the walk to the box, the start menu, the equipment screen, the inventory and the use of a
herb, the system menu's quit answered "yes", the title's load game and the profile list,
the character back where it stood, and the title's quit item ending the program (exit
code 0). Beside the texts, their pictures show the player's figure where the report
places it in the world (and its blue nowhere else), the enemy's while they fight and the
bonfire's flame while it is lit (gloamward_character_check's colour tests). The buy shop's,
the warp list's and the inventory's rows are read with the cursor moved one row down
(Down, then Up again before the route's choice): their pictures show the cursor's light on
the row the report says it is on and on no other row.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as g  # noqa: E402
import gloamward_text_check as t  # noqa: E402
import gloamward_character_check as c  # noqa: E402

# The route, keys only. Each "when" holds the script until its screen stands; the keys
# after it count from the frame it came true. The first notice (the autosave notice), the
# save data check, the logos, the network notice and the offline notice after it, the
# title (start, then "New Game"), the four first-start screens (brightness, options, PC
# display settings, key configuration: each left on its first row as it becomes active),
# the character sheet (its name row, "Wrenx" typed, the x taken back with Backspace and the
# name entered with the keypad's Enter, then each row's list opened and decided, the last
# row done), the new game's world, the start menu (End), its system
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
263 char 114
266 char 101
269 char 110
272 char 120
276 tap Backspace
282 tap Keypad_Enter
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
VALUE_TAGS = {"options": [474, 475, 478, 480], "pc_display": [290, 291, 292, 293, 294]}
# The key configuration's ten rows: their bindings in the value column and their actions
# in the name column (their tags; a page leaves the rows past its own empty). The first
# page, movement, fills eight.
KEY_TAGS = list(range(297, 307))
KEY_ACTION_TAGS = list(range(307, 317))
KEY_ROWS = 8
KEY_PAGE_TAG = 296
# The option screens' letters: white, or dimmed on a covered row; only what is at least
# this bright is read as letters (the plates and the cursor's light behind them go).
OPTION_LETTERS = 120
# The character sheet's first row: its name, and the name typed right of it; only the
# letters are kept (not the grey plate and the gold cursor round it).
SHEET_ROW_NAME = (100, 98, 264, 132)
SHEET_NAME = (264, 98, 500, 132)
# The sheet's ten rows' names down its left (the sample's texts, tools/sampledata).
SHEET_ROWS = (100, 98, 264, 582)
SHEET_ROW_NAMES = ["Name", "Gender", "Class", "Gift", "Build", "Face", "Hair", "Colour", "Edit face", "Done"]
SHEET_LETTERS = 160
# The sheet's choice list: its title over it, its ten rows, the chosen row's line under it.
CHOICE_TITLE = (566, 46, 900, 84)
CHOICE_ROWS = (566, 88, 894, 626)
CHOICE_LINE = (566, 641, 904, 679)
# The sheet's preview of the character (its sprite of the menu's character render) and
# the least number of pixels of the player's cloth, skin or legs in it: the figure is
# drawn over some 44,000.
SHEET_PREVIEW = (904, 100, 1260, 553)
SHEET_PREVIEW_PIXELS = 10000
# The title's item list.
TITLE_ITEMS = (860, 280, 1180, 540)
# Steps whose screen does not read today: the step's read is run and its outcome printed,
# a failure there does not fail the check, and a pass says that the expectation can be
# made strict (none is left).
EXPECTED_FAILURES = {}
# The title's items stand on a dark plate over the title movie: only letters at least
# this bright are read (the movie's bars, dimmed by the plate, go).
TITLE_LETTERS = 160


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
    # The keys typed into the name are the entry's alone: Backspace does not ask to leave
    # the sheet (phase 6) while it takes a letter back.
    g.check(r["character_creation"]["confirmed"]["name"] == NAME and named == min(f for f, v in phases if f > typed),
            "the name entry's keys reached the sheet: %s, %s" % (phases, r["character_creation"]["confirmed"]), p)
    # The second list the sheet opens (phase 3), the classes'.
    lists = [f for f, v in phases if v == 3 and f > named]
    g.check(len(lists) >= 2, "the sheet's lists opened at %s" % lists, p)
    question = first(events(r, "dialog_message", 16500), "quit question", p)
    return [("notice", notice + 12), ("network_notice", network + 12), ("offline_notice", offline + 12),
            ("title_items", started + 15)] + [(n, f + 12) for n, f in screens] + \
        [("sheet_named", named + 8), ("class_list", lists[1] + 10), ("quit_question", question + 20)]


def key_value_box(r):
    """The value box of the key configuration's row r (rows 36 apart from 100, the value
    column from 488 to 700: tools/sampledata's option labels)."""
    return (488, 100 + 36 * r, 700, 130 + 36 * r)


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
        return title_item_reads(r, p, TITLE_LETTERS)
    if step == "sheet_named":
        name = r["character_creation"]["at_end"]["name"]
        g.check(name == NAME, "the sheet's name: %r" % name, p)
        return [("the name", SHEET_NAME, [name], SHEET_LETTERS),
                ("the row's name", SHEET_ROW_NAME, ["Name"], SHEET_LETTERS),
                ("the sheet's rows", SHEET_ROWS, SHEET_ROW_NAMES, SHEET_LETTERS)]
    if step == "class_list":
        # The list's title over it, its rows and the chosen row's line under them, as the
        # sheet's tags hold them.
        texts = r["options"]["texts"]
        now = {n: (texts.get(str(n)) or [[0, ""]])[-1][1] for n in range(366, 378)}
        rows = [now[n] for n in range(368, 378) if now[n]]
        g.check(now[366] and now[367] and len(rows) == 10, "the class list's tags: %s" % now, p)
        return [("the list's title", CHOICE_TITLE, [now[366]], SHEET_LETTERS),
                ("the list's rows", CHOICE_ROWS, rows, SHEET_LETTERS),
                ("the chosen row's line", CHOICE_LINE, [now[367]], SHEET_LETTERS)]
    # The first-start screens: the rows' names, and the texts the screen's tags hold now
    # (the last of each one's texts) in the value column; the key configuration's actions
    # are its rows' names and its page's title stands over the rows.
    texts = r["options"]["texts"]

    def tags(numbers):
        held = [texts.get(str(n)) for n in numbers]
        return [x[-1][1] for x in held if x and x[-1][1]]

    keys = step == "key_configuration"
    names = ROW_NAMES[step] + (tags(KEY_ACTION_TAGS) if keys else [])
    g.check(not keys or len(names) == 2 + KEY_ROWS, "the key configuration's actions: %s" % texts, p)
    out = [("the rows' names", OPTION_NAMES, names, OPTION_LETTERS)]
    values = tags(KEY_TAGS if keys else VALUE_TAGS.get(step, []))
    g.check(len(values) == (KEY_ROWS if keys else len(VALUE_TAGS.get(step, []))),
            "%s: the value tags: %s" % (step, texts), p)
    if values:
        out.append(("the screen's values", OPTION_VALUES, values, OPTION_LETTERS))
    if keys:
        # The keys' one letters ("W", "Left Ctrl + W") are no words the block's read
        # finds: each row's binding is read alone in its value box, letter for letter.
        for row, n in enumerate(KEY_TAGS):
            for key in tags([n]):
                out.append(("key %d" % (row + 1), key_value_box(row), [t.Line(key)], OPTION_LETTERS))
        page = tags([KEY_PAGE_TAG])
        g.check(page, "the key configuration's page: %s" % texts, p)
        out.append(("the page's title", KEY_PAGE, page, OPTION_LETTERS))
    return out


def headless(frames, script, args=(), folder=None, logos=True, probes=True):
    """A headless run of the script up to `frames`, with its report: in the check's scratch
    folder, or in `folder` (saves, settings, script and report of its own, so that runs can
    go beside each other)."""
    if folder is None:
        for name in ("documents", "local-data"):
            g.shutil.rmtree(os.path.join(g.SCRATCH, name), ignore_errors=True)
        return g.run_with_report(FRAME_EXACT + ["--headless"] + list(args) + ["--frames", str(frames)], script=script,
                                 logos=logos,
                                 dialogs=True, timeout=1800)
    g.shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    script_path, report = os.path.join(folder, "script.txt"), os.path.join(folder, "report.json")
    with open(script_path, "w") as f:
        f.write(script)
    lines = g.HARNESS_LINES if probes else ["--verbose"]
    command = [g.PROGRAM] + ([] if logos else ["--skip-logos"]) + lines + FRAME_EXACT + ["--headless"] + \
        list(args) + ["--frames", str(frames), "--input-script", script_path, "--report", report]
    env = dict(os.environ)
    env["XDG_DOCUMENTS_DIR"] = os.path.join(folder, "documents")
    env["XDG_DATA_HOME"] = os.path.join(folder, "local-data")
    g.renderer_env(env, command)
    p = g.subprocess.run(command, capture_output=True, text=True, timeout=1800, cwd=folder, env=env)
    g.check(os.path.exists(report), "no report of the run stopped at frame %d" % frames, p)
    with open(report) as f:
        return p, json.load(f)


def stopped_runs(shots, script, args=(), logos=True, probes=True):
    """The reports of headless runs of the script stopped at each shot's frame (a few at a
    time, each in a folder of its own): {step: (process, report)}."""
    done = {}

    def one(k, step, frame):
        done[step] = headless(frame, script, args, folder=os.path.join(g.SCRATCH, "stopped-%d" % k), logos=logos,
                              probes=probes)

    pending = list(enumerate(shots))
    while pending:
        batch, pending = pending[:3], pending[3:]
        threads = [g.threading.Thread(target=one, args=(k, step, frame)) for k, (step, frame) in batch]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    for step, _ in shots:
        g.check(step in done, "the run stopped at %s did not end" % step)
    return done


# Fixed step: every run of these checks is compared with the others frame for frame (the
# headless run places each screen in a frame, the window's picture of that frame and a
# headless run stopped there are read against it), the same moments on the fixed step only.
FRAME_EXACT = [g.FIXED_STEP]


def went_on(p):
    return [int(x) for x in g.re.findall(r"input script went on at frame (\d+)", p.stdout)]


def play_in_a_window(case, script, args, shots, end, logos, probes=True):
    """The script played in a window on an X server of its own up to frame `end`, a picture
    at each shot's frame kept in the case's artefacts folder: (the run, its report, the
    folder, {step: picture}). Without `probes` the harness's probes (their effects drawn
    over the world) stay out of the run, as out of its headless runs."""
    kept = g.artefact_folder(case)
    folder = os.path.join(g.SCRATCH, "x")
    os.makedirs(folder)
    server, display = g.start_xvfb(folder)
    xserver = {"server": server, "folder": folder}
    pictures = {step: os.path.join(kept, "%02d-%s.png" % (k + 1, step)) for k, (step, _) in enumerate(shots)}
    window_args = ([] if probes else ["--verbose"]) + list(args) + ["--frames", str(end)]
    for step, frame in shots:
        window_args += ["--screenshot-at", str(frame), pictures[step]]
    try:
        os.environ["DISPLAY"] = display
        os.environ["SDL_VIDEODRIVER"] = "x11"
        for name in ("documents", "local-data"):
            g.shutil.rmtree(os.path.join(g.SCRATCH, name), ignore_errors=True)
        w = None
        for attempt in range(5):
            w = g.run(window_args + FRAME_EXACT + ["--report", g.report_path()], script=script, timeout=2400,
                      logos=logos,
                      dialogs=True, renderer="gl", plain=not probes, draw_before_shots=g.DRAW_BEFORE_SHOTS)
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
    return w, g.read_report(w), kept, pictures


def check_numbers(path, box, numbers, what, bright=None):
    """Every number is among the runs of digits read in the box. The figures are small:
    the box is read enlarged three to six times, and one read must hold them all."""
    seen = []
    for scale in (3, 4, 5, 6):
        seen.append(t.read(path, box, scale=scale, bright=bright))
        found = g.re.findall(r"\d+", seen[-1])
        missing = [n for n in numbers if n not in found and str(int(n)) not in found]
        if not missing:
            return
    raise g.Failure("%s: the numbers %s are not all read in %r" % (what, numbers, seen))


def read_steps(shots, shown, pictures, kept, expected, looks=None):
    """Each step's texts (shown[step]: (what, box, texts, brightness)) read back from its
    picture, and what `looks(step, picture)` finds wrong in it (a list of faults); the texts
    kept beside the picture; a text of its own box read letter for letter (t.Line) is so
    read, texts all of digits are read as numbers, and where no text is
    given, no stand-in text may be read. Fails naming every
    step that does not read as its report says, but those of `expected` (a step, or a step
    and what of it: why), whose outcome is printed."""
    failed, unread = [], []
    for step, _ in shots:
        with open(pictures[step] + ".texts.json", "w") as f:
            json.dump([{"what": what, "box": box, "texts": texts} for what, box, texts, _ in shown[step]], f, indent=1)
        faults = list(looks(step, pictures[step])) if looks else []
        read = []
        for what, box, texts, bright in shown[step]:
            known = expected.get((step, what))
            try:
                if not texts:
                    seen = t.read(pictures[step], box)
                    g.check(not t.STAND_IN.search(seen), "%s, %s: a stand-in text is read: %r" % (step, what, seen))
                elif len(texts) == 1 and isinstance(texts[0], t.Line):
                    t.check_exact(pictures[step], box, texts[0], "%s, %s" % (step, what), bright or 128)
                elif all(x.isdigit() for x in texts):
                    check_numbers(pictures[step], box, texts, "%s, %s" % (step, what), bright=bright)
                else:
                    t.check_read(pictures[step], box, texts, "%s, %s" % (step, what), bright=bright)
                read += texts
                if known:
                    print("%s, %s reads now (expected to fail: %s): make its read strict" % (step, what, known))
            except g.Failure as e:
                if known:
                    unread.append("%s (%s)" % (e, known))
                else:
                    faults.append(str(e))
        if faults:
            (unread if step in expected else failed).append("%s: %s%s" % (
                step, "; ".join(faults), " (%s)" % expected[step] if step in expected else ""))
            continue
        if step in expected:
            print("%s reads now (expected to fail: %s): make its read strict" % (step, expected[step]))
        print("%s read: %s" % (step, read))
    for e in unread:
        print("expected failure: %s" % e)
    g.check(not failed, "steps that do not read as the report says (pictures and texts kept in %s):\n%s" %
            (kept, "\n".join(failed)))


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
    # What each read step's screen shows, by the report of a run stopped there.
    shown = {}
    for step, frame in shots:
        q, s = headless(frame, ROUTE)
        g.check(q.returncode == 0, "the run stopped at %s (frame %d): %s" % (step, frame, s.get("exit_reason")), q)
        shown[step] = texts_shown(step, s, q)
    # The route in a window, a picture at each read step.
    w, _, kept, pictures = play_in_a_window("first_start_read_in_a_window", ROUTE, [], shots, end, logos=True)
    g.check(w.returncode == 0 and "input script played out" in w.stdout,
            "the route in the window: exit code %d %s" % (w.returncode, w.stderr[-1500:]), w)
    # The window's run went the headless run's way, frame for frame: the pictures show the
    # steps the headless reports describe.
    g.check(went_on(w) == steps_went_on, "the window's steps went on at %s, the headless run's at %s" %
            (went_on(w), steps_went_on), w)
    read_steps(shots, shown, pictures, kept, EXPECTED_FAILURES, looks=first_start_looks)


def preview_faults(picture, what, box, least):
    """The faults of a menu's character preview: fewer than `least` pixels of the player's
    figure in its box."""
    count = len(c.mask_in(g.read_png(picture), box, c.player_figure))
    if count < least:
        return ["%d pixels of the player's figure in %s %s, not %d or more" % (count, what, list(box), least)]
    print("%s: %d pixels of the player's figure" % (what, count))
    return []


def first_start_looks(step, picture):
    """What a first-start step's picture must show beside its texts: the named character on
    the sheet's preview."""
    if step == "sheet_named":
        return preview_faults(picture, "the sheet's preview", SHEET_PREVIEW, SHEET_PREVIEW_PIXELS)
    return []


# ---- the sample's route in the world, from the block's start to the title's quit item

def route_script(moves):
    """An input script from moves: (frames after the line before, event) or ("when",
    condition), which stands one frame after the line before it."""
    frame, lines = 0, []
    for gap, what in moves:
        frame += 1 if gap == "when" else gap
        lines.append("%d %s%s" % (frame, "when " if gap == "when" else "", what))
    return "\n".join(lines) + "\n"


# The frames the system menu's cursor is held on the quit row; the read comes in the middle.
SYSTEM_HOLD = 30


def quit_from_the_system_menu():
    # The start menu (End), left to its system tab and decide, up to the quit row (the
    # report's cursor standing on it, held for its read) and decide: the question starts
    # on "no"; Left and Return answer "yes".
    return [(60, "tap End"), ("when", "menu.states.8 = 5 within 120"), (40, "tap Left"), (30, "tap Return"),
            ("when", "menu.states.42 = 2 within 120"), (40, "tap Up"),
            ("when", "ingame_menu.system_cursor.row = 4 within 120"), (SYSTEM_HOLD, "tap Return"),
            ("when", "menu.states.42 = 4 within 120"), (50, "tap Left"), (20, "tap Return")]


def title_road_again():
    # After the quit: the first notice (Return), the save data check, the network notice
    # (Return) and the offline notice after it (Return), then the title's start (Return).
    return [("when", "title.general_dialog.type = 1 within 900"), (20, "tap Return"),
            ("when", "title.general_dialog.type = 6 within 400"), ("when", "title.general_dialog.type = 1 within 900"),
            (40, "tap Return"), ("when", "menu.states.55 = 1 within 300"), (60, "tap Return"), (40, "tap Return"),
            ("when", "title.dialog.started = true within 300")]


# The sample block's start is the debug start's, which saves its character into slot 0.
# The world's route from there, keys only, each step waiting on the report: the talker's
# prompt (Q), its pages, its choice menu, down to "Show me your wares" and the buy shop;
# its cursor one row down and back (Down, Up: the rows are read in between), the first row
# (Return), the quantity question's "yes" with one (Return), out of the shop (Backspace).
# Back to the bonfire (S for two seconds) and its rest (Q): the rest's box (Return), the
# keeper's "Warp" (Return), the warp list's cursor down and back the same way, its first
# row and its question (Return, Return) bring the character back to the block's start. To the box (W, then W
# and A: the walk of keyboard_only_picks_up_the_treasure) and its two lines (Q, Q). The
# enemy: locked on (O), run at (W) and struck (H) until its HP is gone.
# A list's cursor one row down (Down), held there for its read, and back (Up): each step
# waits for the report's cursor to stand on the row.
def down_and_back(part):
    return [(40, "tap Down"), ("when", "%s.cursor.row = 1 within 120" % part), (CURSOR_HOLD, "tap Up"),
            ("when", "%s.cursor.row = 0 within 120" % part)]


# The frames the moved cursor is held on its row; the read comes in the middle.
CURSOR_HOLD = 30
TO_THE_BOX = [(80, "down W"), ("when", "player.position.2 <= 3.6 within 300"), (1, "down A"),
              ("when", "player.position.0 >= -0.4 within 400"), (1, "up W"), (0, "up A")]
WORLD_ROUTE = route_script([
    ("when", "player.landed = true within 1500"),
    (100, "tap Q"), ("when", "messages.talk_lines >= 1 within 300"), ("when", "messages.choices >= 4 within 600"),
    (20, "tap Down"), (10, "tap Down"), (10, "tap Down"), (20, "tap Return"),
    ("when", "shop_menu.row_names >= 3 within 300")] + down_and_back("shop_menu") + [(40, "tap Return"),
    ("when", "title.general_dialog.type >= 0 within 120"), (40, "tap Return"), (60, "tap Backspace"),
    ("when", "shop_menu.row_names = 0 within 120"),
    (40, "down S"), (60, "up S"), (60, "tap Q"), ("when", "messages.info_states >= 1 within 120"),
    (60, "tap Return"), ("when", "messages.info_states >= 3 within 120"), (60, "tap Return"),
    ("when", "warp_menu.open != null within 300")] + down_and_back("warp_menu") + [(40, "tap Return"),
    ("when", "title.general_dialog.type >= 0 within 120"), (30, "tap Return"),
    ("when", "map_changes >= 1 within 300"), ("when", "player.landed = true within 600")] + TO_THE_BOX + [
    (15, "tap Q"), (373, "tap Q"),
    (60, "tap O"), (10, "down W")] + [(30, "tap H")] * 6 + [(1, "up W")] + [(30, "tap H")] * 12 + [
    ("when", "world.characters.0.hp <= 0 within 600")])
WORLD_FRAMES = 3200
# The menus and the load, from the same start: the walk to the box (the character is to
# be loaded where it stood), the start menu (End), the equipment screen (Right, Return)
# and back (Backspace), the inventory (Left, Return), its cursor down and back (Down, Up:
# the rows are read in between) and the use of its first row, the
# herb (Return, Return: the box's goods are not taken, which would come before it), which
# closes the menu. The system menu's quit answered "yes", the title road,
# the title's load game (Return) and the profile list's first row (Return): the character
# stands where it was saved. The same quit again and the title's quit item (three downs
# from the load game, Return) ends the program.
MENUS_ROUTE = route_script(
    [("when", "player.landed = true within 1500")] + TO_THE_BOX + [
        (60, "tap End"), ("when", "menu.states.8 = 5 within 120"), (40, "tap Right"), (20, "tap Return"),
        ("when", "equipment_screen.scenes >= 2 within 120"), (40, "tap Backspace"), (40, "tap Left"),
        (20, "tap Return"), ("when", "inventory_menu.states >= 2 within 120")] + down_and_back("inventory_menu") + [
        (40, "tap Return"),
        (30, "tap Return"), ("when", "player_actions.goods_changes >= 1 within 120")] +
    quit_from_the_system_menu() + title_road_again() + [
        (40, "tap Return"), ("when", "profile_list.rows >= 1 within 300"), (40, "tap Return"),
        ("when", "player.landed = true within 1500")] + quit_from_the_system_menu() + title_road_again() + [
        (30, "tap Down"), (10, "tap Down"), (10, "tap Down"), (20, "tap Return")])
MENUS_FRAMES = 4000
SAMPLE_ARGS = ["--map", "m10_00_00_00"]
ENEMY = "c2230_0000"
BONFIRE_PART = "o1001_bonfire"
# The boxes of the screens' texts (left, top, right, bottom).
WHOLE = (0, 0, 1280, 720)
TALK_PLATE = (240, 560, 1040, 680)
# The talk's list of choices, at the right of the screen.
TALK_CHOICES = (870, 290, 1210, 480)
SHOP_ROWS = INVENTORY_ROWS = (100, 200, 600, 376)
# The lists' row plates (left, top, right, bottom), by visible row: the buy shop's and the
# inventory's four, the warp list's first four of eleven.
LIST_ROWS = {"shop_menu": [(100, 200 + 44 * k, 600, 240 + 44 * k) for k in range(4)],
             "inventory_menu": [(100, 200 + 44 * k, 600, 240 + 44 * k) for k in range(4)],
             "warp_menu": [(560, 160 + 40 * k, 860, 196 + 40 * k) for k in range(4)]}
# The system menu's five row plates.
SYSTEM_ROWS = [(60, 200 + 40 * k, 460, 236 + 40 * k) for k in range(5)]
# The list of each step whose picture shows a moved cursor.
CURSOR_STEPS = {"shop_rows": "shop_menu", "warp_list": "warp_menu", "inventory": "inventory_menu",
                "system_menu": "system_menu"}
INFO_BOX = (320, 220, 960, 460)
# The action prompt's first line, inside the dark plate its two lines stand on (the plate's
# edges would read as marks).
ACTION_PROMPT = (342, 561, 588, 595)
AREA_NAME = (500, 340, 780, 376)
WARP_LABEL, WARP_ROWS = (550, 100, 870, 140), (560, 160, 860, 600)
ITEM_NOTICE = (900, 90, 1200, 230)
PROFILE_ROW = (460, 100, 980, 200)
# The first row's face preview (the head and shoulders of its character: some 7,800 pixels
# of the figure's colours).
PROFILE_FACE = (320, 100, 420, 200)
PROFILE_FACE_PIXELS = 2000
SOULS = (1080, 668, 1200, 714)
LINE_HELP = (230, 634, 1050, 664)
SLOT_CAPTION = (95, 455, 230, 478)
# Steps (or what of them) known not to read today, and why (none is left).
SAMPLE_EXPECTED = {}
# The least pixels of the player's and the enemy's colours in their figures' boxes, and of
# the flame at the lit bonfire.
PLAYER_PIXELS, ENEMY_PIXELS, FLAME_PIXELS = 1000, 1000, 1000


def after(frames, what, p, since=0):
    return first([f for f in frames if f > since], what, p)


def cursor_moved(r, part, what, p, since=0):
    """The frame of the read of a list's moved cursor: the middle of its hold on row 1."""
    return after([f for f, row in r[part]["cursor_rows"] if row == 1], what, p, since) + CURSOR_HOLD // 2


def cursor_light_faults(picture, r, part):
    """What is wrong with the cursor's light in a list's picture, by the report of a run
    stopped there: the report's cursor on row 1 (moved there from row 0), shown on that
    row's plate; in the picture, the plain margin left of each row's name (the rows that
    show names) lit on that row alone: the lit margin warm (the cursor's bronze over the
    plate), each other one the plain blue-grey plate, all of them alike. The system menu
    (its rows name nothing of their own): its cursor on the quit row, lit there alone."""
    if part == "system_menu":
        cursor, rows = r["ingame_menu"]["system_cursor"], SYSTEM_ROWS
        return bar_faults(picture, cursor, rows, 4, len(rows), part)
    cursor = r[part]["cursor"]
    named = len([n for n in r[part]["names" if part == "warp_menu" else "row_names"] if n])
    return bar_faults(picture, cursor, LIST_ROWS[part], 1, named, part)


def bar_faults(picture, cursor, rows, chosen, named, part):
    """The cursor's light faults of cursor_light_faults: the report's cursor shown on row
    `chosen` of the first `named` rows (two or more), lit there alone in the picture."""
    if cursor["row"] != chosen or not cursor["shown"] or named < 2:
        return ["the report's cursor is not shown on row %d of two rows or more: %s, %d rows named" % (
            chosen, cursor, named)]
    faults = []
    if tuple(cursor["rect"]) != rows[chosen]:
        faults.append("the cursor stands at %s, not on row %d's plate %s" % (cursor["rect"], chosen, rows[chosen]))
    image = g.read_png(picture)
    _, _, pixels = image
    means = []
    for left, top, _, bottom in rows[:named]:
        patch = [pixels[y][x] for y in range(top + 6, bottom - 6) for x in range(left + 2, left + 12)]
        means.append(tuple(sum(v[c] for v in patch) / len(patch) for c in range(3)))

    def apart(a, b):
        return sum(abs(x - y) for x, y in zip(a, b))
    lit = [k for k, m in enumerate(means) if m[0] - m[2] > 20]
    if lit != [chosen]:
        faults.append("the cursor's light is on rows %s, not on row %d alone (the rows' margins %s)" % (
            lit, chosen, [[int(v) for v in m] for m in means]))
    plain = [m for k, m in enumerate(means) if k != chosen]
    if any(apart(m, plain[0]) > 24 for m in plain) or any(apart(m, means[chosen]) < 40 for m in plain):
        faults.append("the rows' margins do not show one lit row among like plain ones: %s" % (
            [[int(v) for v in m] for m in means]))
    print("%s: the rows' margins %s, the cursor's on row %d" % (part, [[int(v) for v in m] for m in means], chosen))
    return faults


def answer_light_faults(picture, r):
    """What is wrong with the cursor's light on a question's answers, by the report of a
    run stopped there: the report's cursor on the answer it names (its rectangle that
    answer's cell), lit there and on the other answer not."""
    general = r["title"]["general_dialog"]
    if general is None or len(general.get("button_rects") or []) != 2 or None in general["button_rects"]:
        return ["the report names no two answer cells of the question: %s" % general]
    cursor = {"row": general["cursor"], "shown": True, "rect": general["cursor_rect"]}
    return bar_faults(picture, cursor, [tuple(x) for x in general["button_rects"]], general["cursor"], 2,
                      "the question's answers")


def soul_count_frames(gain):
    """The frames the HUD's soul notice takes to count a gain up: each frame it moves by
    one, plus a tenth of each power of ten the distance left is above."""
    left, frames = abs(gain), 0
    while left > 0:
        step, threshold, term = 1, 100000000, 10000000
        while term >= 1:
            if left > threshold:
                step += term
            term //= 10
            threshold //= 10
        left = max(0, left - step)
        frames += 1
    return frames


def world_route_frames(r, p):
    """The frames of the world route's read steps, from the report of its whole run."""
    m, shop = r["messages"], r["shop_menu"]
    world = after([f for f, _ in m["text_effects"]], "area name", p)
    page = after([x["frame"] for x in m["talk_lines"]], "talk page", p)
    shop_open = after([f for f, state, v in shop["states"] if state == 11 and v == 1], "buy shop", p)
    question = after(events(r, "dialog_message", 30000), "quantity question", p)
    rest = after([f for f, v in m["info_states"] if v == 1], "rest box", p)
    warp = after([f for f, v in r["warp_menu"]["changes"] if v == 3], "warp list", p)
    warp_question = after(events(r, "dialog_message", 18000), "warp question", p, warp)
    picked = after([f for f, v in r["item_get"]["state_changes"] if v == 1], "item notice", p, warp_question)
    enemy = [x for x in r["character_actions"] if x["character"] == ENEMY]
    g.check(enemy, "no %s in the report" % ENEMY, p)
    struck = after([f for _, f in enemy[0]["hp_changes"]], "blow on the enemy", p)
    killed = after([f for hp, f in enemy[0]["hp_changes"] if hp <= 0], "the enemy's death", p)
    # The kill's souls: the HUD counts the gain up a step a frame before the total stands.
    souls = r["player_actions"]["soul_changes"]
    paid = [(k, f) for k, (v, f) in enumerate(souls) if f >= killed]
    g.check(paid, "no souls paid for the kill: %s" % souls, p)
    k, paid_at = paid[0]
    gain = souls[k][0] - (souls[k - 1][0] if k > 0 else 0)
    killed_read = max(killed + 30, paid_at + soul_count_frames(gain) + 10)
    return [("world", world + 30), ("talk_page", page + 12), ("talk_choices", m["choices_frame"] + 12),
            ("shop_rows", cursor_moved(r, "shop_menu", "buy shop's moved cursor", p, shop_open)),
            ("shop_question", question + 15), ("rest", rest + 20),
            ("warp_list", cursor_moved(r, "warp_menu", "warp list's moved cursor", p, warp)), ("warp_question", warp_question + 15), ("pick_up", picked + 20),
            ("fight", struck + 3), ("enemy_killed", killed_read)]


def menus_route_frames(r, p):
    """The frames of the menus route's read steps, from the report of its whole run."""
    start_menu = after([f for f, v in r["ingame_menu"]["changes"]["8"] if v == 8], "start menu", p)
    grid = after([f for f, v in r["equipment_screen"]["scenes"] if int(v) == 11], "equipment grid", p)
    inventory = after([f for f, v in r["inventory_menu"]["states"] if v == 2], "inventory", p, grid)
    quit_asked = after(events(r, "dialog_message", 16500), "quit question", p)
    title_items = after(events(r, "started", 1), "title items", p, quit_asked)
    listed = after([f for f, v in r["profile_list"]["scene_states"] if v == 4], "profile list", p, title_items)
    second_quit = after(events(r, "dialog_message", 16500), "second quit question", p, listed)
    opened = after([f for f, v in r["ingame_menu"]["changes"]["8"] if v == 5], "menu after the load", p, listed)
    quit_item = after(events(r, "cursor", 6), "quit item", p, second_quit)
    moved = cursor_moved(r, "inventory_menu", "inventory's moved cursor", p, inventory)
    quit_row = after([f for f, row in r["ingame_menu"]["system_cursor_rows"] if row == 4], "system menu's quit row", p,
                     moved) + SYSTEM_HOLD // 2
    return [("start_menu", start_menu + 20), ("equipment", grid + 20), ("inventory", moved),
            ("system_menu", quit_row), ("quit_question", quit_asked + 20), ("title_items", title_items + 15), ("profile_list", listed + 20),
            ("loaded", opened - 20), ("title_quit_item", quit_item + 4)]


def sample_texts_shown(step, r, p):
    """What the report of a run stopped in the step's frame says the screen shows, as
    texts_shown gives it."""
    m, general = r["messages"], r["title"]["general_dialog"]
    if step in ("shop_question", "warp_question", "quit_question"):
        g.check(general is not None and general["body"], "%s: no dialog in the report: %s" % (step, general), p)
        shown = [("the body", DIALOG_BODY, [general["body"]], None),
                 ("the button", tuple(general["cursor_rect"]), ["No"] if general["cursor"] == 1 else ["Yes"], None)]
        if step == "quit_question":
            # The other answer's text reads as well, beside the cursor's light.
            other = general["button_rects"][1 - general["cursor"]]
            shown.append(("the other button", tuple(other), ["Yes"] if general["cursor"] == 1 else ["No"], None))
        return shown
    if step == "world":
        prompt = r["hud_notices"]["map_action"]["message"]
        return [("the area's name", AREA_NAME, [m["place_name"]], None),
                ("the action prompt", ACTION_PROMPT, [prompt], None)]
    if step == "talk_page":
        return [("the page", TALK_PLATE, [m["talk_lines"][-1]["text"]], None)]
    if step == "talk_choices":
        return [("the choices", TALK_CHOICES, m["choices"], None)]
    if step == "shop_rows":
        return [("the rows", SHOP_ROWS, r["shop_menu"]["row_names"], None)]
    if step == "rest":
        return [("the box", INFO_BOX, [m["info_title"]] + [x for x in m["info_lines"] if x], None)]
    if step == "warp_list":
        w = r["warp_menu"]
        return [("the plate", WARP_LABEL, [w["plate_label"]], None),
                ("the rows", WARP_ROWS, [n for n in w["names"] if n], None)]
    if step == "pick_up":
        plates = [x["name"] for x in r["item_get"]["plates"] if x["visible"]]
        gift = r["hud_notices"]["gift"]
        # The rest's gift, while its notice still shows above them.
        if gift["shown_frames"]["last"] >= r["frames"] - 1:
            plates.append(gift["name"])
        return [("the item notice", ITEM_NOTICE, plates, None)]
    if step == "enemy_killed":
        # Light figures over the floor: only what is near white is kept.
        return [("the souls", SOULS, [str(r["game_data"]["player"]["soul"])], 200)]
    if step == "profile_list":
        rows = r["profile_list"]["rows"]
        g.check(rows, "no profile rows: %s" % r["profile_list"], p)
        row = rows[0]
        return [("the row's figures", PROFILE_ROW, [row["level"], row["hours"], row["minutes"], row["seconds"]], None),
                ("the row's place", PROFILE_ROW, [], None)]
    if step in ("start_menu", "equipment", "inventory"):
        helps = [x for _, x in r["ingame_menu"]["line_help_texts"]]
        # Light letters over the lit floor: only what is near white is kept as letters.
        shown = [("the line help", LINE_HELP, helps[-1:], 200)]
        if step == "inventory":
            names = r["inventory_menu"]["row_names"]
            g.check(names, "the inventory's rows name nothing: %s" % r["inventory_menu"], p)
            shown.append(("the rows", INVENTORY_ROWS, names, None))
        return shown
    if step in ("title_items", "title_quit_item"):
        return title_item_reads(r, p, None)
    return []


def title_item_reads(r, p, bright):
    """The title's items as texts_shown gives them: the items light on the dark plate (only
    letters at least `bright` read, or all), the cursor's item on its gold bar (rows 40
    pixels apart)."""
    dialog = r["title"]["dialog"]
    g.check(dialog is not None and dialog["started"] and dialog["items"], "the title's items: %s" % dialog, p)
    items = dialog["items"]
    at = [k for k, i in enumerate(items) if i["item"] == dialog["cursor"]]
    g.check(at, "the title's cursor %d is on no item shown: %s" % (dialog["cursor"], items), p)
    bar = (880, 296 + 40 * at[0], 1160, 334 + 40 * at[0])
    return [("the items", TITLE_ITEMS, [i["text"] for k, i in enumerate(items) if k != at[0]], bright),
            ("the chosen item", bar, [items[at[0]]["text"]], None)]


def figure_pixels(r, image, position, test, half=0.7, top=2.1):
    width, height, _ = image
    box = c.figure_box(r["camera"], position, width, height, half=half, top=top)
    return len(c.mask_in(image, box, test)), box


def sample_looks(step, r):
    """What the step's picture must show beside its texts, by the report of a run stopped
    there: the player's figure where the report places it in the world's steps, the
    enemy's while it fights, the flame at the lit bonfire during the rest, the character's
    head on the profile list's face preview. Returns a
    function of the picture giving the faults found."""
    wants = []
    if step in ("world", "talk_page", "rest", "pick_up", "fight", "enemy_killed", "loaded") and r.get("player"):
        wants.append(("the player", r["player"]["position"], c.player_cloth, PLAYER_PIXELS, {}))
    if step == "fight":
        enemy = [x for x in r["world"]["characters"] if x["name"] == ENEMY]
        if enemy:
            wants.append(("the enemy", enemy[0]["position"], c.enemy_cloth, ENEMY_PIXELS, {}))
    if step == "rest":
        lit = [x for x in r["bonfires"]["conditions"] if x["effect_states"] and x["effect_states"][-1][1] == 90000]
        fire = [o for o in r["objects"] if o["name"] == BONFIRE_PART]
        if lit and fire:
            wants.append(("the lit bonfire's flame", fire[0]["position"], c.flame, FLAME_PIXELS,
                          {"half": 0.6, "top": 1.2}))

    def look(picture):
        if step == "profile_list":
            return preview_faults(picture, "the first row's face preview", PROFILE_FACE, PROFILE_FACE_PIXELS)
        image = g.read_png(picture)
        faults = cursor_light_faults(picture, r, CURSOR_STEPS[step]) if step in CURSOR_STEPS else []
        if step == "quit_question":
            faults += answer_light_faults(picture, r)
        for what, position, test, least, size in wants:
            count, box = figure_pixels(r, image, position, test, **size)
            if count < least:
                faults.append("%d pixels of %s's colours in %s (at %s), not %d or more" % (
                    count, what, [int(v) for v in box], position, least))
            else:
                print("%s: %d pixels of %s's colours" % (step, count, what))
            if test is c.player_cloth:
                # Nothing else in the world wears the player's blue.
                width, height, _ = image
                stray = len(c.mask_in(image, (0, 0, width, height), test)) - count
                if stray > count // 10:
                    faults.append("%d pixels of the player's colours away from it (%d at it)" % (stray, count))
        return faults
    return look


def read_sample_route(case, script, frames, shots_of, did, ends):
    """The sample's route `script` from the block's start, read in a window: its whole
    headless run (up to `frames`; `ends`: the program ends itself there, else the script
    plays out), what it did (`did(report, process, shots)`), the runs stopped at each read
    step (shots_of), the window run and the reads. Returns the stopped runs."""
    p, r = headless(frames, script, SAMPLE_ARGS, folder=os.path.join(g.SCRATCH, "whole"), logos=False, probes=False)
    if ends:
        # The title's quit item ends the program as its last key goes in.
        g.check(p.returncode == 0 and r["exit_reason"] == "window closed",
                "the route: exit code %d, %s %s" % (p.returncode, r.get("exit_reason"), p.stderr[-1500:]), p)
    else:
        g.check(p.returncode == 0 and "input script played out" in p.stdout,
                "the route: exit code %d, %s %s" % (p.returncode, r.get("exit_reason"), p.stderr[-1500:]), p)
    shots = shots_of(r, p)
    did(r, p, dict(shots))
    end = r["frames"] + 30 if ends else shots[-1][1] + 2
    steps_went_on = went_on(p)
    print("the route's steps went on at frames %s; read at %s; the window run ends at %d" % (steps_went_on, shots, end))
    stopped = stopped_runs(shots, script, SAMPLE_ARGS, logos=False, probes=False)
    shown, looks = {}, {}
    for step, frame in shots:
        q, s = stopped[step]
        g.check(q.returncode == 0, "the run stopped at %s (frame %d): %s" % (step, frame, s.get("exit_reason")), q)
        shown[step] = sample_texts_shown(step, s, q)
        looks[step] = sample_looks(step, s)
    w, wr, kept, pictures = play_in_a_window(case, script, SAMPLE_ARGS, shots, end, logos=False, probes=False)
    if ends:
        g.check(w.returncode == 0 and wr["exit_reason"] == "window closed", "the route in the window: exit code %d %s %s"
                % (w.returncode, wr.get("exit_reason"), w.stderr[-1500:]), w)
    else:
        g.check(w.returncode == 0, "the route in the window: exit code %d %s" % (w.returncode, w.stderr[-1500:]), w)
    # Frame for frame the headless run's way: the pictures show what its reports describe.
    g.check(went_on(w)[:len(steps_went_on)] == steps_went_on[:len(went_on(w))] and
            len(went_on(w)) >= len([f for f in steps_went_on if f < end]),
            "the window's steps went on at %s, the headless run's at %s" % (went_on(w), steps_went_on), w)
    read_steps(shots, shown, pictures, kept, SAMPLE_EXPECTED, looks=lambda step, picture: looks[step](picture))
    return stopped


def case_sample_world_read_in_a_window():
    def did(r, p, at):
        # The purchase, the rest, the journey back to the start, the treasure, the kill.
        states = r["shop_menu"]["states"]
        g.check([f for f, state, v in states if state == 221 and v == 1], "no purchase in the shop: %s" % states, p)
        points = [v for _, v in r["bonfires"]["return_point"]]
        g.check(1001960 + 1000 in points, "the rest set no return point: %s" % points, p)
        g.check(len(r["map_changes"]) == 1, "the warp back to the start: %s" % r["map_changes"], p)
        goods = [x[:2] for x in r["player_actions"]["goods_changes"]]
        g.check([200, 4] in goods, "the treasure's goods: %s" % goods, p)
        g.check_enemy_killed(r, p, at["warp_question"])

    read_sample_route("sample_world_read_in_a_window", WORLD_ROUTE, WORLD_FRAMES, world_route_frames, did, False)


def case_sample_menus_and_load_read_in_a_window():
    def did(r, p, at):
        # The herb's use, the two quits, the load of slot 0.
        goods = [x[:2] for x in r["player_actions"]["goods_changes"]]
        g.check([270, 2] in goods, "the herb was not used: %s" % goods, p)
        asked = events(r, "dialog_message", 16500)
        g.check(len(asked) == 2, "the quit questions: %s" % asked, p)
        listed = r["profile_list"]
        g.check(listed["chosen"] == 0 and r["game_data"]["last_load_result"] == 0, "the load: %s" % listed, p)

    stopped = read_sample_route("sample_menus_and_load_read_in_a_window", MENUS_ROUTE, MENUS_FRAMES,
                                menus_route_frames, did, True)
    # The herb the route uses is the inventory's first row, by its name.
    rows = stopped["inventory"][1]["inventory_menu"]["row_names"]
    g.check(rows[:1] == ["Sample herb"], "the inventory's rows: %s" % rows)
    # The loaded character stands where it stood when the quit was asked, at the box.
    saved, loaded = stopped["quit_question"][1]["player"], stopped["loaded"][1]["player"]
    g.check(saved and loaded and g.math.dist(saved["position"], loaded["position"]) < 0.3 and
            g.math.dist(loaded["position"], [-1.5, 0, 6]) > 3,
            "the loaded character at %s, saved at %s" % (loaded and loaded["position"], saved and saved["position"]))


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    try:
        return g.run_case_from_arguments(CASES, "gloamward_window_read_check.py", "gloamward-window-read-")
    except g.Skipped as e:
        print("skipped: %s" % e)
        return g.SKIPPED


if __name__ == "__main__":
    sys.exit(main())
