#!/usr/bin/env python3
"""The screens a player opens in play, each played in a window with real key presses and read.

    gloamward_screens_check.py <gloamward> <case>

Each case plays its keys with the harness's input script in a window on an X server of its
own (OpenGL on Mesa), each step waiting on the report's conditions; a "shot" line keeps the
next frame's picture with the report as it stood, so each picture is read against what the
game held when it was taken, on the fixed-step clock and on the wall clock alike. The
pictures are read back by Tesseract (gloamward_text_check's reader) and by their pixels,
and kept in the test's artefacts folder (artefacts/<case>). Skipped (exit code 77) where
there is no Xvfb or no OpenGL context on its window.

level_up_rows_read_with_names_and_values: at the talker, Q and the choice "Grant me
strength": the level-up screen stands on a dark panel over the world and the HUD, its eight
rows name their statistics and show the character's values, its side lines the level and
the souls; Right raises the first row: its new value is one more, the next level's cost
and the souls left read, and no line of the screen stands over the HUD's boxes.

restore_defaults_in_play_restores_them: in play, the system menu's game options: the HUD
set off and the music one up, then "Restore defaults" (Right from OK, Return): the question
"Restore the default settings?" answers "Yes" / "No", its cursor on "No"; Left and Return
answer yes: the HUD shows again and the music is back at its default, and the screen stays.

damage_ring_dots_are_filled_marks: the enemy's blow lands on the player: the damage ring's
dots towards the enemy are filled marks (not debug wire frames).

inventory_names_the_flask_and_counts_it: the rester's start, End, Return: the inventory's
row reads "Healing Flask" (no stand-in) with its count 3; used once, 2; after the rest at
the bonfire, the bonfire's count; the standard error names no missing goods text.

tutorial_sign_reads_in_its_layout: the walk to the sign of the first block (the pad's
stick, as far as x -7.9), Q at once: the sign display stands with each value under its
label ("Sign of" the Wandering Warden, "Online plays", the grades' line with their letters
S to D over their shares) and the tutorial's own question, which its Yes / No answer.

offers_switch_by_left_alt_and_the_guide_goes_with_the_second: from the start to the door
beside the talker (the pad's stick), where the door's "Examine" and the talker's "Talk"
stand: the prompt reads "Examine" with the guide "Switch between actions"; Left Alt
switches it to "Talk"; on to the bonfire, where its rest is the only offer: the prompt
reads "Rest at the bonfire" with no guide under it, and Q rests there.

end_opens_the_menu_at_its_first_press: after a walk (W), End a few frames after the walk's
last picture opens the start menu at that first press, its tabs read; after the sign
display's answer, End again opens it at the first press.

bell_stands_until_the_yes_rings_it: W and D from the start to the question's region, Q:
"Ring the old bell?" (Yes / No) stands with the old bell hanging in its frame right of it;
Return answers yes: the bell and its frame are gone from the picture.

game_options_in_play_stand_on_their_panel: End, the system tab, "Game options": the option
rows stand on their dark panel over the start menu's tab row and the HUD (neither shows
through), their names read, and only the cursor's row shows the value's arrows.

spell_name_stands_under_its_box: the caster's start in play: the attuned spell's name
"Ember Ward" reads under the HUD's spell box (the first of its shortcut boxes), where the
weapons' boxes have their lines, and nowhere else on the HUD's right.

place_name_stands_on_its_plate: arriving at Lantern Bridge's block, its name is announced on
the dark plate the first block's name has, across the middle of the screen.

status_tab_reads_values_and_humanity: End, the start menu's status tab (Right, Right,
Return): the tab reads the character's level, souls, humanity, HP and its nine
statistics by name and value, as the report's player record holds them.
"""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as g  # noqa: E402
import gloamward_menus_check as m  # noqa: E402
import gloamward_road_check as road  # noqa: E402
import gloamward_text_check as t  # noqa: E402
import gloamward_window_read_check as w  # noqa: E402

SAMPLE_ARGS = ["--map", "m10_00_00_00"]
# The runs go without the harness's probes and with no dialog answered for the player, as a
# player sees the game, and print the program's own lines (--verbose).
PLAIN = ["--verbose"]


def headless(frames, script, args=()):
    """A headless run of the script up to `frames`: (run, report)."""
    p = g.run(PLAIN + ["--headless"] + list(args) + ["--frames", str(frames), "--report", g.report_path()],
              script=script, timeout=1800, plain=True, dialogs=True)
    return p, g.read_report(p)


# The frames a window run goes on after its last move before it ends.
PLAYED_OUT_FRAMES = 30


def in_a_window(case, moves, frames, args=(), saves=None):
    """The moves played in a window (from a copy of the saves and settings in the folder
    `saves`, else from none) until PLAYED_OUT_FRAMES after the last move, within `frames`;
    ("shot", name) moves keep, 30 frames after the move before, a picture named after the
    step with the report as it stood then. Only the frames up to each picture are drawn
    (DRAW_BEFORE_SHOTS; from the condition before it where one stands nearer): the cases
    read their pictures and the reports, nothing else of the frames between. (run, report,
    {step: (picture, report)})."""
    kept = g.artefact_folder(case)
    names, script_moves = [], []
    pending = 0
    for gap, what in moves:
        if what == "wait":
            pending = gap
            continue
        if gap == "shot":
            what, after = what if isinstance(what, tuple) else (what, 30)
            names.append(what)
            script_moves.append((after + pending, "shot %s" % os.path.join(kept, "%02d-%s.png" % (len(names), what))))
        else:
            script_moves.append((gap if gap == "when" else gap + pending, what))
        pending = 0
    # The run ends a second after the last move: the frames past it are read by nothing.
    script = w.route_script(script_moves + [(pending + PLAYED_OUT_FRAMES, "end")])

    def run_once():
        road.use_saves(saves)
        return g.run(PLAIN + list(args) + ["--frames", str(frames), "--report", g.report_path()], script=script,
                     timeout=2400, renderer="gl", plain=True, dialogs=True, logos=saves is not None,
                     draw_before_shots=g.DRAW_BEFORE_SHOTS)

    run = g.run_in_a_window(run_once)
    report = g.read_report(run)
    g.check(run.returncode == 0 and "input script played out" in run.stdout,
            "the script did not play out (%s; waits at %s)\n%s" %
            (report.get("exit_reason"), g.re.findall(r"input script waits at frame \d+[^\n]*", run.stdout)[-3:],
             run.stderr[-1500:]), run)
    shots = {}
    for k, name in enumerate(names):
        picture = os.path.join(kept, "%02d-%s.png" % (k + 1, name))
        g.check(os.path.exists(picture) and os.path.exists(picture + ".json"), "no picture of %s" % name, run)
        with open(picture + ".json") as f:
            shots[name] = (picture, json.load(f))
    return run, report, shots


