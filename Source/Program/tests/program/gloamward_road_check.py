#!/usr/bin/env python3
"""A keyboard player's road through the sample, each turn of it played in a window and read.

    gloamward_road_check.py <gloamward> <case>

Each case plays one turn of the road with the harness's key events (the input script's
"tap" and "char" lines, each step waiting on the report's conditions), first headless to
learn in which frame each screen stands, then the same script in a window on an X server
of its own (OpenGL on Mesa, the fixed-step clock), a picture taken at each read step. The
pictures are read back by Tesseract (gloamward_text_check's reader) and kept in the test's
artefacts folder (artefacts/<case>); the reports of both runs say where the road went.
Where a case needs a saved character it is made first by the first start's route
(gloamward_window_read_check's ROUTE: the sheet, the world, the quit), and every later run
starts from a copy of those saves. Skipped (exit code 77) where there is no Xvfb or no
OpenGL context on its window.

sheet_left_after_typing_goes_to_the_title: with a save present, New Game's sheet, the name
typed, corrected (Backspace) and ended (Return), then the sheet left (Backspace): the new
game ends and the title comes back with its items; New Game again opens the sheet anew, its
name empty.

damaged_save_restored_and_played_on: the character's save file cut short (its later slots
gone): the title's question "Restore what can still be read?" starts on "No"; Left and
Return answer "Yes": the readable slots are kept, the damaged file is kept aside and a
notice names the copy (Return), the title offers "Load Game", the list holds the character
and the loaded character walks on.

damaged_save_left_untouched: the same question answered "No" (Return on the cursor's
first place): the title comes with its items, the game goes on without saving and the
damaged file stays on disk byte for byte, nothing kept aside or written.

talk_starts_again_after_each_of_its_menus: from the sample block's start, the talker's
prompt (Q), its pages and choices; its shop left with Backspace, Q again and its storage
box left with Backspace, Q again and its level-up screen left with Backspace, Q again: the
choices come back each time, read on screen, and so does each menu.

saves_folder_missing_plays_on_without_saving: a file stands where the documents folder
should be, so the saves folder cannot be made: the title says so and asks whether to play
on without saving; "No" (Right, Return) asks again, and the title waits; "Yes" goes on to
the title, nothing is written and no save is offered.

restore_defaults_on_each_option_screen: the first start's four option screens
(brightness, options, PC display settings, key configuration), each from its OK row (the
cursor's gold bar on "OK", or "Save and exit"): Right puts the bar on "Restore defaults"
(the row is reached sideways from the OK row; Up and Down pass it by) and Return asks
"Restore the default settings?" with the cursor on its second answer; that answer, Left
back to OK and Return go on to the next screen, and the road ends at the character sheet.

prompts_at_the_talker_the_box_and_the_treasure: from the sample block's start, the
talker's prompt reads "Talk"; the keyboard walk to the box (through the sample region,
whose voice offers "Listen") shows the prompt with the key guide "Switch between actions";
Left Alt moves it to the treasure's "Pick up" and Q takes the treasure.

prompt_reads_over_the_bonfire_flame: from the sample block's start, S for two seconds to
the lit bonfire: its prompt "Rest at the bonfire" stands with the flame burning behind it
and reads (the prompt's plate lies between the flame and its letters).

second_notice_for_a_new_game_character: a character made by New Game and saved in play
(the run ends in the world, no quit): the next start shows the second notice "Save data
found. Your journey goes on from where it was last saved." after the save data check;
Return goes on to the title, which offers "Load Game".
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as g  # noqa: E402
import gloamward_text_check as t  # noqa: E402
import gloamward_window_read_check as w  # noqa: E402

SAVE_FOLDERS = ("documents", "local-data")


def saved_character():
    """The saves of a character made by New Game (the first start's route, ended by the
    quit to the title), kept in the scratch folder's "saved" folder; made once."""
    kept = os.path.join(g.SCRATCH, "saved")
    if os.path.isdir(kept):
        return kept
    p, r = w.headless(2600, w.ROUTE)
    g.check(p.returncode == 0 and "input script played out" in p.stdout,
            "the first start's route: %s %s" % (r.get("exit_reason"), p.stderr[-1500:]), p)
    os.makedirs(kept)
    for name in SAVE_FOLDERS:
        shutil.copytree(os.path.join(g.SCRATCH, name), os.path.join(kept, name))
    return kept


def use_saves(saves):
    """The scratch folder's saves and settings: a copy of `saves` (None: none)."""
    for name in SAVE_FOLDERS:
        here = os.path.join(g.SCRATCH, name)
        if os.path.isdir(here):
            shutil.rmtree(here)
        elif os.path.lexists(here):
            os.remove(here)
        there = os.path.join(saves, name) if saves else None
        if there and os.path.isdir(there):
            shutil.copytree(there, here)
        elif there and os.path.isfile(there):
            shutil.copy2(there, here)


# The runs go without the harness's probes (their effects drawn over the world), as a
# player sees the game, and print the program's own lines (--verbose), which the checks read.
# Fixed step: the window's pictures are taken at the frames the headless run placed each
# screen in (same_road compares the two runs' steps frame for frame), the same moments on the
# fixed step only.
PLAIN = ["--verbose", g.FIXED_STEP]


def headless(frames, script, saves, args=(), drawn=True):
    """A headless run of the script up to `frames` from a copy of `saves`: (run, report).
    Without `drawn` no frame is drawn (for a run whose report alone is read: the game's
    logic goes by the fixed step all the same)."""
    use_saves(saves)
    p = g.run(PLAIN + ["--headless"] + list(args) + ["--frames", str(frames), "--report", g.report_path()],
              script=script, logos=True, dialogs=True, timeout=1800, plain=True, draw_before_shots=None if drawn else 1)
    return p, g.read_report(p)


def in_a_window(case, script, saves, shots, end, args=()):
    """The script played in a window up to frame `end` from a copy of `saves`, a picture at
    each shot's frame: (run, report, {step: picture})."""
    kept = g.artefact_folder(case)
    pictures = {step: os.path.join(kept, "%02d-%s.png" % (k + 1, step)) for k, (step, _) in enumerate(shots)}
    window_args = PLAIN + list(args) + ["--frames", str(end)]
    for step, frame in shots:
        window_args += ["--screenshot-at", str(frame), pictures[step]]

    def run_once():
        use_saves(saves)
        return g.run(window_args + ["--report", g.report_path()], script=script, timeout=2400, logos=True,
                     dialogs=True, renderer="gl", plain=True, draw_before_shots=g.DRAW_BEFORE_SHOTS)

    run = g.run_in_a_window(run_once, "the road")
    return run, g.read_report(run), pictures


def played(p, r, what):
    g.check(p.returncode == 0 and "input script played out" in p.stdout,
            "%s: the script did not play out (%s; waits at %s)\n%s" %
            (what, r.get("exit_reason"), g.re.findall(r"input script waits at frame \d+[^\n]*", p.stdout)[-3:],
             p.stderr[-1500:]), p)


# How many frames the steps after the quit may stand apart in the window's run and the
# headless one (same_road's `loose_tail`): the title's notices after the quit were seen to
# go on a frame later in a window run under load, from one of them on (the steps before it
# on time, every later one by the same frame). The title and the list they lead to stand
# still far longer than that.
TITLE_NOTICE_SLACK = 3


