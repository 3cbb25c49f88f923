#!/usr/bin/env python3
"""Every text the sample's route shows is the sample's own, never a stand-in.

    gloamward_sample_texts_check.py <gloamward> no_missing_text_on_the_sample_route
    gloamward_sample_texts_check.py <gloamward> title_with_a_save_and_menus_read_in_a_window

no_missing_text_on_the_sample_route: the window checks' three routes (the first start from
the title, the sample world's route and the menus and load route from the block's start),
a start once a save exists, each played headless by the keyboard, and the walk into the
sample region whose simple talk a press starts (by the pad's stick); the program names
every text it shows as a stand-in ("messages: no text N of category C") on its standard
error, and no run may print such a line.

title_with_a_save_and_menus_read_in_a_window: a save made by a first run (the block's
start saves its character), then a start on it played in a window (Xvfb, OpenGL on Mesa,
the fixed-step clock) by the keyboard: the first notice, the second notice (shown at every
start once a save exists), the network notices, the title's "load game" and the profile
list's first row, then in the world the start menu (its tab row), the inventory's command
menu on the herb and the system menu. Each read step's picture is read back by Tesseract
(gloamward_text_check's reader): the second notice's body as the report of a headless run
stopped there gives it, the four tabs' names, the inventory's four commands and the system
menu's five rows in the sample's own words. Skipped (exit code 77) where there is no Xvfb
or no OpenGL context on its window. Runs with the system's Python (Pillow).
"""
import json
import os
import shutil
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as g  # noqa: E402
import gloamward_text_check as t  # noqa: E402
import gloamward_window_read_check as w  # noqa: E402

STAND_IN_LINE = "messages: no text"
# The names the sample's menu layouts give the start menu's tabs, the system menu's rows
# and the inventory's commands (tools/sampledata's screen texts).
TAB_NAMES = ["Items", "Equipment", "Status", "System"]
SYSTEM_ROWS = ["Game options", "Brightness", "Display settings", "Key configuration", "Quit game"]
COMMANDS = ["Use", "Discard", "Sort", "Deposit"]
# Their boxes (left, top, right, bottom) in the 1280 x 720 frame.
TAB_ROW = (240, 80, 1040, 120)
SYSTEM_BOX = (60, 200, 460, 400)
COMMAND_BOX = (640, 198, 1160, 238)
# The frames a read step's screen is held; its picture is taken in the middle.
HOLD = 40
# The block's start: its first landing saves the character into slot 0.
MAKE_SAVE = w.route_script([("when", "player.landed = true within 1500"), (120, "tap Q")])
MAKE_SAVE_FRAMES = 600


def title_road_with_a_save():
    # The first notice (Return), the save data check, the second notice (Return, held for
    # its read), the network notice (Return) and the offline notice after it (Return),
    # then the title's start (Return).
    return [("when", "title.general_dialog.type = 1 within 900"), (20, "tap Return"),
            ("when", "title.general_dialog.type = 6 within 400"), ("when", "title.general_dialog.type = 1 within 900"),
            (HOLD, "tap Return"), ("when", "title.general_dialog = null within 120"),
            ("when", "title.general_dialog.type = 1 within 900"), (40, "tap Return"),
            ("when", "menu.states.55 = 1 within 300"), (60, "tap Return"), (40, "tap Return"),
            ("when", "title.dialog.started = true within 300")]


# From the title (its cursor on "load game" once a save exists): the load (Return) and the
# profile list's first row (Return); in the world the start menu (End, held on its tab
# row), the items tab (Return), the command menu on its first row, the herb (Return, held),
# back out of it and the inventory (Backspace, Backspace), the system tab (Left, Return,
# held).
READ_ROUTE = w.route_script(title_road_with_a_save() + [
    (40, "tap Return"), ("when", "profile_list.rows >= 1 within 300"), (40, "tap Return"),
    ("when", "player.landed = true within 1500"),
    (60, "tap End"), ("when", "menu.states.8 = 5 within 120"), (HOLD, "tap Return"),
    ("when", "menu.states.2 = 2 within 120"), (40, "tap Return"), ("when", "menu.states.2 = 4 within 120"),
    (HOLD, "tap Backspace"), ("when", "menu.states.2 = 2 within 120"), (40, "tap Backspace"),
    (60, "tap Left"), (30, "tap Return"), ("when", "menu.states.42 = 2 within 120"), (HOLD, "tap Backspace")])
READ_FRAMES = 3000
# The stick walks the player from the block's start into the sample region, whose simple
# talk the next press of the action button starts (its first line, talk text 10100100);
# the door's and the talker's action prompt (text 10010) shows on the way.
REGION_TALK = "600 axis pad.lx -0.24\n600 axis pad.ly 0.97\n700 axis pad.lx 0\n700 axis pad.ly 0\n740 tap pad.a\n"
REGION_TALK_LINE = 10100100