def read_all(shots, reads):
    """Every step's texts read back from its picture (reads: {step: [(what, box, texts,
    brightness)]}); fails naming every step that does not read."""
    failed = []
    for step, boxes in reads.items():
        picture = shots[step][0]
        with open(picture + ".texts.json", "w") as f:
            json.dump([{"what": what, "box": box, "texts": texts} for what, box, texts, _ in boxes], f, indent=1)
        for what, box, texts, bright in boxes:
            try:
                t.check_read(picture, box, texts, "%s, %s" % (step, what), bright=bright)
            except g.Failure as e:
                failed.append(str(e))
        print("%s read" % step)
    g.check(not failed, "steps that do not read (pictures kept beside the texts):\n%s" % "\n".join(failed))


def read_numbers(picture, box, numbers, what, bright=150):
    """Each number is read, as a whole word, in the box (`bright`: as gloamward_text_check's
    reader takes it; None for coloured figures on their plates)."""
    seen = t.read(picture, box, bright=bright)
    found = g.re.findall(r"\d+", seen.replace("O", "0").replace("o", "0"))
    missing = [n for n in numbers if str(n) not in found]
    g.check(not missing, "%s: the numbers %s of %s are not read in %r (%s)" % (what, missing, numbers, seen, picture))


def is_panel(pixel):
    # The menus' dark panel (20, 26, 38) and the rows' plates on it (40, 48, 64).
    r, gr, b = pixel[:3]
    return r <= 60 and gr <= 70 and b <= 90 and b >= r


# ---- the level-up screen

TALK_UNIT = "talk.blocks.0.units.0.machine_state"
CHOOSING = 3
LEVEL_UP_CHOICE = 31
STAT_NAMES = ["Vitality", "Willpower", "Endurance", "Strength", "Dexterity", "Resistance", "Intelligence", "Faith"]
STAT_FIELDS = ["vitality", "willpower", "endurance", "strength", "dexterity", "durability", "magic", "faith"]
LEVEL_UP_NAMES = (110, 118, 400, 458)
LEVEL_UP_NOW = (400, 118, 504, 458)
LEVEL_UP_NEW = (520, 118, 780, 458)
LEVEL_UP_CONFIRM = (100, 458, 780, 498)
LEVEL_UP_SIDE = (820, 116, 1180, 340)
# The HUD's four item boxes and their captions, which the level-up screen's panel covers.
HUD_BOXES = (40, 470, 600, 560)


def talk_choices():
    """The talker's choices' values, from a run up to them."""
    first = w.route_script([("when", "player.landed = true within 1500"), (100, "tap Q"),
                            ("when", "%s = %d within 900" % (TALK_UNIT, CHOOSING)), (30, "tap Down")])
    p, r = headless(1200, first, SAMPLE_ARGS)
    g.check(p.returncode == 0 and "input script played out" in p.stdout, "the talk's first choices", p)
    return r["messages"]["choice_values"]


def player_stats(report):
    record = (report.get("game_data") or {}).get("player")
    g.check(record, "the report has no player record: %s" % report.get("game_data"))
    return record


def case_level_up_rows_read_with_names_and_values():
    values = talk_choices()
    g.check(LEVEL_UP_CHOICE in values, "the talk's choices: %s" % values)
    moves = [("when", "player.landed = true within 1500"), (100, "tap Q"),
             ("when", "%s = %d within 900" % (TALK_UNIT, CHOOSING))]
    moves += [(30, "tap Down")] * values.index(LEVEL_UP_CHOICE) + [
        (30, "tap Return"), ("when", "menu.states.23 = 2 within 300"), ("shot", "level_up_open"),
        (20, "tap Right"), ("when", "level_up.list.raised >= 1 within 120"), ("shot", "level_up_raised"),
        (20, "tap Backspace")]
    run, report, shots = in_a_window("level_up_rows_read_with_names_and_values", moves, 3000, SAMPLE_ARGS)
    picture, shown = shots["level_up_open"]
    stats = player_stats(shown)
    now = [stats[f] for f in STAT_FIELDS]
    read_all(shots, {"level_up_open": [("the rows' names", LEVEL_UP_NAMES, STAT_NAMES, 150),
                                       ("the confirm row", LEVEL_UP_CONFIRM, ["Level up"], 150),
                                       ("the side lines", LEVEL_UP_SIDE, ["Level", "Souls", "Souls left", "Next level"],
                                        150)]})
    read_numbers(picture, LEVEL_UP_NOW, sorted(set(now)), "the rows' values")
    read_numbers(picture, LEVEL_UP_NEW, sorted(set(now)), "the rows' new values")
    read_numbers(picture, LEVEL_UP_SIDE, [stats["soul_lv"], stats["soul"]], "the level and the souls")
    image = g.read_png(picture)
    covered = g.region_share(image, HUD_BOXES, is_panel)
    g.check(covered > 0.97, "the HUD's boxes show beside the level-up screen: %.2f of them is its panel (%s)" %
            (covered, picture))
    # Right raised the first row (Vitality) by one: its new value reads one more.
    picture, shown = shots["level_up_raised"]
    raised = shown["level_up"]["list"]["new_values"]
    g.check(raised[0] == now[0] + 1 and raised[1:] == now[1:], "the new values after Right: %s (from %s)" %
            (raised, now))
    read_numbers(picture, (520, 118, 780, 158), [now[0] + 1], "the first row's new value", bright=None)
    read_numbers(picture, (1080, 118, 1180, 158), [stats["soul_lv"] + 1], "the new level", bright=None)
    read_numbers(picture, (1020, 258, 1180, 298), [stats["soul"] - shown["level_up"]["list"]["cost"]],
                 "the souls left after the raise", bright=None)


# ---- the start menu's status tab

CASTER_ROW = 9001
EMBER = 351
STATUS_LEFT = (80, 150, 620, 380)
STATUS_RIGHT = (660, 150, 1200, 550)
STATUS_LEFT_NAMES = ["Level", "Souls", "Humanity", "HP", "Stamina"]
STATUS_RIGHT_NAMES = STAT_NAMES + ["Luck"]


def caster_args():
    """The sample block with the caster's start, which carries a humanity ember."""
    path = os.path.join(g.SCRATCH, "caster.properties")
    with open(path, "w") as f:
        f.write("Game.InitEquipParamId=%d\n" % CASTER_ROW)
    return SAMPLE_ARGS + ["--TLsysprop", path]


def to_the_status_tab(name):
    # End opens the start menu on its items tab; Right, Right to the status tab, Return.
    return [(60, "tap End"), ("when", "menu.states.8 = 5 within 120"), (40, "tap Right"), (30, "tap Right"),
            (30, "tap Return"), ("when", "menu.states.21 = 2 within 200"), ("shot", name), (10, "tap Backspace"),
            ("when", "menu.states.8 = 8 within 200"), (30, "tap Backspace"), ("when", "menu.request = 0 within 200")]