def same_road(headless_run, window_run, loose_tail=0):
    """The window's run went the headless run's way: its script's waits went on at the
    same frames, so the pictures show the screens the headless report places there. Each
    of the last `loose_tail` steps may go on up to a few frames later or sooner
    (TITLE_NOTICE_SLACK)."""
    a, b = w.went_on(headless_run), w.went_on(window_run)
    exact = len(a) - loose_tail
    shifts = [y - x for x, y in zip(a[exact:], b[exact:])]
    g.check(len(a) == len(b) and a[:exact] == b[:exact] and all(abs(d) <= TITLE_NOTICE_SLACK for d in shifts),
            "the window's steps went on at %s, the headless run's at %s" % (b, a), window_run)


def read_all(pictures, reads):
    """Every step's texts read back from its picture (reads: {step: [(what, box, texts,
    brightness)]}); fails naming every step that does not read."""
    failed = []
    for step, boxes in reads.items():
        with open(pictures[step] + ".texts.json", "w") as f:
            json.dump([{"what": what, "box": box, "texts": texts} for what, box, texts, _ in boxes], f, indent=1)
        for what, box, texts, bright in boxes:
            try:
                t.check_read(pictures[step], box, texts, "%s, %s" % (step, what), bright=bright)
            except g.Failure as e:
                failed.append(str(e))
        print("%s read" % step)
    g.check(not failed, "steps that do not read (pictures kept beside the texts):\n%s" % "\n".join(failed))


def title_events(r, what, value=None):
    return w.events(r, what, value)


# ---- the title road and the sheet

# From the first start's notices to the title's started list, a save present: the autosave
# notice (Return), the save data check, the network notice and the offline notice (Return,
# Return), the title's start (Return).
TITLE_ROAD = [("when", "title.general_dialog.type = 1 within 600"), (19, "tap Return"),
              ("when", "title.general_dialog.type = 6 within 300"),
              ("when", "title.general_dialog.type = 1 within 900"), (18, "tap Return"),
              ("when", "menu.states.55 = 1 within 300"), (19, "tap Return"), (40, "tap Return"),
              ("when", "title.dialog.started = true within 300")]
# The same after a return to the title: its network and offline notices, its start.
TITLE_AGAIN = [("when", "title.general_dialog.type = 1 within 900"), (20, "tap Return"),
               ("when", "menu.states.55 = 1 within 300"), (20, "tap Return"), (40, "tap Return"),
               ("when", "title.dialog.started = true within 300")]
# With a save the title's cursor starts on "Load Game": Up to "New Game", Return, and the
# sheet stands (menu state 30 at 2).
TO_THE_SHEET = [(20, "tap Up"), (20, "tap Return"), ("when", "menu.states.30 = 2 within 900")]
TITLE_WITH_SAVE = ["New Game", "Load Game", "PC Settings", "Key Settings", "Quit Game", "Online Guide"]


def sheet_left_script():
    # The name row (Return) opens the entry: "Wrx" typed, the x taken back (Backspace), the
    # name ended (Return); back on the sheet, Backspace leaves it.
    typed = [(30, "tap Return"), ("when", "menu.states.30 = 5 within 300"), (20, "char 87"), (3, "char 114"),
             (3, "char 120"), (5, "tap Backspace"), (5, "tap Return"), ("when", "menu.states.30 = 2 within 120"),
             (30, "tap Backspace")]
    return w.route_script(TITLE_ROAD + TO_THE_SHEET + typed + TITLE_AGAIN + TO_THE_SHEET + [(40, "tap Down")])


def case_sheet_left_after_typing_goes_to_the_title():
    saves = saved_character()
    script = sheet_left_script()
    p, r = headless(3000, script, saves)
    played(p, r, "the sheet left after typing")
    phases = r["character_creation"]["phases"]
    typed = [f for f, v in phases if v == 5]
    g.check(typed, "the name entry did not open: %s" % phases, p)
    left = [f for f, v in phases if v == 6 and f > typed[0]]
    g.check(left, "the sheet was not left after the name: %s" % phases, p)
    done = title_events(r, "new_game_step_done")
    g.check(done and done[0] > left[0], "the new game did not end after the sheet was left (%s): %s" %
            (left, r["title"]["events"][-12:]), p)
    started = [f for f in title_events(r, "started", 1) if f > done[0]]
    g.check(started, "the title did not start again after the sheet: %s" % r["title"]["events"][-12:], p)
    again = [f for f, v in phases if v == 2 and f > started[0]]
    g.check(again, "New Game did not open the sheet again: %s" % phases, p)
    # The sheet comes back anew: no name, the name entry closed.
    g.check(r["character_creation"]["at_end"]["name"] == "" and r["character_creation"]["confirmed"] is None,
            "the sheet came back with %s" % r["character_creation"]["at_end"], p)
    # The sheet fades in over a second.
    shots = [("title_after_the_sheet", started[0] + 15), ("sheet_again", again[0] + 45)]
    end = again[0] + 80
    v, s, pictures = in_a_window("sheet_left_after_typing_goes_to_the_title", script, saves, shots, end)
    g.check(v.returncode == 0, "the window's run: %s" % s.get("exit_reason"), v)
    same_road(p, v)
    g.check(title_events(s, "new_game_step_done") == done, "the window's new game ended at %s, the headless one's "
            "at %s" % (title_events(s, "new_game_step_done"), done), v)
    # The title's items but the chosen one ("Load Game", where the title's cursor starts
    # with a save: its white letters on the gold bar), and the sheet's rows.
    items = [x for x in TITLE_WITH_SAVE if x != "Load Game"]
    read_all(pictures, {"title_after_the_sheet": [("the title's items", w.TITLE_ITEMS, items, w.TITLE_LETTERS)],
                        "sheet_again": [("the sheet's rows", w.SHEET_ROWS, w.SHEET_ROW_NAMES, w.SHEET_LETTERS)]})



# ---- a damaged save

SAVE_FILE = os.path.join("documents", "OSTR", "Gloamward", "root", "GLOAM0005.sl2")
# The general dialog's body and its buttons (gloamward_window_read_check's boxes).
RESTORE_QUESTION = "Restore what can still be read?"
# The first notice (Return), the save data check, then the restore question (type 2),
# held for its picture.
TO_THE_QUESTION = [("when", "title.general_dialog.type = 1 within 600"), (19, "tap Return"),
                   ("when", "title.general_dialog.type = 2 within 900")]
QUESTION_HOLD = 40
# After the restore's save, the notice naming the copy of the damaged file (the save data
# check, then the notice, held for its picture, Return, and the notice gone).
KEPT_TEXT = "The damaged save data is kept in the save folder as %s."
KEPT_NOTICE = [("when", "title.general_dialog.type = 6 within 300"), ("when", "title.general_dialog.type = 1 within 900"),
               (QUESTION_HOLD, "tap Return"), ("when", "title.general_dialog = null within 120")]


def damaged_saves():
    """A copy of the character's saves with its save file cut at 2 MB: the first slots
    (the character's among them) whole, the later ones and the settings slot gone."""
    folder = os.path.join(g.SCRATCH, "damaged")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(saved_character(), folder)
    with open(os.path.join(folder, SAVE_FILE), "r+b") as f:
        f.truncate(2 * 1024 * 1024)
    return folder