def env_for(folder):
    env = dict(os.environ)
    env["XDG_DOCUMENTS_DIR"] = os.path.join(folder, "documents")
    env["XDG_DATA_HOME"] = os.path.join(folder, "local-data")
    return env


def play(folder, script, frames, args=(), logos=False, extra=(), clock=None):
    """A headless run of the script in `folder` (its saves and settings there, kept as
    they are), with its report: (process, report)."""
    os.makedirs(folder, exist_ok=True)
    script_path, report = os.path.join(folder, "script.txt"), os.path.join(folder, "report.json")
    with open(script_path, "w") as f:
        f.write(script)
    command = [g.PROGRAM] + ([] if logos else ["--skip-logos"]) + ["--verbose", clock or g.clock_option(), "--headless"] + \
        list(args) + list(extra) + ["--frames", str(frames), "--input-script", script_path, "--report", report]
    env = env_for(folder)
    g.renderer_env(env, command)
    p = subprocess.run(command, capture_output=True, text=True, timeout=1800, cwd=folder, env=env)
    g.check(os.path.exists(report), "no report of the run in %s" % folder, p)
    with open(report) as f:
        return p, json.load(f)


def made_save(folder):
    """A folder whose documents hold the save the block's start makes."""
    p, r = play(folder, MAKE_SAVE, MAKE_SAVE_FRAMES, w.SAMPLE_ARGS)
    g.check(p.returncode == 0 and r.get("player"), "the run that makes the save: %s %s" % (
        r.get("exit_reason"), p.stderr[-1500:]), p)
    return p