def case_status_tab_reads_values_and_humanity():
    # The status tab, then the ember used from the inventory (End, Return on the items tab,
    # Return on its first row, Return on "Use"), then the status tab again: its humanity is
    # the one the ember gave.
    moves = [("when", "player.landed = true within 1500")] + to_the_status_tab("status_before_the_ember") + [
        (60, "tap End"), ("when", "menu.states.8 = 5 within 120"), (40, "tap Return"),
        ("when", "menu.states.2 = 2 within 300"), (30, "tap Return"), ("when", "menu.states.2 = 4 within 300"),
        (30, "tap Return"), ("when", "player_actions.goods_changes >= 1 within 300"),
        ("when", "player_actions.special_effects_on = 0 within 900")] + to_the_status_tab("status_after_the_ember")
    run, report, shots = in_a_window("status_tab_reads_values_and_humanity", moves, 4000, caster_args())
    used = [c for c in report["player_actions"]["goods_changes"] if c[0] == EMBER]
    g.check(used, "the ember was not used: %s" % report["player_actions"]["goods_changes"], run)
    humanity = []
    for step in ("status_before_the_ember", "status_after_the_ember"):
        picture, shown = shots[step]
        stats = player_stats(shown)
        read_all(shots, {step: [("the left half's names", STATUS_LEFT, STATUS_LEFT_NAMES, 150),
                                ("the right half's names", STATUS_RIGHT, STATUS_RIGHT_NAMES, 150)]})
        read_numbers(picture, STATUS_LEFT, [stats["soul_lv"], stats["soul"], stats["humanity"], stats["hp"],
                                            stats["max_hp"]], "%s, the left half's values" % step)
        read_numbers(picture, STATUS_RIGHT, sorted(set(stats[f] for f in STAT_FIELDS + ["luck"])),
                     "%s, the statistics" % step)
        humanity.append(stats["humanity"])
    g.check(humanity[1] > humanity[0], "the humanity the status tab showed: %s (the ember gives one)" % humanity)


# ---- the inventory's names and counts

RESTER_ROW = 9002
FLASK = 210
FLASK_NAME = "Healing Flask"
INVENTORY_ROWS = (100, 200, 528, 376)
INVENTORY_COUNTS = (528, 200, 600, 376)
REST_TEXT = 10010300


def rester_args():
    """The sample block with the rester's start, whose goods are three healing flasks."""
    path = os.path.join(g.SCRATCH, "rester.properties")
    with open(path, "w") as f:
        f.write("Game.InitEquipParamId=%d\n" % RESTER_ROW)
    return SAMPLE_ARGS + ["--TLsysprop", path]


def to_the_inventory(name):
    # End opens the start menu on its items tab, Return its inventory; held for the
    # picture, then Backspace twice closes it.
    return [(60, "tap End"), ("when", "menu.states.8 = 5 within 120"), (40, "tap Return"),
            ("when", "menu.states.2 = 2 within 300"), ("shot", name)]


def flask_count(report):
    return sum(e["count"] for e in player_stats(report)["inventory"] if e["item_id"] == FLASK)


def case_inventory_names_the_flask_and_counts_it():
    # The rester's three flasks in the inventory (End, Return): the row reads "Healing
    # Flask" and its count 3; one used (Return on the row, Return on "Use"): 2; the rest at
    # the bonfire (S for two seconds, Q) refills them: the count reads the bonfire's.
    moves = [("when", "player.landed = true within 1500")] + to_the_inventory("inventory_at_the_start") + [
        (10, "tap Return"), ("when", "menu.states.2 = 4 within 300"), (30, "tap Return"),
        ("when", "player_actions.goods_changes >= 1 within 300"),
        ("when", "player_actions.special_effects_on = 0 within 900"), ("when", "menu.request = 0 within 300")]
    moves += to_the_inventory("inventory_after_a_use") + [
        (10, "tap Backspace"), (30, "tap Backspace"), ("when", "menu.request = 0 within 300"),
        (40, "down S"), (60, "up S"), ("when", "hud_notices.map_action.current_message = %d within 120" % REST_TEXT),
        (20, "tap Q"), ("when", "player_actions.goods_changes >= 2 within 300"), (60, "tap Backspace"),
        (30, "tap Backspace"), ("when", "menu.request = 0 within 300")]
    moves += to_the_inventory("inventory_after_the_rest")
    run, report, shots = in_a_window("inventory_names_the_flask_and_counts_it", moves, 4000, rester_args())
    counts = []
    for step in ("inventory_at_the_start", "inventory_after_a_use", "inventory_after_the_rest"):
        picture, shown = shots[step]
        count = flask_count(shown)
        read_all(shots, {step: [("the flask's row", INVENTORY_ROWS, [FLASK_NAME], 150)]})
        read_numbers(picture, INVENTORY_COUNTS, [count], "%s, the flask's count" % step)
        counts.append(count)
    g.check(counts[1] == counts[0] - 1 and counts[2] > counts[1], "the flask counts read: %s" % counts)
    g.check("GoodsName" not in run.stderr and "GoodsCaption" not in run.stderr,
            "texts missing on the standard error: %s" % [l for l in run.stderr.splitlines() if "Goods" in l])


# ---- Restore defaults in play

ENV_OPTIONS = "menu.states.19"
HUD_ROW, MUSIC_ROW, OK_ROW = 8, 9, 13


def case_restore_defaults_in_play_restores_them():
    # In play: End, the system tab (Left), Return, "Game options" (Return); the HUD's row
    # (Down x 8) Off (Right), the music's row (Down) one up (Right); down to OK (Down x 4),
    # Right to "Restore defaults", Return: the question; Left, Return answers it yes: the
    # HUD shows again and the music is back at its default, on the screen and in the game.
    moves = [("when", "player.landed = true within 1500"), (60, "tap End"), ("when", "menu.states.8 = 5 within 120"),
             (40, "tap Left"), (30, "tap Return"), ("when", "menu.states.42 = 2 within 200"), (30, "tap Return"),
             ("when", "%s = 11 within 300" % ENV_OPTIONS)]
    moves += [(15, "tap Down")] * HUD_ROW + [(15, "tap Right"), (15, "tap Down"), (15, "tap Right")]
    moves += [(15, "tap Down")] * (OK_ROW - MUSIC_ROW) + [(15, "tap Right"), ("shot", "options_changed"),
                                                          (10, "tap Return"),
                                                          (40, "wait"), 
                                                          ("shot", "defaults_question"), (10, "tap Left"),
                                                          (20, "tap Return"),
                                                          (40, "wait"),
                                                          ("shot", "options_restored")]
    run, report, shots = in_a_window("restore_defaults_in_play_restores_them", moves, 3000, SAMPLE_ARGS)

    def music(step):
        return shots[step][1]["options"]["changes"]["music_volume"][-1][1]

    def hud_shown(step):
        return (shots[step][1].get("hud") or {}).get("visible")

    default_music = report["options"]["changes"]["music_volume"][0][1]
    g.check(music("options_changed") == default_music + 1 and hud_shown("options_changed") is False,
            "the options set: music %s (default %s), HUD shown %s" % (music("options_changed"), default_music,
                                                                      hud_shown("options_changed")))
    asked = shots["defaults_question"][1]["title"]["general_dialog"]
    g.check(asked and asked["body"] == "Restore the default settings?" and asked["cursor"] == 1,
            "the question as shown: %s" % asked)
    g.check(music("defaults_question") == default_music + 1, "the options changed before the answer")
    # Yes restores the defaults and the screen stays (the active state, 11).
    g.check(music("options_restored") == default_music and hud_shown("options_restored") is True,
            "after yes: music %s (default %s), HUD shown %s" % (music("options_restored"), default_music,
                                                                hud_shown("options_restored")))
    state = shots["options_restored"][1]["options"]["changes"]["state_19"][-1][1]
    g.check(state == 11, "the options screen after the answer: state %s" % state)
    read_all(shots, {"defaults_question": [("the body", w.DIALOG_BODY, ["Restore the default settings?"], None),
                                           ("the first answer", (410, 405, 630, 445), ["Yes"], None),
                                           ("the second answer", (650, 405, 870, 445), ["No"], None)],
                     "options_changed": [("the HUD's value", (466, 388, 700, 420), ["Off"], 150)],
                     "options_restored": [("the HUD's value", (466, 388, 700, 420), ["On"], 150)]})
    read_numbers(shots["options_restored"][0], (480, 426, 540, 454), [default_music], "the music's value")