def save_folder_now():
    folder = os.path.dirname(os.path.join(g.SCRATCH, SAVE_FILE))
    return sorted(os.listdir(folder))


# The general dialog's two buttons, "Yes" left and "No" right; the cursor's gold bar lies
# on one of them.
YES_BUTTON, NO_BUTTON = (410, 405, 630, 445), (650, 405, 870, 445)


def is_gold(pixel):
    r, gr, b = pixel[:3]
    return r >= 100 and r > gr + 10 and gr > b + 30


def restore_question(r, p, script, saves):
    """The frame the restore question was asked in, and the question as a run stopped
    while it is held shows it: its body and its cursor on "No"."""
    asked = title_events(r, "dialog_message", 45300)
    g.check(asked, "the restore question was not asked: %s" % r["title"]["events"][-20:], p)
    q, s = headless(asked[0] + QUESTION_HOLD // 2, script, saves)
    shown = s["title"]["general_dialog"]
    g.check(shown and shown["body"] == "The save data is damaged. " + RESTORE_QUESTION and shown["cursor"] == 1,
            "the restore question as shown: %s" % shown, q)
    return asked[0]


def cursor_on_no(picture):
    image = g.read_png(picture)
    on_no, on_yes = g.region_share(image, NO_BUTTON, is_gold), g.region_share(image, YES_BUTTON, is_gold)
    g.check(on_no > 0.6 and on_yes < 0.1, "the cursor's gold: %.2f on No, %.2f on Yes (%s)" % (on_no, on_yes, picture))


def case_damaged_save_restored_and_played_on():
    saves = damaged_saves()
    with open(os.path.join(saves, SAVE_FILE), "rb") as f:
        cut = f.read()
    # The question (its cursor on "No"), Left to "Yes" and Return; the title road again;
    # the title's cursor on "Load Game" (Return), the list's first row (Return); in the
    # world, W held for two seconds.
    script = w.route_script(TO_THE_QUESTION + [(QUESTION_HOLD, "tap Left"), (20, "tap Return")] + KEPT_NOTICE +
                            TITLE_AGAIN + [
        (30, "tap Return"), ("when", "profile_list.rows >= 1 within 300"), (40, "tap Return"),
        ("when", "player.landed = true within 1500"), (60, "down W"), (60, "up W")])
    p, r = headless(2600, script, saves)
    played(p, r, "the restore road")
    kept = r["kept_aside"]["saves"]
    g.check(len(kept) == 1 and kept[0]["kept"], "the damaged file was not kept aside: %s" % kept, p)
    with open(kept[0]["kept"], "rb") as f:
        g.check(f.read() == cut, "the kept copy is not the damaged file byte for byte", p)
    asked = restore_question(r, p, script, saves)
    answers = [e["value"] for e in r["title"]["events"] if e["what"] == "dialog_answer" and e["frame"] > asked]
    g.check(answers[:1] == [1], "the restore question was not answered yes: %s" % answers, p)
    # After the save a notice names the copy kept aside (a body of its own, no message id),
    # as a run stopped while it is held shows it.
    noticed = [f for f in title_events(r, "dialog_message", 0) if f > asked]
    g.check(noticed, "no notice after the restore: %s" % r["title"]["events"][-30:], p)
    q, n = headless(noticed[0] + QUESTION_HOLD // 2, script, saves)
    kept_name = os.path.basename(n["kept_aside"]["saves"][0]["kept"]) if n["kept_aside"]["saves"] else None
    shown = n["title"]["general_dialog"]
    g.check(kept_name and shown and shown["body"] == KEPT_TEXT % kept_name, "the notice as shown: %s (the copy: %s)" %
            (shown, kept_name), q)
    g.check(45111 not in [e["value"] for e in r["title"]["events"] if e["what"] == "dialog_message"],
            "the restore asked to write again: %s" % r["title"]["events"][-30:], p)
    listed = r["profile_list"]
    g.check(listed["chosen"] == 0 and r["game_data"]["last_load_result"] == 0, "the load: %s" % listed, p)
    g.check(r["player"] and r["player"]["landed"], "the loaded character is not in the world: %s" % r["player"], p)
    started = title_events(r, "started", 1)
    lists = [f for f, v in listed["scene_states"] if v == 4]
    g.check(started and lists, "the title or its list: %s %s" % (started, listed), p)
    shots = [("restore_question", asked + QUESTION_HOLD // 2), ("kept_notice", noticed[0] + QUESTION_HOLD // 2),
             ("title_after_the_restore", started[0] + 15), ("load_list", lists[0] + 25)]
    v, s, pictures = in_a_window("damaged_save_restored_and_played_on", script, saves, shots, 2600)
    g.check(v.returncode == 0 and "input script played out" in v.stdout, "the window's run: %s" % s.get("exit_reason"), v)
    same_road(p, v)
    row = r["profile_list"]["rows"][0]
    cursor_on_no(pictures["restore_question"])
    read_all(pictures, {
        "restore_question": [("the body", w.DIALOG_BODY, [RESTORE_QUESTION], None),
                             ("the cursor's button", NO_BUTTON, ["No"], None)],
        # (The window's run keeps its copy under a time of its own: the name's words are read.)
        "kept_notice": [("the body", w.DIALOG_BODY, [KEPT_TEXT % "GLOAM0005 damaged"], None)],
        "title_after_the_restore": [("the title's items", w.TITLE_ITEMS,
                                     [x for x in TITLE_WITH_SAVE if x != "Load Game"], w.TITLE_LETTERS)],
        "load_list": [("the row's name", (470, 108, 700, 142), [row["name"]], 160)]})


def case_damaged_save_left_untouched():
    saves = damaged_saves()
    with open(os.path.join(saves, SAVE_FILE), "rb") as f:
        cut = f.read()
    script = w.route_script(TO_THE_QUESTION + [(QUESTION_HOLD, "tap Return")] + TITLE_AGAIN)
    p, r = headless(1500, script, saves)
    played(p, r, "the question answered no")
    g.check(r["kept_aside"]["saves"] == [], "a copy was kept: %s" % r["kept_aside"], p)
    with open(os.path.join(g.SCRATCH, SAVE_FILE), "rb") as f:
        g.check(f.read() == cut, "the damaged file changed", p)
    g.check(save_folder_now() == ["GLOAM0005.sl2"], "the save folder holds %s" % save_folder_now(), p)
    asked = restore_question(r, p, script, saves)
    answers = [e["value"] for e in r["title"]["events"] if e["what"] == "dialog_answer" and e["frame"] > asked]
    g.check(answers[:1] not in ([1], []), "the restore question was answered %s, not no" % answers[:1], p)
    again = [f for f in title_events(r, "dialog_message", 45300) if f > asked]
    g.check(not again, "the question was asked again at %s" % again, p)
    started = title_events(r, "started", 1)
    g.check(started, "the title did not start: %s" % r["title"]["events"][-12:], p)
    shots = [("restore_question", asked + QUESTION_HOLD // 2), ("title_without_saving", started[0] + 15)]
    v, s, pictures = in_a_window("damaged_save_left_untouched", script, saves, shots, started[0] + 30)
    same_road(p, v)
    with open(os.path.join(g.SCRATCH, SAVE_FILE), "rb") as f:
        g.check(f.read() == cut, "the damaged file changed in the window's run", v)
    # Without saving the title has no save to load: its cursor starts on "New Game".
    items = [x["text"] for x in s["title"]["dialog"]["items"]] if s["title"]["dialog"] else []
    g.check(items and s["title"]["dialog"]["cursor"] == 2, "the title without saving: %s" % s["title"]["dialog"], v)
    cursor_on_no(pictures["restore_question"])
    read_all(pictures, {
        "restore_question": [("the body", w.DIALOG_BODY, [RESTORE_QUESTION], None),
                             ("the cursor's button", NO_BUTTON, ["No"], None)],
        "title_without_saving": [("the title's items", w.TITLE_ITEMS, items[1:], w.TITLE_LETTERS)]})


# ---- the talk and its menus

SAMPLE_ARGS = ["--map", "m10_00_00_00"]
TALK_UNIT = "talk.blocks.0.units.0.machine_state"
CHOOSING = 3
# The talker's choices by value (tools/sampledata's talk): the shop (4), the storage box
# (30), the level-up screen (31), each with what the report shows while it is up. Once it
# has gone the talker's prompt stands again (the talk offers itself anew).
TALK_MENUS = [("shop", 4, "shop_menu.row_names >= 3"), ("storage_box", 30, "menu.states.26 = 2"),
              ("level_up", 31, "menu.states.23 = 1")]
PROMPT_BACK = "talk.prompt_talk_id = 100000"
MENU_HOLD = 40


def talk_script(values):
    """Q at the talker, its choices; for each menu its row (Down from the first), Return,
    the menu held, Backspace, and Q again once it has gone; the choices the last time."""
    return w.route_script(talk_moves(values) + [(60, "tap Down")])


def talk_moves(values):
    moves = [("when", "player.landed = true within 1500"), (100, "tap Q"),
             ("when", "%s = %d within 900" % (TALK_UNIT, CHOOSING))]
    for _, value, shown in TALK_MENUS:
        moves += [(30, "tap Down")] * values.index(value) + [(30, "tap Return"), ("when", shown + " within 300"),
                                                            (MENU_HOLD, "tap Backspace"),
                                                            ("when", PROMPT_BACK + " within 300"),
                                                            (40, "tap Q"),
                                                            ("when", "%s = %d within 900" % (TALK_UNIT, CHOOSING))]
    return moves


def case_talk_starts_again_after_each_of_its_menus():
    # The choices' values, in the menu's order, from a first run up to the choices.
    first = w.route_script([("when", "player.landed = true within 1500"), (100, "tap Q"),
                            ("when", "%s = %d within 900" % (TALK_UNIT, CHOOSING)), (30, "tap Down")])
    p, r = headless(1200, first, None, SAMPLE_ARGS)
    played(p, r, "the talk's first choices")
    values = r["messages"]["choice_values"]
    g.check(all(v in values for _, v, _ in TALK_MENUS), "the talk's choices: %s" % values, p)
    script = talk_script(values)
    p, r = headless(4000, script, None, SAMPLE_ARGS)
    played(p, r, "the talk with its menus in turn")
    went = w.went_on(p)
    # The script's waits: the landing, the first choices, then per menu its showing, its
    # going and the choices again.
    g.check(len(went) == 2 + 3 * len(TALK_MENUS), "the waits went on at %s" % went, p)
    chosen = [v for _, v in r["messages"]["chosen_history"]]
    g.check(chosen == [v for _, v, _ in TALK_MENUS], "the choices made: %s" % r["messages"]["chosen_history"], p)
    # Pictures: each menu as it stands, and the choices each time they came back.
    shots = [("choices", went[1] + 20)]
    for k, (name, _, _) in enumerate(TALK_MENUS):
        shots += [(name, went[2 + 3 * k] + MENU_HOLD // 2), ("choices_after_the_%s" % name, went[4 + 3 * k] + 20)]
    v, s, pictures = in_a_window("talk_starts_again_after_each_of_its_menus", script, None, shots,
                                 went[-1] + 90, SAMPLE_ARGS)
    g.check(v.returncode == 0 and "input script played out" in v.stdout, "the window's run: %s" % s.get("exit_reason"), v)
    same_road(p, v)
    choices = r["messages"]["choices"]
    reads = {step: [("the choices", w.TALK_CHOICES, choices, None)] for step, _ in shots if step.startswith("choices")}
    # The shop's rows as a run stopped at its picture lists them.
    q, t_ = headless(dict(shots)["shop"], script, None, SAMPLE_ARGS)
    rows = t_["shop_menu"]["row_names"]
    g.check(rows, "the shop lists no rows at its picture", q)
    reads["shop"] = [("the shop's rows", w.SHOP_ROWS, rows, None)]
    read_all(pictures, reads)


# ---- a saves folder that cannot be made

NO_FOLDER_QUESTION = "The folder for the save data cannot be made, so nothing can be saved. Play on without saving?"


def no_saves_folder():
    """Saves whose documents folder is a file: the saves folder cannot be made under it."""
    folder = os.path.join(g.SCRATCH, "no-folder")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "documents"), "w") as f:
        f.write("not a folder\n")
    return folder


def case_saves_folder_missing_plays_on_without_saving():
    saves = no_saves_folder()
    # The first notice; the question, held; "No" (Right, Return); the question again,
    # held; "Yes" (Return: the cursor starts on it); the title road.
    script = w.route_script([("when", "title.general_dialog.type = 1 within 600"), (19, "tap Return"),
                             ("when", "title.general_dialog.type = 2 within 900"), (QUESTION_HOLD, "tap Right"),
                             (20, "tap Return"), ("when", "title.general_dialog.type = 6 within 300"),
                             ("when", "title.general_dialog.type = 2 within 900"), (QUESTION_HOLD, "tap Return")] +
                            TITLE_AGAIN)
    p, r = headless(2000, script, saves)
    played(p, r, "the saves folder question")
    asked = title_events(r, "dialog_message", 45140)
    g.check(len(asked) == 2, "the question was asked at %s: %s" % (asked, r["title"]["events"][-30:]), p)
    answers = [e["value"] for e in r["title"]["events"] if e["what"] == "dialog_answer" and e["value"] >= 0 and
               e["frame"] > asked[0]]
    g.check(answers[:2] == [2, 1], "the answers: %s" % answers, p)
    g.check(not title_events(r, "dialog_message", 47112) and not title_events(r, "dialog_message", 45121),
            "the title tried to read or make the save data: %s" % r["title"]["events"][-30:], p)
    started = title_events(r, "started", 1)
    opened = title_events(r, "title_open")
    g.check(started and opened and opened[0] > asked[1], "the title: %s" % r["title"]["events"][-12:], p)
    g.check(r["game"]["save_enabled"] == 0, "saving is on: %s" % r["game"], p)
    written = [os.path.join(d, n) for d, _, names in os.walk(g.SCRATCH) for n in names if n.endswith(".sl2")]
    g.check(not written, "save files: %s" % written, p)
    shots = [("question", asked[0] + QUESTION_HOLD // 2), ("question_again", asked[1] + QUESTION_HOLD // 2),
             ("title_without_saving", started[0] + 15)]
    v, s, pictures = in_a_window("saves_folder_missing_plays_on_without_saving", script, saves, shots, started[0] + 30)
    same_road(p, v)
    items = [x["text"] for x in s["title"]["dialog"]["items"]] if s["title"]["dialog"] else []
    g.check(items and "Load Game" not in items and s["title"]["dialog"]["cursor"] == 2,
            "the title without saving: %s" % s["title"]["dialog"], v)
    read_all(pictures, {"question": [("the body", w.DIALOG_BODY, [NO_FOLDER_QUESTION], None)],
                        "question_again": [("the body", w.DIALOG_BODY, [NO_FOLDER_QUESTION], None)],
                        "title_without_saving": [("the title's items", w.TITLE_ITEMS, items[1:], w.TITLE_LETTERS)]})


# ---- "Restore defaults" on the option screens

# The first start up to New Game: the notices, the title's start and its first item.
FIRST_START = [("when", "title.general_dialog.type = 1 within 600"), (19, "tap Return"),
               ("when", "title.general_dialog.type = 6 within 300"),
               ("when", "title.general_dialog.type = 1 within 900"), (18, "tap Return"),
               ("when", "menu.states.55 = 1 within 300"), (19, "tap Return"), (40, "tap Return"),
               ("when", "title.dialog.started = true within 300"), (29, "tap Return")]
# Each screen by its menu state and the value it is active at.
OPTION_SCREENS = [("brightness", 59, 2), ("options", 19, 11), ("pc_display", 177, 2), ("key_configuration", 176, 2)]
DEFAULTS_QUESTION = "Restore the default settings?"
# What the cursor's row reads on the OK row and on the defaults row; every screen's
# question answers "Yes" and "No".
OK_ROWS = {"key_configuration": "Save and exit"}
SECOND_ANSWER = {}
SCREEN_HOLD = 30


def defaults_script():
    moves = list(FIRST_START)
    for _, state, active in OPTION_SCREENS:
        shown = "menu.states.%d = %d" % (state, active)
        moves += [("when", shown + " within 900"), (SCREEN_HOLD, "tap Right"), (SCREEN_HOLD, "tap Return"),
                  ("when", "title.general_dialog.type = 2 within 200"), (QUESTION_HOLD, "tap Return"),
                  ("when", shown + " within 300"), (20, "tap Left"), (20, "tap Return")]
    return w.route_script(moves + [("when", "menu.states.30 = 2 within 900")])


def cursor_row(picture):
    """The box of the option screen's row under the cursor's gold bar (the rows' plates
    down the left), or None where no bar is drawn."""
    image = g.read_png(picture)
    _, height, rows = image
    lit = [y for y in range(height) if sum(is_gold(rows[y][x]) for x in range(40, 700, 4)) > 40]
    return (60, lit[0], 460, lit[-1] + 1) if lit else None


def case_restore_defaults_on_each_option_screen():
    script = defaults_script()
    p, r = headless(3000, script, None)
    played(p, r, "the option screens' defaults")
    asked = title_events(r, "dialog_message", 16000)
    g.check(len(asked) == len(OPTION_SCREENS), "the defaults question was asked at %s" % asked, p)
    states = r["options"]["changes"]
    for name, state, _ in OPTION_SCREENS:
        # Each screen saw its defaults row decided (its state's "defaults" value) before it
        # was left.
        values = [v for _, v in states["state_%d" % state]]
        wanted = {59: 5, 19: 12, 177: 4, 176: 4}[state]
        g.check(wanted in values and values[-1] == 0, "%s: its states went %s" % (name, values), p)
    # Pictures: each screen on its OK row, then on its defaults row (Right), then its
    # question; the screens' frames from the report (the first frame each is active in).
    shots = []
    for k, (name, state, active) in enumerate(OPTION_SCREENS):
        at = min(f for f, v in states["state_%d" % state] if v == active)
        shots += [("%s_ok" % name, at + SCREEN_HOLD // 2), ("%s_defaults" % name, at + SCREEN_HOLD + SCREEN_HOLD // 2),
                  ("%s_question" % name, asked[k] + QUESTION_HOLD // 2)]
    sheet = [f for f, v in r["character_creation"]["phases"] if v == 2]
    g.check(sheet, "the road did not reach the sheet: %s" % r["character_creation"]["phases"], p)
    v, s, pictures = in_a_window("restore_defaults_on_each_option_screen", script, None, shots, sheet[0] + 10)
    same_road(p, v)
    reads = {}
    for name, _, _ in OPTION_SCREENS:
        for step, text in (("ok", OK_ROWS.get(name, "OK")), ("defaults", "Restore defaults")):
            box = cursor_row(pictures["%s_%s" % (name, step)])
            g.check(box is not None, "%s: no cursor bar on the screen (%s)" % (name, pictures["%s_%s" % (name, step)]))
            reads["%s_%s" % (name, step)] = [("the cursor's row", box, [text], None)]
        reads["%s_question" % name] = [("the body", w.DIALOG_BODY, [DEFAULTS_QUESTION], None),
                                       ("the cursor's button", NO_BUTTON, [SECOND_ANSWER.get(name, "No")], None)]
    for name, _, _ in OPTION_SCREENS:
        cursor_on_no(pictures["%s_question" % name])
    read_all(pictures, reads)


# ---- the prompts

PICK_UP_TEXT, LISTEN_TEXT, SWITCH_GUIDE = 10010101, 10010120, "Switch between actions"
# The map-action prompt's two lines, its offer's text over its key guide, left of the
# screen's middle above the HUD's bottom edge; only the prompt's white letters are read.
PROMPT_BOX = (340, 558, 700, 618)
PROMPT_LETTERS = 170


def case_prompts_at_the_talker_the_box_and_the_treasure():
    script = w.route_script([("when", "player.landed = true within 1500"),
                             ("when", "hud_notices.map_action.current_message = 100000 within 600")] + w.TO_THE_BOX + [
        ("when", "hud_notices.map_action.offers = 2 within 300"),
        ("when", "hud_notices.map_action.current_message = %d within 60" % LISTEN_TEXT), (30, "tap Left_Alt"),
        ("when", "hud_notices.map_action.current_message = %d within 30" % PICK_UP_TEXT), (30, "tap Q"),
        ("when", "player_actions.goods_changes >= 1 within 120")])
    p, r = headless(2000, script, None, SAMPLE_ARGS)
    played(p, r, "the prompts' walk")
    g.check(r["hud_notices"]["map_action"]["key_guide"] == SWITCH_GUIDE, "the key guide: %s" %
            r["hud_notices"]["map_action"], p)
    # The frames of the pictures: the talker's prompt before the walk, the two offers at the
    # box just before the switch key, the treasure's offer after it (before Q).
    switch = g.script_shift(p.stdout, int([l for l in script.splitlines() if l.endswith("tap Left_Alt")][0].split()[0]))
    shots = [("talker", r["hud_notices"]["map_action"]["shown_frames"]["first"] + 20), ("box", switch - 10),
             ("treasure", switch + 20)]
    v, s, pictures = in_a_window("prompts_at_the_talker_the_box_and_the_treasure", script, None, shots,
                                 switch + 120, SAMPLE_ARGS)
    same_road(p, v)
    read_all(pictures, {"talker": [("the prompt", PROMPT_BOX, ["Talk"], PROMPT_LETTERS)],
                        "box": [("the prompt", PROMPT_BOX, ["Listen", SWITCH_GUIDE], PROMPT_LETTERS)],
                        "treasure": [("the prompt", PROMPT_BOX, ["Pick up", SWITCH_GUIDE], PROMPT_LETTERS)]})
    g.check(s["hud_notices"]["map_action"]["key_guide"] == SWITCH_GUIDE, "the window's key guide", v)


# ---- the prompt over the bonfire's flame

REST_TEXT, REST_WORDS = 10010300, "Rest at the bonfire"
# The flame's yellow: red and green full, blue well below them.
FLAME_BAND = (340, 620, 590, 700)


def is_flame(pixel):
    r, gr, b = pixel[:3]
    return r >= 230 and gr >= 220 and b <= 200


def case_prompt_reads_over_the_bonfire_flame():
    # From the start, S for two seconds to the lit bonfire: its offer's prompt stands with
    # the flame burning behind its lines, held for the picture.
    script = w.route_script([("when", "player.landed = true within 1500"), (40, "down S"), (60, "up S"),
                             ("when", "hud_notices.map_action.current_message = %d within 120" % REST_TEXT),
                             (40, "up S")])
    p, r = headless(900, script, None, SAMPLE_ARGS)
    played(p, r, "the walk to the bonfire")
    lit = [x for x in r["bonfires"]["conditions"] if x["effect_states"] and x["effect_states"][-1][1] == 90000]
    g.check(lit, "the bonfire is not lit: %s" % r["bonfires"], p)
    # The picture 10 frames before the script's last line (40 frames after the offer stood).
    at = g.script_shift(p.stdout, int(script.splitlines()[-1].split()[0])) - 10
    v, s, pictures = in_a_window("prompt_reads_over_the_bonfire_flame", script, None, [("at_the_bonfire", at)],
                                 at + 10, SAMPLE_ARGS)
    same_road(p, v)
    # The flame stands behind the prompt: its yellow fills much of the band below the lines.
    image = g.read_png(pictures["at_the_bonfire"])
    share = g.region_share(image, FLAME_BAND, is_flame)
    g.check(share > 0.15, "the flame is not behind the prompt: %.2f of the band below it (%s)" %
            (share, pictures["at_the_bonfire"]))
    read_all(pictures, {"at_the_bonfire": [("the prompt", PROMPT_BOX, [REST_WORDS], PROMPT_LETTERS)]})


# ---- the second notice

SECOND_NOTICE = "Save data found. Your journey goes on from where it was last saved."


def character_saved_in_play():
    """The saves of a character made by New Game whose run ended in the world (saved in
    play, never quit): the first start's route up to the world, then a step."""
    kept = os.path.join(g.SCRATCH, "saved-in-play")
    if os.path.isdir(kept):
        return kept
    route = w.ROUTE.split("600 tap End")[0] + "700 tap W\n"
    p, r = w.headless(1400, route)
    g.check(p.returncode == 0 and "input script played out" in p.stdout and r["game"]["completed_saves"] >= 1,
            "the new character's play: %s %s" % (r.get("exit_reason"), r["game"]), p)
    os.makedirs(kept)
    for name in SAVE_FOLDERS:
        shutil.copytree(os.path.join(g.SCRATCH, name), os.path.join(kept, name))
    return kept


def case_second_notice_for_a_new_game_character():
    saves = character_saved_in_play()
    script = w.route_script([("when", "title.general_dialog.type = 1 within 600"), (19, "tap Return"),
                             ("when", "title.general_dialog.type = 6 within 300"),
                             ("when", "title.general_dialog.type = 1 within 900"), (QUESTION_HOLD, "tap Return"),
                             ("when", "title.dialog.visible = true within 900")] + TITLE_AGAIN)
    p, r = headless(1500, script, saves)
    played(p, r, "the start after the new character's play")
    shown = title_events(r, "dialog_message", 45122)
    g.check(len(shown) == 1, "the second notice: %s" % r["title"]["events"][-30:], p)
    started = title_events(r, "started", 1)
    g.check(started and r["title"]["dialog"]["has_saves"], "the title: %s" % r["title"]["dialog"], p)
    shots = [("second_notice", shown[0] + QUESTION_HOLD // 2), ("title", started[0] + 15)]
    v, s, pictures = in_a_window("second_notice_for_a_new_game_character", script, saves, shots, started[0] + 30)
    same_road(p, v)
    read_all(pictures, {"second_notice": [("the body", w.DIALOG_BODY, [SECOND_NOTICE], None)],
                        "title": [("the title's items", w.TITLE_ITEMS,
                                   [x for x in TITLE_WITH_SAVE if x != "Load Game"], w.TITLE_LETTERS)]})

# ---- the whole road in the game

# The first start's four option screens, each left with Return on its first row.
OPTIONS_IN_TURN = [m for state, active in ((59, 2), (19, 11), (177, 2), (176, 2))
                   for m in (("when", "menu.states.%d = %d within 600" % (state, active)), (20, "tap Return"))]
# The sheet's name row: "Wrenx" typed, the x taken back, the keypad's Enter; Return on each
# later row and "done": the character stands in the world.
NAMED_AND_DONE = ([(30, "tap Return"), ("when", "menu.states.30 = 5 within 300")] +
                  [(3, "char %d" % ord(c)) for c in "Wrenx"] + [(6, "tap Backspace"), (6, "tap Keypad_Enter")] +
                  [(15, "tap Return")] * 15 +
                  [("when", 'character_creation.confirmed.name = "%s" within 300' % w.NAME),
                   ("when", "player.landed = true within 1500")])
# The title's "Load Game" (where its cursor starts with a save) and the list's first row:
# the character stands in the world and walks (W for two seconds).
LOAD_AND_WALK = [(30, "tap Return"), ("when", "profile_list.rows >= 1 within 300"), (40, "tap Return"),
                 ("when", "player.landed = true within 1500"), (60, "down W"), (60, "up W")]
TITLE_WITHOUT_SAVE = ["New Game", "PC Settings", "Key Settings", "Quit Game", "Online Guide"]


def road_frame(p, script, text):
    """The frame the run reached the script's first line ending with `text`."""
    return road_frames(p, script, text)[0]


def road_frames(p, script, text):
    """The frames the run reached each of the script's lines ending with `text`."""
    return [g.script_shift(p.stdout, int(l.split()[0])) for l in script.splitlines() if l.endswith(text)]


# The new game's first map's road to the vale, a region behind its start: S (back, the
# camera behind the player) walks into it and the player goes on to the sample block's
# start, in front of the talker.
VALE = "m10_00_00_00"
TO_THE_VALE = [(60, "down S"), ("when", "map_changes >= 1 within 300"), (1, "up S"),
               ("when", 'player.track.map = "%s" within 900' % VALE), ("when", "player.landed = true within 900")]
# The fight from the box: the lock-on (O) on the enemy that has come near, W held toward it
# with the right hand's blows (H), then the blows alone, until it falls.
ENEMY_HP = "world.characters.0.hp"
THE_FIGHT = ([(60, "tap O"), (10, "down W")] + [(30, "tap H")] * 6 + [(1, "up W")] + [(30, "tap H")] * 12 +
             [("when", "%s <= 0 within 600" % ENEMY_HP)])
# The key where the enemy fell: its "Pick up" is the second of the offers there (after the
# region's "Listen"); Left Alt to it and Q takes it.
KEY_PICK_UP_TEXT = 10010102
THE_KEY = [("when", "hud_notices.map_action.offer_messages.1 = %d within 300" % KEY_PICK_UP_TEXT), (30, "tap Left_Alt"),
           ("when", "hud_notices.map_action.current_message = %d within 30" % KEY_PICK_UP_TEXT), (30, "tap Q"),
           ("when", "player_actions.goods_changes >= 2 within 120")]
# To the locked door (8.5, 0, 2) by the camera keys and W, each leg waiting on the camera's
# forward row and the player's position: along -z to z 0, along +x to x 8, then along +z
# to z 0.9, before the door's -z face; Q there opens it with the key (the door's flag, the
# second of the flags the report follows, comes on).
THE_DOOR = [(30, "down J"), ("when", "camera.world_rows.10 <= -0.97 within 600"), (1, "up J"),
            (10, "down W"), ("when", "player.position.2 <= 0.0 within 400"), (1, "up W"),
            (10, "down L"), ("when", "camera.world_rows.8 >= 0.97 within 600"), (1, "up L"),
            (10, "down W"), ("when", "player.position.0 >= 8.0 within 600"), (1, "up W"),
            (10, "down J"), ("when", "camera.world_rows.10 >= 0.97 within 600"), (1, "up J"),
            (10, "down W"), ("when", "player.position.2 >= 0.9 within 400"), (1, "up W"),
            (20, "tap Q"), ("when", "world_items.flags_on.1.1 >= 0 within 300")]
KEY, GOODS, DOOR_FLAG = 2090, 0x40000000, 11000161


def case_keyboard_player_in_the_game():
    # 1. One road from a first start, keys only: the notices, the title, New Game, the
    # option screens, the sheet; a name typed, corrected (Backspace) and ended, the sheet
    # left (Backspace) to the title; New Game again (the option screens again: nothing is
    # saved yet), the sheet anew, the name "Wren" typed with a correction and the sheet
    # done. The new character walks from the new game's first map into the sample block:
    # the talk with each of its menus in turn, each left with Backspace and the talk
    # started again with Q; "Farewell"; the walk to the box, whose prompt offers two
    # actions, Left Alt to the treasure's "Pick up" and Q takes it; the fight until the
    # enemy falls, its key taken where it fell, the walk to the locked door, which the key
    # opens. Then the quit, the title road, "Load Game" and the list's first row: the
    # character stands and walks.
    left = [("when", "menu.states.30 = 2 within 900"), (30, "tap Return"), ("when", "menu.states.30 = 5 within 300"),
            (20, "char 87"), (3, "char 114"), (3, "char 120"), (5, "tap Backspace"), (5, "tap Return"),
            ("when", "menu.states.30 = 2 within 120"), (30, "tap Backspace")]
    made = (FIRST_START + OPTIONS_IN_TURN + left + TITLE_AGAIN + [(29, "tap Return")] + OPTIONS_IN_TURN +
            [("when", "menu.states.30 = 2 within 900")] + NAMED_AND_DONE + TO_THE_VALE)
    # The talk's choices' values, in its menu's order, from the road up to its choices.
    to_the_choices = [(100, "tap Q"), ("when", "%s = %d within 900" % (TALK_UNIT, CHOOSING)), (30, "tap Down")]
    q, t_ = headless(3500, w.route_script(made + to_the_choices), None, drawn=False)
    played(q, t_, "the road to the talk's first choices")
    values = t_["messages"]["choice_values"]
    g.check(all(v in values for _, v, _ in TALK_MENUS), "the talk's choices: %s" % values, q)
    farewell = t_["messages"]["choices"].index("Farewell")
    road = w.route_script(made + talk_moves(values)[1:] + [(30, "tap Down")] * farewell + [
        (30, "tap Return"), ("when", "hud_notices.map_action.current_message = 100000 within 600")] + w.TO_THE_BOX + [
        ("when", "hud_notices.map_action.offers = 2 within 300"),
        ("when", "hud_notices.map_action.current_message = %d within 60" % LISTEN_TEXT), (30, "tap Left_Alt"),
        ("when", "hud_notices.map_action.current_message = %d within 30" % PICK_UP_TEXT), (30, "tap Q"),
        ("when", "player_actions.goods_changes >= 1 within 120")] + THE_FIGHT + THE_KEY + THE_DOOR +
        w.quit_from_the_system_menu() + w.title_road_again() + LOAD_AND_WALK)
    end = 9000
    p, r = headless(end, road, None, drawn=False)
    played(p, r, "the road from the first start to the load")
    phases = r["character_creation"]["phases"]
    sheets = [f for f, v in phases if v == 2]
    gone = [f for f, v in phases if v == 6]
    back = [f for f in sheets if gone and f > gone[0]]
    g.check(sheets and gone and back and sheets[0] < gone[0], "the sheet, left and back: %s" % phases, p)
    g.check(r["character_creation"]["confirmed"]["name"] == w.NAME, "the sheet's name: %s" %
            r["character_creation"]["confirmed"], p)
    changes = r["map_changes"]
    g.check(changes and changes[0]["map"] == 10 << 24 and changes[0]["arrival_frame"] > 0,
            "the made character did not walk into the sample block: %s" % changes, p)
    chosen = [v_ for _, v_ in r["messages"]["chosen_history"]]
    g.check(chosen[:len(TALK_MENUS)] == [x for _, x, _ in TALK_MENUS], "the choices made: %s" % chosen, p)
    # The fight, the key and the door, as the report saw them.
    enemy = [c for c in r["character_actions"] if c["character"] == "c2230_0000"]
    g.check(enemy and enemy[0]["lot_frame"] > changes[0]["arrival_frame"], "the enemy did not fall: %s" % enemy, p)
    items = r["world_items"]
    keys = [i for i in items["items"] if i["lines"] == [[GOODS | KEY, 1]]]
    g.check(len(keys) == 1 and keys[0]["first_frame"] == enemy[0]["lot_frame"] and keys[0]["last_frame"] > 0,
            "the enemy's key was not taken where it fell: %s" % items["items"], p)
    g.check([c for c in r["player_actions"]["goods_changes"] if c[0] == KEY and c[1] == 1],
            "the key did not come into the inventory: %s" % r["player_actions"]["goods_changes"], p)
    opened = dict((f, frame) for f, frame in items["flags_on"]).get(DOOR_FLAG, -1)
    g.check(opened > keys[0]["last_frame"], "the locked door did not open after the key was taken: %s" %
            items["flags_on"], p)
    g.check(r["profile_list"]["chosen"] == 0 and r["game_data"]["last_load_result"] == 0 and r["player"]["landed"],
            "the load: %s %s" % (r["profile_list"], r["player"]), p)
    saved = os.path.join(g.SCRATCH, "road-saved")
    shutil.rmtree(saved, ignore_errors=True)
    os.makedirs(saved)
    for name in SAVE_FOLDERS:
        shutil.copytree(os.path.join(g.SCRATCH, name), os.path.join(saved, name))
    # The second part (the damaged save restored) needs only this save: it plays in a process
    # of its own (its own scratch folder and X servers) while the road plays in the window.
    second = subprocess.Popen([sys.executable, os.path.abspath(__file__), g.PROGRAM, "restored_save_of_the_road"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              env=dict(os.environ, GW_ROAD_SAVED=saved))
    try:
        road_pictures(p, r, road, end, back)
    finally:
        out = second.communicate(timeout=2400)[0]
    print(out.rstrip())
    g.check(second.returncode == 0, "the damaged save's part (restored_save_of_the_road) failed:\n%s" % out[-6000:])


def road_pictures(p, r, road, end, back):
    """The road's window run: its pictures against the headless run `p` (report `r`) of the
    same road (`back`: the frames the sheet came back in)."""
    started = title_events(r, "started", 1)
    lists = [f for f, v in r["profile_list"]["scene_states"] if v == 4]
    g.check(len(started) >= 3 and lists, "the title's starts %s, the list %s" % (started, r["profile_list"]), p)
    # The pictures, all of the one road: the first start's screens, each talk menu as it
    # stands and the choices each time they came back, the box's and the treasure's prompts,
    # the key's, and the title and the list after the quit.
    shots = [("title_after_the_sheet", started[1] + 15), ("sheet_again", back[0] + 45)]
    choices_again = road_frames(p, road, "%s = %d within 900" % (TALK_UNIT, CHOOSING))[1:]
    for k, (name, _, shown) in enumerate(TALK_MENUS):
        shots += [(name, road_frame(p, road, shown + " within 300") + MENU_HOLD // 2),
                  ("choices_after_the_%s" % name, choices_again[k] + 20)]
    box_switch, key_switch = road_frames(p, road, "tap Left_Alt")[:2]
    shots += [("box", box_switch - 10), ("treasure", box_switch + 20), ("key", key_switch + 20),
              ("title_with_the_save", started[-1] + 15), ("load_list", lists[0] + 25)]
    v, s, pictures = in_a_window("keyboard_player_in_the_game-1-the-road", road, None, shots, end)
    played(v, s, "the road in the window")
    after_the_quit = w.quit_from_the_system_menu() + w.title_road_again() + LOAD_AND_WALK
    same_road(p, v, loose_tail=sum(1 for gap, _ in after_the_quit if gap == "when"))
    row = r["profile_list"]["rows"][0]
    g.check(row["name"] == w.NAME, "the list's row: %s" % row, p)
    reads = {
        "title_after_the_sheet": [("the title's items", w.TITLE_ITEMS, TITLE_WITHOUT_SAVE[1:], w.TITLE_LETTERS)],
        "sheet_again": [("the sheet's rows", w.SHEET_ROWS, w.SHEET_ROW_NAMES, w.SHEET_LETTERS)],
        "title_with_the_save": [("the title's items", w.TITLE_ITEMS, [x for x in TITLE_WITH_SAVE if x != "Load Game"],
                                 w.TITLE_LETTERS)],
        "load_list": [("the row's name", (470, 108, 700, 142), [w.NAME], 160)]}
    for step, _ in shots:
        if step.startswith("choices"):
            reads[step] = [("the choices", w.TALK_CHOICES, r["messages"]["choices"], None)]
    # The shop's rows as the road stopped at its picture lists them.
    q, t_ = headless(dict(shots)["shop"], road, None, drawn=False)
    reads["shop"] = [("the shop's rows", w.SHOP_ROWS, t_["shop_menu"]["row_names"], None)]
    reads["box"] = [("the prompt", PROMPT_BOX, ["Listen", SWITCH_GUIDE], PROMPT_LETTERS)]
    reads["treasure"] = [("the prompt", PROMPT_BOX, ["Pick up", SWITCH_GUIDE], PROMPT_LETTERS)]
    reads["key"] = [("the prompt", PROMPT_BOX, ["Pick up", SWITCH_GUIDE], PROMPT_LETTERS)]
    read_all(pictures, reads)
    print("the road read: the first start, the sheet, the talk with its menus, the box, the treasure, the fight, "
          "the key, the door, the quit and the load")


def restored_save_of_the_road():
    # 2. The character's save file (the road's, in the folder GW_ROAD_SAVED) damaged (cut
    # short): the restore question, "Yes" (Left, Return), the notice naming the copy, the
    # title, "Load Game" and the list's row: the character stands and walks on.
    saved = os.environ.get("GW_ROAD_SAVED", "")
    g.check(os.path.isdir(saved), "GW_ROAD_SAVED names no folder of the road's saves: %r" % saved)
    damaged = os.path.join(g.SCRATCH, "road-damaged")
    shutil.rmtree(damaged, ignore_errors=True)
    shutil.copytree(saved, damaged)
    with open(os.path.join(damaged, SAVE_FILE), "r+b") as f:
        f.truncate(2 * 1024 * 1024)
    again = w.route_script(TO_THE_QUESTION + [(QUESTION_HOLD, "tap Left"), (20, "tap Return")] + KEPT_NOTICE +
                           TITLE_AGAIN + LOAD_AND_WALK)
    p, r = headless(3000, again, damaged, drawn=False)
    played(p, r, "the damaged save restored")
    g.check(r["kept_aside"]["saves"] and r["kept_aside"]["saves"][0]["kept"], "no copy kept: %s" % r["kept_aside"], p)
    g.check(r["profile_list"]["rows"] and r["profile_list"]["rows"][0]["name"] == w.NAME and
            r["game_data"]["last_load_result"] == 0 and r["player"]["landed"],
            "the restored character: %s %s" % (r["profile_list"], r["player"]), p)
    asked = title_events(r, "dialog_message", 45300)
    noticed = title_events(r, "dialog_message", 0)
    started = title_events(r, "started", 1)
    lists = [f for f, v_ in r["profile_list"]["scene_states"] if v_ == 4]
    g.check(asked and noticed and started and lists, "the restore's road: %s" % r["title"]["events"][-30:], p)
    shots = [("restore_question", asked[0] + QUESTION_HOLD // 2), ("kept_notice", noticed[0] + QUESTION_HOLD // 2),
             ("title_after_the_restore", started[0] + 15), ("load_list_after_the_restore", lists[0] + 25)]
    v, s, pictures = in_a_window("keyboard_player_in_the_game-3-restored", again, damaged, shots, 3000)
    played(v, s, "the restore in the window")
    same_road(p, v)
    cursor_on_no(pictures["restore_question"])
    read_all(pictures, {
        "restore_question": [("the body", w.DIALOG_BODY, [RESTORE_QUESTION], None)],
        "kept_notice": [("the body", w.DIALOG_BODY, [KEPT_TEXT % "GLOAM0005 damaged"], None)],
        "title_after_the_restore": [("the title's items", w.TITLE_ITEMS,
                                     [x for x in TITLE_WITH_SAVE if x != "Load Game"], w.TITLE_LETTERS)],
        "load_list_after_the_restore": [("the row's name", (470, 108, 700, 142), [w.NAME], 160)]})
    print("the damaged save restored and played on read")


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}
# The road's second part, which keyboard_player_in_the_game runs in a process of its own.
CASES["restored_save_of_the_road"] = restored_save_of_the_road


def main():
    try:
        return g.run_case_from_arguments(CASES, "gloamward_road_check.py", "gloamward-road-")
    except g.Skipped as e:
        print("skipped: %s" % e)
        return g.SKIPPED


if __name__ == "__main__":
    sys.exit(main())