def copy_save(source, folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in ("documents", "local-data"):
        if os.path.isdir(os.path.join(source, name)):
            shutil.copytree(os.path.join(source, name), os.path.join(folder, name))


def stand_ins(p):
    return sorted(set(line for line in p.stderr.splitlines() if STAND_IN_LINE in line))


def case_no_missing_text_on_the_sample_route():
    saved = os.path.join(g.SCRATCH, "saved")
    runs = {"the save's making": made_save(saved)}
    copy_save(saved, os.path.join(g.SCRATCH, "again"))
    routes = [("the first start", 2600, w.ROUTE, [], True, None),
              ("the world route", w.WORLD_FRAMES, w.WORLD_ROUTE, w.SAMPLE_ARGS, False, None),
              ("the menus and load route", w.MENUS_FRAMES, w.MENUS_ROUTE, w.SAMPLE_ARGS, False, None),
              ("the start with a save", READ_FRAMES, READ_ROUTE, [], True, "again"),
              ("the region's talk", 800, REGION_TALK, w.SAMPLE_ARGS, False, None)]
    reports = {}

    def one(k, name, frames, script, args, logos, folder):
        reports[name] = play(os.path.join(g.SCRATCH, folder or "route-%d" % k), script, frames, args, logos)

    threads = [threading.Thread(target=one, args=(k,) + route) for k, route in enumerate(routes)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for name, *_ in routes:
        g.check(name in reports, "%s did not end" % name)
        p, r = reports[name]
        g.check(p.returncode == 0 and ("input script played out" in p.stdout or r.get("exit_reason") == "window closed"),
                "%s: exit code %d, %s %s" % (name, p.returncode, r.get("exit_reason"), p.stderr[-1500:]), p)
        runs[name] = p
    # The runs went where their texts are: the second notice at the start with a save, the
    # quit question of the menus route, the talk's pages of the world route.
    shown = [e["value"] for e in reports["the start with a save"][1]["title"]["events"] if e["what"] == "dialog_message"]
    g.check(45122 in shown, "the start with a save showed no second notice: %s" % shown)
    g.check(reports["the world route"][1]["messages"]["talk_lines"], "the world route heard no talk")
    lines = [x[1] for x in reports["the region's talk"][1]["event_info"]["subtitle"]]
    g.check(REGION_TALK_LINE in lines, "the region's simple talk said no line: %s" % lines)
    missing = {name: stand_ins(p) for name, p in runs.items() if stand_ins(p)}
    g.check(not missing, "texts shown as their stand-ins: %s" % json.dumps(missing, indent=1))
    print("no stand-in text in %s" % ", ".join(runs))


def read_frames(r, p):
    """The frames of the read steps, from the report of the route's headless run."""
    notice = w.first(w.events(r, "dialog_message", 45122), "second notice", p)
    menu = r["ingame_menu"]["changes"]
    tabs = w.first([f for f, v in menu["8"] if v == 8], "start menu's tab row", p)
    commands = w.first([f for f, v in r["inventory_menu"]["states"] if v == 4], "inventory's command menu", p)
    system = w.first([f for f, v in menu["42"] if v == 2], "system menu", p)
    return [("second_notice", notice + 12), ("start_menu_tabs", tabs + HOLD // 2),
            ("inventory_commands", commands + HOLD // 2), ("system_menu_rows", system + HOLD // 2)]


def case_title_with_a_save_and_menus_read_in_a_window():
    saved = os.path.join(g.SCRATCH, "saved")
    made_save(saved)
    whole = os.path.join(g.SCRATCH, "whole")
    copy_save(saved, whole)
    # Fixed step: the window's pictures are taken at the frames the headless run placed each
    # screen in, and read against a headless run stopped there: the same moments on the fixed
    # step only.
    p, r = play(whole, READ_ROUTE, READ_FRAMES, logos=True, clock=g.FIXED_STEP)
    g.check(p.returncode == 0 and "input script played out" in p.stdout,
            "the route: exit code %d, %s %s" % (p.returncode, r.get("exit_reason"), p.stderr[-1500:]), p)
    shots = read_frames(r, p)
    steps_went_on = w.went_on(p)
    end = shots[-1][1] + 2
    print("the route's steps went on at frames %s; read at %s" % (steps_went_on, shots))
    # The second notice's body, as the report of a run stopped there gives it.
    stopped = os.path.join(g.SCRATCH, "stopped")
    copy_save(saved, stopped)
    q, s = play(stopped, READ_ROUTE, shots[0][1], logos=True, clock=g.FIXED_STEP)
    general = s["title"]["general_dialog"]
    g.check(q.returncode == 0 and general and general["body"], "no dialog at the second notice: %s" % general, q)
    shown = {"second_notice": [("the body", w.DIALOG_BODY, [general["body"]], None)],
             "start_menu_tabs": [("the tabs' names", TAB_ROW, TAB_NAMES, None)],
             "inventory_commands": [("the commands", COMMAND_BOX, COMMANDS, None)],
             "system_menu_rows": [("the rows", SYSTEM_BOX, SYSTEM_ROWS, None)]}
    # The route in a window on the same save.
    kept = g.artefact_folder("title_with_a_save_and_menus_read_in_a_window")
    x = os.path.join(g.SCRATCH, "x")
    os.makedirs(x)
    server, display = g.start_xvfb(x)
    pictures = {step: os.path.join(kept, "%02d-%s.png" % (k + 1, step)) for k, (step, _) in enumerate(shots)}
    extra = ["--frames", str(end)]
    for step, frame in shots:
        extra += ["--screenshot-at", str(frame), pictures[step]]
    window = os.path.join(g.SCRATCH, "window")
    try:
        os.environ["DISPLAY"] = display
        os.environ["SDL_VIDEODRIVER"] = "x11"
        for attempt in range(5):
            copy_save(saved, window)
            script_path = os.path.join(window, "script.txt")
            with open(script_path, "w") as f:
                f.write(READ_ROUTE)
            command = [g.PROGRAM, "--verbose", g.FIXED_STEP, "--input-script", script_path] + extra
            env = env_for(window)
            g.renderer_env(env, command, "gl")
            wp = subprocess.run(command, capture_output=True, text=True, timeout=2400, cwd=window, env=env)
            if "gloamward: 0 frames run" not in wp.stdout:
                break
            g.time.sleep(2 + 3 * attempt)
    finally:
        server.terminate()
        server.wait()
    log = wp.stdout + wp.stderr
    if "drawing in memory only" in log:
        raise g.Skipped("no OpenGL context on the X server's window")
    g.check("drawing with OpenGL 3.3 on the window" in log, "the route was not drawn on the window", wp)
    g.check(wp.returncode == 0, "the route in the window: exit code %d %s" % (wp.returncode, wp.stderr[-1500:]), wp)
    ran = w.went_on(wp)
    g.check(ran == [f for f in steps_went_on if f < end][:len(ran)] and len(ran) >= len([f for f in steps_went_on
                                                                                      if f < end]),
            "the window's steps went on at %s, the headless run's at %s" % (ran, steps_went_on), wp)
    g.check(not stand_ins(wp), "texts shown as their stand-ins in the window: %s" % stand_ins(wp), wp)
    w.read_steps(shots, shown, pictures, kept, {})


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    try:
        return g.run_case_from_arguments(CASES, "gloamward_sample_texts_check.py", "gloamward-sample-texts-")
    except g.Skipped as e:
        print("skipped: %s" % e)
        return g.SKIPPED


if __name__ == "__main__":
    sys.exit(main())