# ---- the old bell

QUESTION_PROMPT = 10010420
QUESTION_FLAG = 11000541
# Where the bell and its frame stand in the picture at the question's region: right of the
# player on the far wall, beside the question's box (which ends at x 940).
BELL_BOX = (950, 260, 1220, 620)


def is_bell(pixel):
    # The bell's bronze and its frame's wood, lit: warm browns, red above green above blue.
    # Nothing else in the box is warm: the floor is green, the wall blue-grey, the sky grey.
    r, gr, b = pixel[:3]
    return r >= 40 and r >= gr + 12 and gr >= b + 6


def case_bell_stands_until_the_yes_rings_it():
    # W and D ahead and to the right, D let go on the walk along the wall, W held until the
    # question's prompt stands, then Q: the question stands beside the bell. Return (its
    # cursor on "Yes") answers yes: the question's flag comes on and the bell's piece is
    # hidden: its pixels are gone.
    moves = [("when", "player.landed = true within 1500"), (30, "down W"), (0, "down D"),
             ("when", "player.position.0 <= -5.0 within 400"), (0, "up D"),
             ("when", "hud_notices.map_action.current_message = %d within 300" % QUESTION_PROMPT), (0, "up W"),
             (30, "tap Q"), ("when", "title.general_dialog.type = 8 within 200"), ("shot", "bell_question"),
             (10, "tap Return"), ("when", "world_items.flags_on.0.1 >= 1 within 200"), (60, "wait"),
             ("shot", "bell_rung")]
    run, report, shots = in_a_window("bell_stands_until_the_yes_rings_it", moves, 2400, SAMPLE_ARGS)
    flags = dict((f, frame) for f, frame in report["world_items"]["flags_on"])
    g.check(flags.get(QUESTION_FLAG, -1) > 0, "the yes did not set the question's flag: %s" % flags, run)
    standing = g.region_share(g.read_png(shots["bell_question"][0]), BELL_BOX, is_bell)
    rung = g.region_share(g.read_png(shots["bell_rung"][0]), BELL_BOX, is_bell)
    g.check(standing >= 0.08, "no bell beside the question: %.3f of %s is bronze or wood (%s)" %
            (standing, BELL_BOX, shots["bell_question"][0]))
    g.check(rung <= 0.002, "the bell still stands after the yes: %.3f of %s is bronze or wood (%s)" %
            (rung, BELL_BOX, shots["bell_rung"][0]))
    read_all(shots, {"bell_question": [("the body", w.DIALOG_BODY, ["Ring the old bell?"], None),
                                       ("the first answer", (410, 405, 630, 445), ["Yes"], None),
                                       ("the second answer", (650, 405, 870, 445), ["No"], None)]})


# ---- the place names' plate

# The map name's plate (48, 64, 96) across the middle of the screen, and the place's name on
# it.
PLACE_PLATE = (440, 326, 840, 388)


def is_place_plate(pixel):
    return all(abs(c - k) <= 14 for c, k in zip(pixel[:3], (48, 64, 96)))


def case_place_name_stands_on_its_plate():
    moves = [("when", "player.landed = true within 1500"), ("when", "messages.text_effects.0.1 = 8 within 900"),
             ("shot", ("announced", 20))]
    run, report, shots = in_a_window("place_name_stands_on_its_plate", moves, 1500, ["--map", "m10_01_00_00"])
    picture, shown = shots["announced"]
    g.check(shown["messages"]["place_name"] == "Lantern Bridge", "the announced place: %s" % shown["messages"], run)
    covered = g.region_share(g.read_png(picture), PLACE_PLATE, is_place_plate)
    g.check(covered > 0.6, "no plate under the place's name: %.2f of %s is the plate (%s)" % (covered, PLACE_PLATE,
                                                                                               picture))
    read_all(shots, {"announced": [("the place's name", PLACE_PLATE, ["Lantern Bridge"], 150)]})


# ---- the spell's name on the HUD

SPELL_NAME = "Ember Ward"
# Under the HUD's first shortcut box (the spell's, x 40 to 96, y 480 to 536); the HUD's
# right half above the souls.
UNDER_THE_SPELL_BOX = (36, 534, 186, 562)
HUD_RIGHT = (700, 560, 1280, 670)


def case_spell_name_stands_under_its_box():
    moves = [("when", "player.landed = true within 1500"), (60, "wait"), ("shot", "spell")]
    run, report, shots = in_a_window("spell_name_stands_under_its_box", moves, 1200, caster_args())
    picture = shots["spell"][0]
    read_all(shots, {"spell": [("the spell's name", UNDER_THE_SPELL_BOX, [SPELL_NAME], 150)]})
    seen = t.read(picture, HUD_RIGHT, bright=150)
    g.check("Ember" not in seen and "Ward" not in seen, "the spell's name also stands at the right: %r (%s)" %
            (seen, picture))


# ---- the game options in play

# The start menu's chosen tab ("System") and the HUD's HP bar and its right-hand box, which
# the options' panel covers; the option rows' arrow columns (each row 36 pixels down from
# y 100; the left arrow at x 470, the right one at x 702).
SYSTEM_TAB = (910, 82, 1030, 118)
HUD_HP_BAR = (60, 38, 150, 56)
HUD_RIGHT_BOX = (510, 482, 545, 533)
ARROW_COLUMNS = ((470, 478), (702, 710))
VALUE_ROWS = 13
CAMERA_SPEED_ROW = 2


def is_arrow(pixel):
    # The option arrows' cream (232, 216, 160).
    return all(abs(c - k) <= 24 for c, k in zip(pixel[:3], (232, 216, 160)))


def case_game_options_in_play_stand_on_their_panel():
    # In play: End, the system tab (Left), Return, "Game options" (Return), Down twice to
    # the camera speed's row.
    moves = [("when", "player.landed = true within 1500"), (60, "tap End"), ("when", "menu.states.8 = 5 within 120"),
             (40, "tap Left"), (30, "tap Return"), ("when", "menu.states.42 = 2 within 200"), (30, "tap Return"),
             ("when", "%s = 11 within 300" % ENV_OPTIONS), (15, "tap Down"), (15, "tap Down"), ("shot", "options")]
    run, report, shots = in_a_window("game_options_in_play_stand_on_their_panel", moves, 2400, SAMPLE_ARGS)
    picture = shots["options"][0]
    image = g.read_png(picture)
    for what, box in (("the start menu's system tab", SYSTEM_TAB), ("the HUD's HP bar", HUD_HP_BAR),
                      ("the HUD's right-hand box", HUD_RIGHT_BOX)):
        covered = g.region_share(image, box, is_panel)
        g.check(covered > 0.97, "%s shows through the game options: %.2f of %s is their panel (%s)" %
                (what, covered, box, picture))
    arrows = []
    for r in range(VALUE_ROWS):
        top = 100 + 36 * r
        arrows.append([g.region_share(image, (x0, top + 4, x1, top + 26), is_arrow) > 0.3 for x0, x1 in ARROW_COLUMNS])
    g.check(arrows[CAMERA_SPEED_ROW] == [True, True], "the cursor's row shows no arrows: %s (%s)" % (arrows, picture))
    others = [r for r in range(VALUE_ROWS) if r != CAMERA_SPEED_ROW and any(arrows[r])]
    g.check(not others, "rows off the cursor show the value's arrows: %s (%s)" % (others, picture))
    read_all(shots, {"options": [("the rows' names", w.OPTION_NAMES, ["Camera speed", "Heads-up display",
                                                                     "Music volume", "Restore defaults"],
                                  w.OPTION_LETTERS)]})


# ---- the damage ring

def is_ring_red(pixel):
    # The ring's dots: (0.4, 0.1, 0.1) of full colour.
    r, gr, b = pixel[:3]
    return 80 <= r <= 130 and gr <= 45 and b <= 45


def ring_marks(image):
    """The dark red pixels on the damage ring's ellipse (480 x 270 about the screen's
    middle), every second pixel: (their count, the share of them whose eight neighbours
    two pixels away are dark red too). A filled mark is mostly inside; a wire frame's
    lines have almost no inside."""
    width, height, rows = image
    mask = set()
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            e = ((x - 640) / 480.0) ** 2 + ((y - 360) / 270.0) ** 2
            if 0.6 <= e <= 1.5 and is_ring_red(rows[y][x]):
                mask.add((x, y))
    inside = sum(1 for x, y in mask if all((x + dx, y + dy) in mask for dx in (-2, 0, 2) for dy in (-2, 0, 2)))
    return len(mask), inside / float(len(mask)) if mask else 0.0


def case_damage_ring_dots_are_filled_marks():
    # The enemy's blow lands on the player (the harness's blow of the sample enemy at frame
    # 400, as a blow of its own would): the damage ring's dots at the screen's edge towards
    # the enemy are filled marks, not the wire frames of debug drawing.
    moves = [("when", "player.landed = true within 1500"),
             ("when", "hud_notices.damage_ring.dot_frames.count >= 2 within 600"), ("shot", ("hit", 1))]
    run, report, shots = in_a_window("damage_ring_dots_are_filled_marks", moves, 1200,
                                     SAMPLE_ARGS + ["--hit-player-at", "400", "c2230_0000", "223300"])
    picture, shown = shots["hit"]
    g.check(shown["hud_notices"]["damage_ring"]["hits"], "no hit on the player: %s" % shown["hud_notices"])
    count, inside = ring_marks(g.read_png(picture))
    g.check(count >= 100, "no dot of the damage ring in %s (%d dark red pixels)" % (picture, count))
    g.check(inside >= 0.5, "the damage ring's dots are lines, not filled marks: %.2f of their %d pixels inside (%s)" %
            (inside, count, picture))


# ---- the tutorial's sign

SIGN_LABELS = (410, 195, 598, 280)
SIGN_VALUES = (596, 195, 890, 280)
SIGN_GRADES = (410, 280, 890, 380)
SIGN_QUESTION = (410, 436, 890, 474)
SIGN_QUESTION_TEXT = "Signs call help from other worlds. Call for help?"


def case_tutorial_sign_reads_in_its_layout():
    # From the start along the pad's stick to the sign's region (x -7.9), then Q three
    # frames after the walk stops: the sign display opens at that first press, and stands
    # read: its labels beside their values, the grade letters over their shares, the
    # tutorial's question over its answers.
    moves = [("when", "player.landed = true within 1500"), (60, "axis pad.lx 0.56"), (0, "axis pad.ly 0.83"),
             ("when", "player.position.0 <= -7.9 within 400"), (1, "axis pad.lx 0"), (0, "axis pad.ly 0"),
             (3, "tap Q"), ("when", "online_menus.sign_display.state = 3 within 120"), ("shot", "sign"),
             (10, "tap Left"), ("when", "online_menus.sign_display.cursor.row = 0 within 60"), (10, "tap Return"),
             ("when", "online_menus.sign_display.state = 0 within 120")]
    run, report, shots = in_a_window("tutorial_sign_reads_in_its_layout", moves, 1500, SAMPLE_ARGS)
    picture, shown = shots["sign"]
    menus = shown["online_menus"]
    g.check(menus["shown"].get("SosDisp.text_question", [])[-1:] == [SIGN_QUESTION_TEXT],
            "the sign display's question: %s" % menus["shown"].get("SosDisp.text_question"))
    g.check(menus["sign_display"]["answers"] == ["Yes", "No"], "the answers: %s" % menus["sign_display"]["answers"])
    read_all(shots, {"sign": [("the labels", SIGN_LABELS, ["Sign of", "Online plays"], 150),
                              ("the owner", SIGN_VALUES, ["Wandering Warden"], 150),
                              ("the grades", SIGN_GRADES, ["Grades", "S", "A", "B", "C", "D", "0.0%"], 150),
                              ("the question", SIGN_QUESTION, [SIGN_QUESTION_TEXT], 150)]})
    read_numbers(picture, SIGN_VALUES, [0], "the online plays")
    for cell, word in zip(menus["sign_display"]["cells"], ["Yes", "No"]):
        t.check_read(picture, tuple(cell), [word], "the answer %r" % word)
    # The answer (menu state 153; the report lists the states that are not 0) stands at 1
    # while the display asks, and the yes leaves 0.
    asked, answered = shown["menu"]["states"].get("153", 0), report["menu"]["states"].get("153", 0)
    g.check(asked == 1 and answered == 0, "the answer while asked %s, after the yes %s" % (asked, answered))


# ---- two offers and one

DOOR_TEXT, TALK_TEXT, REST_OFFER = 10010, 100000, 10010300
PROMPT_LINE = (340, 558, 700, 596)
GUIDE_LINE = (340, 594, 700, 620)
SWITCH_WORDS = "Switch between actions"


def is_letter(pixel):
    r, gr, b = pixel[:3]
    return r >= 170 and gr >= 170 and b >= 170


def case_offers_switch_by_left_alt_and_the_guide_goes_with_the_second():
    offers = "hud_notices.map_action"
    # (The pictures' shots stand just before the presses: a report written in play holds no
    # press back.)
    moves = [("when", "player.landed = true within 1500"), (60, "axis pad.lx -1"),
             ("when", "player.position.0 >= -0.3 within 300"), (1, "axis pad.lx 0"), (10, "axis pad.ly -1"),
             ("when", "player.position.2 >= 6.05 within 200"), (1, "axis pad.ly 0"),
             ("when", "%s.offers = 2 within 60" % offers), ("when", "%s.current_message = %d within 30" % (offers, DOOR_TEXT)),
             ("shot", "two_offers"), (10, "tap Left_Alt"),
             ("when", "%s.current_message = %d within 30" % (offers, TALK_TEXT)), ("shot", "switched"),
             (10, "axis pad.ly -1"), ("when", "player.position.2 >= 8.6 within 200"), (1, "axis pad.ly 0"),
             ("when", "%s.current_message = %d within 60" % (offers, REST_OFFER)), ("shot", "one_offer"),
             (10, "tap Q"), ("when", "player_actions.goods_changes >= 1 within 300")]
    run, report, shots = in_a_window("offers_switch_by_left_alt_and_the_guide_goes_with_the_second", moves, 2500,
                                     SAMPLE_ARGS)
    for step, count in (("two_offers", 2), ("switched", 2), ("one_offer", 1)):
        got = shots[step][1]["hud_notices"]["map_action"]["offers"]
        g.check(got == count, "%s: %d offers stand, not %d" % (step, got, count))
    read_all(shots, {"two_offers": [("the prompt", PROMPT_LINE, ["Examine"], 170),
                                    ("the guide", GUIDE_LINE, [SWITCH_WORDS], 170)],
                     "switched": [("the prompt", PROMPT_LINE, ["Talk"], 170),
                                  ("the guide", GUIDE_LINE, [SWITCH_WORDS], 170)],
                     "one_offer": [("the prompt", PROMPT_LINE, ["Rest at the bonfire"], 170)]})
    # With one offer nothing stands under the prompt: no letters in the guide's line.
    picture = shots["one_offer"][0]
    letters = g.region_share(g.read_png(picture), GUIDE_LINE, is_letter)
    seen = t.read(picture, GUIDE_LINE, bright=170)
    g.check(letters < 0.002 and "Switch" not in seen, "the guide stays with one offer: %.4f of its line lettered, "
            "read %r (%s)" % (letters, seen, picture))
    # Q did what the prompt said: the rest (its handler gives the bonfire's notice item).
    g.check(report["player_actions"]["goods_changes"], "Q at the bonfire did not rest: %s" % report["player_actions"])


# ---- End at its first press

START_MENU_TABS = (60, 60, 1220, 140)


def case_end_opens_the_menu_at_its_first_press():
    # Each End is pressed once, 3 frames after a picture of the walk or the sign: the start
    # menu's request (state 8) must stand within the next 8 frames, or the script fails.
    closed = [(20, "tap Backspace"), ("when", "menu.request = 0 within 200")]
    moves = [("when", "player.landed = true within 1500"), (20, "axis pad.lx 0.56"), (0, "axis pad.ly 0.83"),
             ("when", "player.position.0 <= -7.9 within 400"), (1, "axis pad.lx 0"), (0, "axis pad.ly 0"),
             (3, "tap Q"), ("when", "online_menus.sign_display.state = 3 within 120"), (10, "tap Return"),
             ("when", "online_menus.sign_display.state = 0 within 120"), (20, "wait"), ("shot", ("after_the_sign", 1)),
             (3, "tap End"), ("when", "menu.request != 0 within 8"), ("when", "menu.states.8 = 5 within 120"),
             ("shot", "menu_after_the_sign")] + closed + [
        (30, "down W"), (30, "up W"), ("shot", ("walked", 1)), (3, "tap End"), ("when", "menu.request != 0 within 8"),
        ("when", "menu.states.8 = 5 within 120"), ("shot", "menu_after_the_walk")] + closed
    run, report, shots = in_a_window("end_opens_the_menu_at_its_first_press", moves, 3000, SAMPLE_ARGS)
    for step in ("menu_after_the_walk", "menu_after_the_sign"):
        read_all(shots, {step: [("the start menu's tabs", START_MENU_TABS, ["Items"], 150)]})

# ---- the profile list after a restore and after a window closed in play

PROFILE_NAME = (470, 108, 700, 142)
PROFILE_TIME = (740, 155, 960, 192)
# The plate of the list's second row, which stands only for a second character.
SECOND_ROW = (460, 220, 980, 320)
IN_PLAY = 1500


def is_row_plate(pixel):
    # The rows' plates (51, 43, 37) and the cursor's gold round the first; the list stands on black.
    return max(pixel[:3]) >= 24


def character_played(name, hud_off):
    """The saves of a character made by the first start (the HUD set off on its options
    screen when `hud_off`), played IN_PLAY frames in the world, the run then ended by its
    frame limit as a window is closed: kept in the scratch folder's `name` folder with the
    play time the run's report gives (ms)."""
    route = m.FIRST_START
    if hud_off:
        up = [(10 + 10 * k, "tap Up") for k in range(m.HUD_ROWS_UP)]
        down = [(20 + 10 * (m.HUD_ROWS_UP + 1 + k), "tap Down") for k in range(m.HUD_ROWS_UP)]
        route = m.widen(route, m.anchor_of(route, "when menu.states.19 = 11"),
                        up + [(20 + 10 * m.HUD_ROWS_UP, "tap Right")] + down)
    last = int(route.splitlines()[-1].split()[0])
    route += "%d tap W\n" % (last + 10)
    for folder in road.SAVE_FOLDERS:
        shutil.rmtree(os.path.join(g.SCRATCH, folder), ignore_errors=True)
    # Fixed step: the first start's route (gloamward_window_read_check's) presses its keys at
    # frames of the fixed step's own timeline after each wait; the window runs that read the
    # saves go by the clock the check is run on.
    p = g.run(PLAIN + [g.FIXED_STEP, "--headless", "--frames", str(last + IN_PLAY + 2), "--report", g.report_path()],
              script=route, timeout=1800, plain=True, dialogs=True, logos=True)
    report = g.read_report(p)
    g.check(p.returncode == 0 and "input script played out" in p.stdout and report["player"]["landed"],
            "the character's first start: %s" % report.get("exit_reason"), p)
    played_ms = report["game_data"]["play_time_ms"]
    g.check(played_ms >= 4000, "the character played %s ms" % played_ms, p)
    kept = os.path.join(g.SCRATCH, name)
    shutil.rmtree(kept, ignore_errors=True)
    for folder in road.SAVE_FOLDERS:
        shutil.copytree(os.path.join(g.SCRATCH, folder), os.path.join(kept, folder))
    return kept, played_ms


def list_time_reads(shot, played_ms, what):
    """The list's one row: the character's name, and its play time (hours, minutes,
    seconds) as the run before played it, as the report holds the row and as it reads."""
    picture, shown = shot
    rows = shown["profile_list"]["rows"]
    g.check(len(rows) == 1 and rows[0]["name"] == w.NAME, "%s: the list's rows %s" % (what, rows))
    row = rows[0]
    seconds = int(row["hours"]) * 3600 + int(row["minutes"]) * 60 + int(row["seconds"])
    print("%s: the character played %d ms; its row reads %s %s %s" % (what, played_ms, row["hours"], row["minutes"],
                                                                   row["seconds"]))
    # (the last autosave before the window closed: within the seconds between autosaves)
    g.check(played_ms // 1000 - 3 <= seconds <= played_ms // 1000, "%s: the row's time %s:%s:%s, the character played %d ms" %
            (what, row["hours"], row["minutes"], row["seconds"], played_ms))
    t.check_read(picture, PROFILE_NAME, [w.NAME], "%s, the row's name" % what, bright=160)
    read_numbers(picture, PROFILE_TIME, [int(row["minutes"]), int(row["seconds"])], "%s, the row's time" % what,
                 bright=160)
    # One character: no plate of a second row.
    second = g.region_share(g.read_png(picture), SECOND_ROW, is_row_plate)
    g.check(second < 0.05, "%s: a second row stands in the list (%.2f of its box is plate, %s)" % (what, second, picture))


def case_restored_save_lists_its_one_character_with_time_and_options():
    # A character (the HUD set off) whose window closed in play, its save file then cut
    # short (the later slots and the profile entry gone). The title asks to restore; Left,
    # Return answer yes; the notice naming the kept copy (Return); the title road; "Load
    # Game" (Return): the list holds the one character with the time it played; Return
    # loads it and the HUD it set off stays off.
    saves, played_ms = character_played("hud-off", True)
    with open(os.path.join(saves, road.SAVE_FILE), "r+b") as f:
        f.truncate(2 * 1024 * 1024)
    moves = road.TO_THE_QUESTION + [(road.QUESTION_HOLD, "tap Left"), (20, "tap Return")] + road.KEPT_NOTICE + \
        road.TITLE_AGAIN + [(30, "tap Return"), ("when", "profile_list.rows >= 1 within 300"), ("shot", ("list", 40)),
                            (10, "tap Return"),
        ("when", "player.landed = true within 1500"), ("shot", ("world", 80))]
    run, report, shots = in_a_window("restored_save_lists_its_one_character_with_time_and_options", moves, 4000,
                                     saves=saves)
    g.check(report["kept_aside"]["saves"], "the damaged file was not kept aside: %s" % report["kept_aside"], run)
    list_time_reads(shots["list"], played_ms, "the list after the restore")
    picture, shown = shots["world"]
    g.check(shown["hud"]["visible"] is False, "the restored character's HUD: %s" % shown["hud"])
    image = g.read_png(picture)
    hp = m.count(image, m.HP_BAR, m.red)
    g.check(hp < 20, "the HP bar's red shows (%d pixels): the HUD option came back on (%s)" % (hp, picture))


def case_profile_list_shows_the_time_played_before_the_window_closed():
    # A character whose window closed in play (no quit): the next start's second notice
    # (Return), the title road, "Load Game": the list's row reads the time it played.
    saves, played_ms = character_played("played", False)
    moves = TO_THE_TITLE_AFTER_PLAY + [(30, "tap Return"), ("when", "profile_list.rows >= 1 within 300"),
                                       ("shot", ("list", 40))]
    run, report, shots = in_a_window("profile_list_shows_the_time_played_before_the_window_closed", moves, 2500,
                                     saves=saves)
    list_time_reads(shots["list"], played_ms, "the list")


# After a window closed in play the next start shows its second notice (Return), then the
# title road and its start.
TO_THE_TITLE_AFTER_PLAY = [("when", "title.general_dialog.type = 1 within 600"), (19, "tap Return"),
                           ("when", "title.general_dialog.type = 6 within 300"),
                           ("when", "title.general_dialog.type = 1 within 900"), (road.QUESTION_HOLD, "tap Return"),
                           ("when", "title.dialog.visible = true within 900")] + road.TITLE_AGAIN


def notices(report):
    return [e for e in report["title"]["events"] if e["what"] == "dialog_message"]


def case_profile_list_back_key_returns_to_the_title_items():
    # "Load Game" (Return) opens the profile list; Backspace goes back one screen: the
    # title's items stand again (no press-start line, no notice of the title road asked
    # again), the cursor on "Load Game", and Return opens the list anew.
    saves, _ = character_played("played", False)
    moves = TO_THE_TITLE_AFTER_PLAY + [
        (30, "tap Return"), ("when", "profile_list.rows >= 1 within 300"), ("shot", ("list", 30)),
        (10, "tap Backspace"), ("when", "title.dialog.started = true within 600"), ("shot", ("title_again", 40)),
        (10, "tap Return"), ("when", "menu.states.262 = 1 within 300"), ("shot", ("list_again", 40))]
    run, report, shots = in_a_window("profile_list_back_key_returns_to_the_title_items", moves, 3000, saves=saves)
    before, title = shots["list"][1], shots["title_again"][1]
    g.check(notices(title) == notices(before), "the title road's notices came again after the back key: %s" %
            notices(title)[len(notices(before)):])
    dialog = title["title"]["dialog"]
    g.check(dialog and dialog["started"] and dialog["cursor"] == 3, "the title after the back key: %s" % dialog)
    items = [x for x in road.TITLE_WITH_SAVE if x != "Load Game"]
    read_all(shots, {"title_again": [("the title's items", w.TITLE_ITEMS, items, w.TITLE_LETTERS)]})
    rows = shots["list_again"][1]["profile_list"]["rows"]
    g.check(len(rows) == 1 and rows[0]["name"] == w.NAME, "the list opened again: %s" % rows)
    t.check_read(shots["list_again"][0], PROFILE_NAME, [w.NAME], "the list opened again, the row's name", bright=160)


# ---- the item-get line of an event's gift

# The gift's line over the item-get plates: its name, weight and message.
GIFT_LINE = (870, 94, 1250, 154)
# Only the frames up to the pictures are drawn: 20 each, the picture of a shot taken after
# the frames drawn up to it, so that the gift's picture lands within its 2 s.
DRAWN_AT_SHOTS = ["--draw-before-shots", "20"]


def case_gift_line_goes_with_its_notice():
    # From the start to the box by the wall, whose region gives the sample moss: the gift's
    # line reads its name and weight while its notice stands (2 s), and is gone from the
    # picture once the notice has run out, the player standing where it was given.
    # (The walk of w.TO_THE_BOX, the gift's picture taken on the way: the region gives it
    # before the walk's end. The last picture stands 150 frames after the walk: at least
    # 5 s of play on either clock, a frame never holding less than its step.)
    moves = [("when", "player.landed = true within 1500"), (80, "down W"),
             ("when", "player.position.2 <= 3.6 within 300"), (1, "down A"),
             ("when", "hud_notices.gift.shown_frames.first >= 1 within 300"), ("shot", ("given", 10)),
             ("when", "player.position.0 >= -0.4 within 400"), (1, "up W"), (0, "up A"),
             (150, "wait"), ("shot", ("gone", 1))]
    run, report, shots = in_a_window("gift_line_goes_with_its_notice", moves, 1500, SAMPLE_ARGS + DRAWN_AT_SHOTS)
    gift = report["hud_notices"]["gift"]
    g.check(gift["name"] == "Sample moss", "the gift: %s" % gift)
    read_all(shots, {"given": [("the gift's line", GIFT_LINE, ["Sample moss", "0.5kg"], 150)]})
    picture = shots["gone"][0]
    letters = g.region_share(g.read_png(picture), GIFT_LINE, is_letter)
    seen = t.read(picture, GIFT_LINE, bright=150)
    g.check(letters < 0.002 and "moss" not in seen and "kg" not in seen,
            "the gift's line stays after its notice: %.4f of it lettered, read %r (%s)" % (letters, seen, picture))


# ---- the equipment screen's weapon panel

EQUIP_PANEL_NAME = (612, 444, 1178, 480)
EQUIP_PANEL_VALUES = (612, 510, 1178, 544)
# The plate's band under the values, where only the plate stands.
EQUIP_PANEL_BAND = (614, 544, 1176, 550)
EQUIP_HEADINGS = ["Physical", "Magic", "Bonus", "Weight", "Durability", "Str. req."]


def equip_heading_cell(k):
    return (616 + 90 * k, 480, 706 + 90 * k, 510)


def case_equipment_panel_stands_on_its_plate_with_headings():
    # End, Right to the equipment tab, Return: the grid opens on the right hand's slot;
    # Return opens the slot's candidate list, and the weapon panel beside it shows the
    # candidate under the cursor: its name, headings and values read on its dark plate,
    # the world hidden under the plate. Backspace leaves the list: back at the grid, the
    # panel goes with the list (no candidate line stays over the world).
    moves = [("when", "player.landed = true within 1500"), (60, "tap End"), ("when", "menu.states.8 = 5 within 120"),
             (40, "tap Right"), (30, "tap Return"), ("when", "menu.states.3 = 11 within 300"), (30, "tap Return"),
             ("when", "menu.states.3 = 14 within 300"), ("shot", "list"), (10, "tap Backspace"),
             ("when", "menu.states.3 = 11 within 300"), ("shot", "back_at_the_grid")]
    run, report, shots = in_a_window("equipment_panel_stands_on_its_plate_with_headings", moves, 2000,
                                     SAMPLE_ARGS + DRAWN_AT_SHOTS)
    # (each heading in its column's cell; the headings' grey letters read above 120)
    read_all(shots, {"list": [("the name", EQUIP_PANEL_NAME, ["Vale Blade"], 150)] +
                             [("the heading %r" % word, equip_heading_cell(k), [word], 120)
                              for k, word in enumerate(EQUIP_HEADINGS)]})
    picture = shots["list"][0]
    read_numbers(picture, EQUIP_PANEL_VALUES, [100, 3], "the list's values")
    plate = g.region_share(g.read_png(picture), EQUIP_PANEL_BAND, is_panel)
    g.check(plate > 0.95, "the panel's plate covers %.2f of the band under its values (%s)" % (plate, picture))
    picture = shots["back_at_the_grid"][0]
    seen = t.read(picture, (612, 444, 1178, 544), bright=150)
    g.check(not any(word in seen for word in ["Vale", "Blade", "Weight", "94/100"]),
            "the weapon panel stays at the grid: read %r (%s)" % (seen, picture))

# ---- the gesture palette's pictograms

# The palette's buttons (their cells' top left corners, in button order) and the icon in
# each cell: a 32 x 32 sprite 24 right of and 9 below the corner.
GESTURE_CELLS = [(600, 200), (500, 260), (700, 260), (600, 320), (500, 380), (700, 380), (600, 440)]


def is_gesture_orange(pixel):
    r, gr, b = pixel[:3]
    return r >= 190 and 80 <= gr <= 170 and b <= 120


def gesture_mask(image, cell):
    """The orange pixels of the cell's icon, as offsets within the icon."""
    _, _, rows = image
    x, y = cell[0] + 24, cell[1] + 9
    return frozenset((dx, dy) for dy in range(32) for dx in range(32) if is_gesture_orange(rows[y + dy][x + dx]))


def case_gesture_palette_shows_a_pictogram_per_gesture():
    # G opens the gesture palette: each of the five gestures on its first five buttons
    # shows a pictogram of its own (the figure of its pose), no two alike; the two empty
    # buttons show none; the selected gesture's name reads under the palette.
    moves = [("when", "player.landed = true within 1500"), (60, "tap G"), ("when", "menu.states.52 = 1 within 120"),
             ("shot", ("palette", 40)), (10, "tap Backspace"), ("when", "menu.request = 0 within 200")]
    run, report, shots = in_a_window("gesture_palette_shows_a_pictogram_per_gesture", moves, 1500,
                                     SAMPLE_ARGS + DRAWN_AT_SHOTS)
    picture, shown = shots["palette"]
    slots = shown["gesture_menu"]["slots"]
    g.check(all(1 <= v <= 15 for v in slots[:5]) and len(set(slots[:5])) == 5,
            "the palette's first five slots: %s" % slots)
    image = g.read_png(picture)
    masks = [gesture_mask(image, cell) for cell in GESTURE_CELLS]
    drawn = [len(m) for m in masks]
    g.check(all(n >= 40 for n in drawn[:5]) and all(n == 0 for n in drawn[5:]),
            "the buttons' pictograms (orange pixels per button): %s (%s)" % (drawn, picture))
    alike = [(a, b, len(masks[a] ^ masks[b])) for a in range(5) for b in range(a + 1, 5)
             if len(masks[a] ^ masks[b]) < 30]
    g.check(not alike, "buttons whose pictograms are alike (buttons, pixels apart): %s (%s)" % (alike, picture))


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    try:
        return g.run_case_from_arguments(CASES, "gloamward_screens_check.py", "gloamward-screens-")
    except g.Skipped as e:
        print("skipped: %s" % e)
        return g.SKIPPED


if __name__ == "__main__":
    sys.exit(main())
