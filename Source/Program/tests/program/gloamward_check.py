#!/usr/bin/env python3
"""Program tests: the built gloamward, headless on the sample archives beside it, driven by
an input script and checked through its exit code, its output and its end-of-run report.

    gloamward_check.py <gloamward> <case>

Every case runs the program in a scratch folder of its own (removed afterwards) and prints
what it found when it fails.
"""
import json
import math
import os
import pwd
import re
import resource
import struct
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import zlib

PROGRAM = None
SCRATCH = None


class Failure(Exception):
    pass


def check(condition, what, run=None):
    if condition:
        return
    detail = ""
    if run is not None:
        detail = "\n--- exit code %s\n--- stdout\n%s\n--- stderr\n%s" % (run.returncode, run.stdout, run.stderr)
    raise Failure(what + detail)


# The cases whose runs draw with OpenGL even without a screenshot, with the reason. The
# frames of a run drawing in memory only pass many times faster than drawn ones, while the
# loads on their own threads take the same wall time: the world comes in some 50 frames
# later, and a case must key its input off the world (or wait long enough) to pass both ways.
# None is left: with HEADLESS_FRAME_MS the frames kept in memory last long enough for the
# debug-menu walk of own_ghost_plays_the_recorded_rest to fall between the boot's pages and
# the world's, as it did on drawn frames.
CLOCK_TIMED_CASES = set()
CASE_RENDERER = None
HEADLESS_FRAME_MS = 12
# The frames drawn up to each picture of a run that reads its pictures and nothing else of
# the frames between (run's draw_before_shots): Mesa's software renderer draws a frame in a
# tenth of a second or more, so a long road drawn throughout is paced by it, not by the
# game. The frames drawn before a picture settle what carries over from frame to frame
# (the tone map's adapted exposure): the sample world's picture is the same to the byte
# from 45 drawn frames on. GW_DRAW_BEFORE_SHOTS=0 in the environment draws every frame of
# every run (to compare the two, or to measure what the drawing costs).
DRAW_BEFORE_SHOTS = int(os.environ.get("GW_DRAW_BEFORE_SHOTS", "60"))
HELD_FRAME_MS = 33
# The frame the talk checks press the action button on the sample talker's prompt: the
# world comes in on its loading threads' clock, some 300 frames into a run drawn in memory
# (sooner on slow drawn frames), and the prompt only once the player stands in it.
TALK_PRESS = 450


def renderer_env(env, args, renderer=None):
    """Chooses the device's renderer for one run: a run that takes a screenshot, or one that
    asks for it, draws with OpenGL (Mesa's software renderer when headless); every other run
    keeps its draws in memory only, which is many times faster and exercises the same game.
    A GW_D3D9_RENDERER already in the environment holds for every run."""
    if "GW_D3D9_RENDERER" in env:
        renderer = env["GW_D3D9_RENDERER"]
    if renderer is None:
        renderer = CASE_RENDERER
    if renderer is None:
        renderer = "gl" if "--screenshot-at" in args else "memory"
    env["GW_D3D9_RENDERER"] = renderer
    # Under the fixed-step clock a frame ends once its loads have landed, however fast it
    # ran. A run on the wall clock (--wall-clock) keeps its frames for at least
    # HEADLESS_FRAME_MS each, so that what loads or saves on its own thread by the clock
    # lands in about the same frames in memory and drawn: a drawn frame of the start-up's
    # loading screens costs a few milliseconds, and unpaced they would run hundreds of
    # frames past the loads. One that draws only before its pictures (--draw-before-shots)
    # keeps each frame for a whole step (HELD_FRAME_MS), as a window's paced frames last, so
    # that its frames hold a step of game time each as on the fixed-step clock.
    if "--wall-clock" in args:
        held = renderer != "memory" and "--draw-before-shots" in args
        env.setdefault("GW_HEADLESS_FRAME_MS", str(HELD_FRAME_MS if held else HEADLESS_FRAME_MS))
    # Mesa's software renderer takes a thread a core unless told: two, so that the checks
    # CTest runs beside each other share the machine.
    env.setdefault("LP_NUM_THREADS", "2")
    return env


# What every run of a check passes unless it asks for a plain run: the program's own lines
# (--verbose), which the checks read, and the harness probes, which the checks were
# measured with (the effects manager's script and the probe effect).
HARNESS_LINES = ["--verbose", "--probe", "all"]


def clock_option():
    """The clock option of a run whose check builds its own command line, as run() chooses
    it: the fixed step, or the wall clock where GW_CHECK_WALL_CLOCK=1 asks for every run."""
    return "--wall-clock" if os.environ.get("GW_CHECK_WALL_CLOCK") == "1" else "--fixed-step"


# The option of a run whose check relies on frame-exactness (it compares runs frame for
# frame, or takes its presses and pictures at frames of the fixed step's own timeline): such
# a check keeps the fixed step whatever GW_CHECK_WALL_CLOCK asks, and says why beside it.
FIXED_STEP = "--fixed-step"


def run(args, script=None, program=None, timeout=600, logos=False, dialogs=False, renderer=None, marks=None,
        plain=False, draw_before_shots=None):
    """Runs the program with the arguments; a script text is written to a file first and
    named with --input-script. Unless the run asks for them, the start-up logos pass at
    once (--skip-logos) and the title road's general dialogs are answered with their first
    button as they show (--answer-dialogs). Unless `plain`, the program prints its own
    lines and runs the probes (HARNESS_LINES). The renderer: see renderer_env. With
    `draw_before_shots` (a count of frames, DRAW_BEFORE_SHOTS for the checks that read
    only their pictures) only that many frames up to each picture are drawn
    (--draw-before-shots). Returns the completed process (text output)."""
    quick = []
    if args and "--help" not in args and "-h" not in args:
        quick = ([] if logos else ["--skip-logos"]) + ([] if dialogs else ["--answer-dialogs"])
        quick += [] if plain else HARNESS_LINES
        # Every run goes by the fixed-step clock (a frame is one step of game time, and what
        # it asked to load has landed before the next one) unless it asks for the wall clock,
        # or GW_CHECK_WALL_CLOCK=1 asks it for every run (to compare the two).
        if os.environ.get("GW_CHECK_WALL_CLOCK") == "1" and "--fixed-step" not in args:
            quick.append("--wall-clock")
        elif "--wall-clock" not in args:
            quick.append("--fixed-step")
    if draw_before_shots:
        quick += ["--draw-before-shots", str(draw_before_shots)]
    command = [program or PROGRAM] + quick + list(args)
    if script is not None:
        path = os.path.join(SCRATCH, "script.txt")
        with open(path, "w") as f:
            f.write(script)
        command += ["--input-script", path]
    # Each run keeps its saves and settings in its own scratch folders.
    env = dict(os.environ)
    env["XDG_DOCUMENTS_DIR"] = os.path.join(SCRATCH, "documents")
    env["XDG_DATA_HOME"] = os.path.join(SCRATCH, "local-data")
    renderer_env(env, command, renderer)
    if marks:
        return with_crash_told(run_letting_waits_go(command, env, marks, timeout), SCRATCH)
    return with_crash_told(subprocess.run(command, capture_output=True, text=True, timeout=timeout, cwd=SCRATCH,
                                          env=env), SCRATCH)


# A run that a signal ends leaves its core in the scratch folder (where the machine's
# core_pattern is the plain "core"): the checks' processes may write cores as large as the
# hard limit allows, so that a crash in CI, which no one can run again, tells its threads.
try:
    resource.setrlimit(resource.RLIMIT_CORE, (resource.getrlimit(resource.RLIMIT_CORE)[1],) * 2)
except (ValueError, OSError):
    pass
CRASH_SIGNALS = {signal.SIGSEGV, signal.SIGBUS, signal.SIGABRT, signal.SIGFPE, signal.SIGILL}


def with_crash_told(process, folder):
    """The completed run; when a crash ended it, its stderr gains the crashing thread's
    stack and the list of threads, read by gdb from the core the run left in the folder
    (the core is removed once read), or a line saying no core was left."""
    if process.returncode >= 0 or -process.returncode not in CRASH_SIGNALS:
        return process
    cores = sorted((os.path.join(folder, n) for n in os.listdir(folder) if n == "core" or n.startswith("core.")),
                   key=os.path.getmtime)
    told = "\n--- the run ended by signal %d" % -process.returncode
    gdb = shutil.which("gdb")
    if not cores:
        told += "; no core was left in %s" % folder
    elif not gdb:
        told += "; a core was left, but there is no gdb to read it"
    else:
        try:
            read = subprocess.run([gdb, "-batch", "-nx", "-ex", "bt 40", "-ex", "info threads", process.args[0],
                                   cores[-1]], capture_output=True, text=True, errors="replace", timeout=300)
            told += "; its core, read by gdb:\n" + read.stdout[-20000:]
        except subprocess.TimeoutExpired:
            told += "; gdb did not read its core in time"
    for core in cores:
        os.remove(core)
    process.stderr = (process.stderr or "") + told + "\n"
    return process


def run_letting_waits_go(command, env, marks, timeout):
    """Runs the command as run() does, reading its output as it comes: `marks` holds
    (text, n, path), and the n-th output line with the text makes the file at the path,
    which lets a "wait" of the input script go on. What loads or saves by the clock then
    holds the scripted player instead of running past its presses."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace",
                               cwd=SCRATCH, env=env)
    out, err = [], []
    seen = {}

    def read_out():
        for line in process.stdout:
            out.append(line)
            for text, n, path in marks:
                if text in line:
                    seen[(text, n)] = seen.get((text, n), 0) + 1
                    if seen[(text, n)] == n:
                        with open(path, "w"):
                            pass

    def read_err():
        err.append(process.stderr.read())

    readers = [threading.Thread(target=read_out, daemon=True), threading.Thread(target=read_err, daemon=True)]
    for reader in readers:
        reader.start()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise
    for reader in readers:
        reader.join(timeout=30)
    return subprocess.CompletedProcess(command, process.returncode, "".join(out), "".join(err))


def script_shift(stdout, nominal):
    """Where a frame `nominal` of an input script landed in the run: each wait that held
    moved every later line by the frames it held ("waits at frame" / "went on at frame")."""
    held = re.findall(r"input script (waits|went on) at frame (\d+)", stdout)
    shift, start = 0, None
    for what, frame in held:
        if what == "waits":
            start = int(frame)
        elif start is not None:
            if start <= nominal + shift:
                shift += int(frame) - start
            start = None
    return nominal + shift


def report_path():
    return os.path.join(SCRATCH, "report.json")


def read_report(process=None):
    path = report_path()
    check(os.path.exists(path), "no report was written", process)
    check(not os.path.exists(path + ".tmp"), "the report's temporary file was left behind", process)
    with open(path) as f:
        text = f.read()
    try:
        return json.loads(text)
    except ValueError as e:
        raise Failure("the report is not JSON (%s):\n%s" % (e, text))


def steps(report, line):
    return report.get("task_lines", {}).get(str(line), [])


def run_with_report(args, script=None, program=None, timeout=600, logos=False, dialogs=False, renderer=None,
                    marks=None, draw_before_shots=None):
    process = run(list(args) + ["--report", report_path()], script=script, program=program, timeout=timeout,
                  logos=logos, dialogs=dialogs, renderer=renderer, marks=marks, draw_before_shots=draw_before_shots)
    return process, read_report(process)


# The debug selection appears once the boot steps' loads are done. They go by the clock, so
# the frame depends on how fast the frames pass: about 40 in a run drawn in memory, 50 to 70
# in a drawn one on a fast machine, other frames on a slow or loaded one. The program says
# when ("debug selection shown at frame N"): the script's presses wait for that line
# (menu_script), and what a check looks at comes after it (after_marks). The presses come
# from a virtual pad plugged in at the start (the debug selection reads the default pad,
# whose bits the pad's buttons light). MENU_SHOWN is the frame a check's first run counts on
# for the selection.
MENU_SHOWN = 70
MENU_SHOWN_LINE = "gloamward: debug selection shown at frame"
WENT_ON_LINE = "gloamward: input script went on at frame"
# The boot's loading indicator fades out over the 20 frames after the selection shows.
INDICATOR_FADE = 25
# A press that comes after the end of any run here.
NEVER = 1000000


def mark_frame(p, text):
    """The frame N of the first output line "<text> N"; None without one."""
    found = re.search(re.escape(text) + r" (\d+)", p.stdout)
    return int(found.group(1)) if found else None


def menu_script(presses):
    """An input script whose presses ((frames after the debug selection shows, what)) wait
    for it, with the marks that let its wait go on (run's `marks`). A press `after` frames
    goes in `after` frames past the frame the wait went on ("input script went on at frame")."""
    path = os.path.join(SCRATCH, "menu-shown")
    if os.path.exists(path):
        os.remove(path)
    lines = ["1 wait %s" % path] + ["%d %s" % (1 + after, what) for after, what in presses]
    return "\n".join(lines) + "\n", [(MENU_SHOWN_LINE, 1, path)]


def after_marks(take, frame, needs, attempts=3):
    """A run that looks at its frame `frame` (its picture, or its end) after what the program
    does by the clock: take(frame) makes the run and returns its process (first, where it
    returns more). `needs` holds (text, frames): the output line "<text> N" came and N plus
    the frames is not past `frame`. Where a line came too late, or not before the run ended
    (its frames passed faster than the clock's work), the run is made again looking that
    much later. Returns (frame, what take returned)."""
    for _ in range(attempts):
        got = take(frame)
        p = got[0] if isinstance(got, tuple) else got
        later, late = frame, []
        for text, frames in needs:
            at = mark_frame(p, text)
            if at is None:
                later = max(later, 2 * frame)
                late.append("no %r" % text)
            elif at + frames > frame:
                later = max(later, at + frames + (at + frames) // 4)
                late.append("%r %d + %d" % (text, at, frames))
        if not late:
            return frame, got
        print("too late for frame %d: %s; made again looking at frame %d" % (frame, ", ".join(late), later))
        frame = later
    raise Failure("the run came too late for its frame in %d attempts: %s\n--- stdout\n%s\n--- stderr\n%s"
                  % (attempts, ", ".join(late), p.stdout, p.stderr))


def picture_when_ready(frame, picture, ready, late, args=(), after=(), script=None, dialogs=False, fresh=True,
                       tries=3, timeout=600, what="the run"):
    """A headless run to frame `frame` + 5 with `args` (and `after` behind --frames and the
    picture), `script` and `dialogs` (see run), whose frame `frame` is pictured in
    `picture` (in the scratch folder); `fresh`: without the saves and settings of the runs
    before. What the picture should show comes by the clock: ready(r, frame) says from the
    run's report whether it came in time (None) or gives the frame to look at in the run made
    again. `after` and `script` may be functions of no arguments giving them for each run (a
    retry that moves more than the frame). A run that fails fails the check, and so do
    `tries` runs that came too late (late(r) on the last one's report says what did not come
    in time). Only the frames up to the picture are drawn (DRAW_BEFORE_SHOTS). Returns the
    run, its report, the picture's path and its frame."""
    shot = os.path.join(SCRATCH, picture)
    for _ in range(tries):
        if fresh:
            for name in ("documents", "local-data"):
                shutil.rmtree(os.path.join(SCRATCH, name), ignore_errors=True)
        p, r = run_with_report(["--headless"] + list(args) + ["--frames", str(frame + 5), "--screenshot-at", str(frame),
                                                            shot] + list(after() if callable(after) else after),
                               script=script() if callable(script) else script, dialogs=dialogs, timeout=timeout,
                               draw_before_shots=DRAW_BEFORE_SHOTS)
        check(p.returncode == 0 and os.path.exists(shot), "%s: %s" % (what, r.get("exit_reason")), p)
        later = ready(r, frame)
        if later is None:
            return p, r, shot, frame
        frame = later
    raise Failure(late(r))


def case_debug_menu_runs():
    p, r = run_with_report(["--headless", "--debug-menu", "--frames", "60"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    check("DbgMenuStep" in steps(r, 2), "DbgMenuStep is not running on task line 2: %s" % r.get("task_lines"), p)
    check(r["frames"] == 60 and r["exit_reason"] == "frame limit", "frames or exit reason: %s" % r, p)
    check("TitleStep_forWin32" not in steps(r, 2), "the title step runs beside the debug selection", p)
    # The report keeps numbers as numbers and names as strings.
    check(isinstance(r["frames"], int) and isinstance(r["exit_reason"], str), "field types: %s" % r)
    check(r["game"]["online_mode"] in (0, 1) and r["map"] is None and r["player"] is None, "game state: %s" % r)


def case_debug_menu_opens_map_list():
    # Down and the entry 20 and 30 frames after the selection shows; the report 20 later.
    def pressed(frame):
        script, marks = menu_script([(20, "tap pad.down"), (30, "tap pad.a")])
        return run_with_report(["--headless", "--debug-menu", "--frames", str(frame)], script=script, marks=marks)

    _, (p, r) = after_marks(pressed, MENU_SHOWN + 30, [(WENT_ON_LINE, 50)])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check("MoveMapListStep" in steps(r, 2), "the map list did not open: %s" % r.get("task_lines"), p)
    check("DbgMenuStep" in steps(r, 2), "the debug selection is gone: %s" % r.get("task_lines"), p)
    # Without the presses the menu stays by itself (for 50 frames after it shows).
    _, (p, r) = after_marks(lambda frame: run_with_report(["--headless", "--debug-menu", "--frames", str(frame)]),
                            MENU_SHOWN + 30, [(MENU_SHOWN_LINE, 50)])
    check(steps(r, 2) == ["DbgMenuStep"], "the menu moved without input: %s" % r.get("task_lines"), p)


def case_walk_through_reaches_the_world():
    # Entry 2 "Walk Through", then the first map of the list (from 20 frames after the
    # selection shows); the world's loads go by the clock too: the report comes after the
    # player has landed.
    def walked(frame):
        script, marks = menu_script([(20, "tap pad.down"), (25, "tap pad.down"), (30, "tap pad.a"),
                                     (70, "tap pad.a")])
        return run_with_report(["--headless", "--debug-menu", "--frames", str(frame)], script=script, marks=marks)

    _, (p, r) = after_marks(walked, 600, [(WENT_ON_LINE, 80), ("gloamward: player landed at frame", 10)])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check("MoveMapStep" in steps(r, 3), "no in-world step on task line 3: %s" % r.get("task_lines"), p)
    check(r["map"] is not None and r["map"]["name"] == "m10_00_00_00" and r["map"]["in_world"],
          "the map: %s" % r.get("map"), p)
    player = r["player"]
    check(player is not None, "no player in the world", p)
    check(len(player["position"]) == 3 and len(player["rotation"]) == 3 and player["hp"] >= 0,
          "the player: %s" % player, p)


def case_help():
    for spelling in ("--help", "-h"):
        p = run([spelling])
        check(p.returncode == 0, "%s: exit code %d" % (spelling, p.returncode), p)
        for option in ("--headless", "--frames N", "--debug-menu", "--map NAME", "--input-script FILE", "--report FILE",
                       "--screenshot-at N FILE", "--TLsysprop FILE", "--TLsysprop_nooverwrite", "--help, -h"):
            check("  %s\n" % option in p.stdout, "%s does not list %s" % (spelling, option), p)
        for words in ("not paced", "Gloamward.ini", "OSTR/Gloamward", "W A S D", "Return", "--verbose"):
            check(words in p.stdout, "%s does not say %r" % (spelling, words), p)
        # Every kind of input-script line the checks write is named.
        for line in ("down|up|tap <key>", "axis pad.<axis> <value>", "char <code>", "wait <path>",
                     "when <field> <op> <value> [within <n>]", "shot <file>", "<frame> end"):
            check(line in p.stdout, "%s does not name the script line %r" % (spelling, line), p)
        # The tests' options and variables stand under a heading of their own, each with
        # what it stands in for.
        harness = p.stdout.split("harness options and variables", 1)
        check(len(harness) == 2, "%s has no heading for the harness" % spelling, p)
        for name in ("--hit-at", "--menu-state-at", "--load-slot", "--draw-before-shots N", "--probe NAME",
                     "GLOAMWARD_PEER", "GLOAMWARD_SESSION", "GLOAMWARD_BLOODSTAIN", "GLOAMWARD_RANKING",
                     "GLOAMWARD_VAGRANTS", "GLOAMWARD_TITLE_SIGNATURE", "GLOAMWARD_LIVE_BROKER"):
            check("  " + name in harness[1], "%s does not list %s under the harness" % (spelling, name), p)
        # The message rating and the sign item are played through their screens: no
        # variable stands in for them.
        for gone in ("GLOAMWARD_MESSAGE", "GLOAMWARD_SOS"):
            check(gone not in p.stdout, "%s still lists %s" % (spelling, gone), p)
        check("engine start" not in p.stdout, "%s started the game" % spelling, p)
        # The saves folder as README gives it: with the online name's level.
        check("OSTR/Gloamward/<online name>/" in p.stdout, "%s names the saves folder without its user level" %
              spelling, p)
    # README lists the options --help lists for a player (the clock's two among them).
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "README.md")
    with open(readme) as f:
        text = f.read()
    for option in ("--headless", "--frames N", "--map NAME", "--input-script FILE", "--report FILE", "--fixed-step",
                   "--wall-clock"):
        check("    %s " % option in text, "README's option list lacks %s" % option)


def good_run_lines():
    """The lines the README lists for a good run, as patterns ("<N>" and the like stand for
    anything): the indented "gloamward:" lines after "A good run prints"."""
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "README.md")
    with open(readme) as f:
        text = f.read()
    at = text.find("A good run prints")
    check(at >= 0, "the README does not list a good run's lines")
    patterns = []
    for line in text[at:].splitlines()[1:]:
        if not line.strip():
            if patterns:
                break
            continue
        check(line.startswith("    gloamward: "), "the README's good-run block holds %r" % line)
        parts = re.split(r"<[^>]+>", line.strip())
        patterns.append(re.compile("^" + ".+".join(re.escape(part) for part in parts) + "$"))
    check(len(patterns) >= 2, "the README lists %d lines for a good run" % len(patterns))
    return patterns


def case_plain_run_prints_only_the_player_lines():
    # A plain run (no harness option, as a player starts it) prints the README's lines and
    # nothing else; with --verbose the program's own figures come as well.
    patterns = good_run_lines()
    p = run(["--headless", "--frames", "300"], logos=True, dialogs=True, plain=True)
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    lines = p.stdout.splitlines()
    for line in lines:
        check(any(pattern.match(line) for pattern in patterns), "a line the README does not list: %r" % line, p)
    for pattern in patterns:
        check(sum(1 for line in lines if pattern.match(line)) == 1, "not once: %s" % pattern.pattern, p)
    check(p.stderr == "", "a good run wrote on standard error", p)
    check("gloamward: 300 frames run; shut down" in lines, "no exit line", p)
    where = [line for line in lines if line.startswith("gloamward: settings in ")][0]
    check(os.path.join(SCRATCH, "local-data", "OSTR", "Gloamward", "Gloamward.ini") in where and
          os.path.join(SCRATCH, "documents", "OSTR", "Gloamward") in where, "where the files are: %r" % where, p)
    # In the world too: a run that draws the sample block writes nothing on standard error.
    m = run(["--headless", "--map", "m10_00_00_00", "--frames", "400"], renderer="gl")
    check(m.returncode == 0 and m.stderr == "", "a run in the world wrote on standard error: %r" % m.stderr[:400], m)
    # The probes do not run either: their end-of-run lines are missing from a verbose run
    # without --probe, and the game-effects line tells of a probe that never spawned.
    v = run(["--headless", "--frames", "300", "--verbose"], logos=True, dialogs=True, plain=True)
    check(v.returncode == 0, "--verbose: exit code %d, not 0" % v.returncode, v)
    for figure in ("gloamward: engine start (headless)", "gloamward: panic mode ", "gloamward: 301 graphics frames",
                   "gloamward: sound library started", "gloamward: effects library started",
                   "gloamward: game effects: probe effect 110 spawned 0 at frame -1"):
        check(figure in v.stdout, "--verbose does not print %r" % figure, v)
    check("gloamward: effects manager:" not in v.stdout, "the effects manager's script ran without its probe", v)
    check(len(v.stdout.splitlines()) > len(lines) + 10, "--verbose printed few lines", v)
    # With the probes the effects manager's script runs and says so.
    q = run(["--headless", "--frames", "300", "--verbose", "--probe", "effects-script", "--probe", "game-effect"],
            logos=True, dialogs=True, plain=True)
    check(q.returncode == 0 and "gloamward: effects manager: " in q.stdout, "--probe effects-script", q)
    r = run(["--headless", "--frames", "5", "--probe", "no-such-probe"], plain=True)
    check(r.returncode == 2 and "--probe needs a probe's name" in r.stderr, "an unknown probe", r)


def case_wrong_command_lines():
    cases = [
        (["--frames"], 2, "--frames needs a value"),
        (["--headless", "--TLsysprop"], 2, "--TLsysprop needs a value"),
        (["--frames", "many"], 2, "--frames needs a count"),
        (["--no-such-option"], 2, "unknown argument \"--no-such-option\""),
    ]
    for args, code, words in cases:
        p = run(args)
        check(p.returncode == code, "%s: exit code %d, not %d" % (args, p.returncode, code), p)
        check(words in p.stderr, "%s: stderr does not say %r" % (args, words), p)
        check("engine start" not in p.stdout, "%s: the engine started" % args, p)
    # A frame length the setting cannot give stops the run before the engine starts.
    for value in ("many", "-1", "101", "12ms"):
        os.environ["GW_HEADLESS_FRAME_MS"] = value
        try:
            p = run(["--headless", "--frames", "5"])
        finally:
            del os.environ["GW_HEADLESS_FRAME_MS"]
        check(p.returncode == 2 and "GW_HEADLESS_FRAME_MS must be a whole number" in p.stderr and
              "engine start" not in p.stdout, "GW_HEADLESS_FRAME_MS=%s: exit code %d" % (value, p.returncode), p)
    # One it can give makes every headless frame on the wall clock last at least that long:
    # by frame 50 the loop has waited out more than 45 frames of 100 ms (however loaded the
    # machine; without the setting these frames take about a second). Under the fixed-step
    # clock only the checks of instances meeting over the network ask for it.
    os.environ["GW_HEADLESS_FRAME_MS"] = "100"
    figures = os.path.join(SCRATCH, "frame50.json")
    try:
        p = run(["--headless", "--wall-clock", "--frames", "55", "--frame-report-at", "50", figures])
    finally:
        del os.environ["GW_HEADLESS_FRAME_MS"]
    check(p.returncode == 0 and os.path.exists(figures), "the paced run: exit code %d" % p.returncode, p)
    with open(figures) as f:
        seconds = json.load(f)["seconds"]
    check(seconds >= 4.5, "50 frames of at least 100 ms took %.2f s" % seconds, p)


def case_missing_system_property_file():
    p, r = run_with_report(["--headless", "--frames", "5", "--TLsysprop", "system:/no-such-file.properties"])
    check(p.returncode == 1, "exit code %d, not 1" % p.returncode, p)
    check("system:/no-such-file.properties" in p.stderr, "the file is not named", p)
    check(p.stderr.count("\n") == 1, "more than the one line of the error", p)
    check(r["frames"] == 0, "frames ran: %s" % r, p)
    # A file that exists sets the debug selection (it starts once the boot's loads are
    # done, about frame 50 when the frames are drawn, later when they run faster).
    path = os.path.join(SCRATCH, "debug.properties")
    with open(path, "w") as f:
        f.write("Gloamward.DebugMenu=true\n")
    p, r = run_with_report(["--headless", "--frames", "200", "--TLsysprop", path])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check("DbgMenuStep" in steps(r, 2), "the property did not start the debug selection: %s" % r, p)


def program_in_scratch(with_archives):
    """A hard link of the program (a copy where links cannot be made) in a folder of the
    scratch folder, with the sample archives beside it or without them."""
    folder = os.path.join(SCRATCH, "program")
    n = 1
    while os.path.exists(folder):  # a second copy in the same case gets a folder of its own
        n += 1
        folder = os.path.join(SCRATCH, "program-%d" % n)
    os.makedirs(folder)
    copy = os.path.join(folder, "gloamward")
    try:
        os.link(PROGRAM, copy)
    except OSError:
        shutil.copy2(PROGRAM, copy)
    if with_archives:
        source = os.path.dirname(PROGRAM)
        for i in range(4):
            for suffix in (".bhd5", ".bdt"):
                shutil.copy2(os.path.join(source, "dvdbnd%d%s" % (i, suffix)), folder)
    return copy, folder


def case_archives_removed_or_cut():
    copy, folder = program_in_scratch(False)
    p, r = run_with_report(["--headless", "--frames", "30"], program=copy)
    check(p.returncode == 1, "without archives: exit code %d, not 1" % p.returncode, p)
    # Named as it lies on the disk, not by the engine's path.
    check("game archive %s: cannot be opened" % os.path.join(os.path.realpath(folder), "dvdbnd0.bhd5") in p.stderr and
          "dvdroot:" not in p.stderr, "the missing archive is not named as a file on the disk", p)
    check(r["frames"] == 0 and r["exit_reason"] == "start-up error", "without archives: %s" % r, p)
    check("shut down" in p.stdout, "no orderly shutdown", p)
    shutil.rmtree(folder)
    # Cut short: a header (its tables past its end), then a data file.
    for name, keep, words in (("dvdbnd1.bhd5", 10, "dvdbnd1.bhd5"), ("dvdbnd1.bdt", 100, "dvdbnd1.bdt")):
        copy, folder = program_in_scratch(True)
        with open(os.path.join(folder, name), "r+b") as f:
            f.truncate(keep)
        p, r = run_with_report(["--headless", "--frames", "30"], program=copy)
        check(p.returncode == 1, "%s cut short: exit code %d, not 1" % (name, p.returncode), p)
        check(os.path.join(os.path.realpath(folder), words) in p.stderr and "damaged" in p.stderr,
              "%s cut short: the archive is not named" % name, p)
        check(r["exit_reason"] == "start-up error", "%s cut short: %s" % (name, r), p)
        shutil.rmtree(folder)


def case_malformed_scripts():
    cases = [
        ("12 press Q\n", "input script line 1: unknown action \"press\""),
        ("# keys\n10 tap W\n12 tap NoSuchKey\n", "input script line 3: unknown key \"NoSuchKey\""),
        ("20 tap W\n10 tap S\n", "input script line 2: frame 10 comes before"),
    ]
    for script, words in cases:
        if os.path.exists(report_path()):
            os.remove(report_path())
        p = run(["--headless", "--frames", "30", "--report", report_path()], script=script)
        check(p.returncode == 2, "%r: exit code %d, not 2" % (script, p.returncode), p)
        check(words in p.stderr, "%r: stderr does not say %r" % (script, words), p)
        check("engine start" not in p.stdout, "%r: the engine started before the script was read" % script, p)
    p = run(["--headless", "--frames", "5", "--input-script", os.path.join(SCRATCH, "none.txt")])
    check(p.returncode == 2 and "none.txt" in p.stderr, "a missing script", p)
    # A condition on a report field the report does not have stops the run before its first
    # frame, whatever part of the path is wrong.
    for script, words in [("when sesion.members = 2\n", "input script line 1: unknown report path sesion.members"),
                          ("1 tap pad.a\nwhen session.membrs >= 1\n",
                           "input script line 2: unknown report path session.membrs"),
                          ("when frames.count > 1\n", "input script line 1: unknown report path frames.count")]:
        p = run(["--headless", "--frames", "30"], script=script)
        check(p.returncode == 2, "%r: exit code %d, not 2" % (script, p.returncode), p)
        check(words in p.stderr, "%r: stderr does not say %r" % (script, words), p)
        check("input script waits" not in p.stdout, "%r: the script began before its paths were checked" % script, p)
    # A condition that does not come true within its frames ends the run with exit code 3
    # and the line naming it; one that comes true lets the script go on. The run's frame
    # count is a field that comes true on a known frame: 20 frames run at frame 21.
    p, r = run_with_report(["--headless", "--frames", "200"],
                           script="when frames >= 20 within 40\n1 tap pad.a\n5 when session.members = 2 within 10\n")
    check(p.returncode == 3, "exit code %d, not 3" % p.returncode, p)
    check("input script line 3: when session.members = 2 within 10: not true at frame 35 (session.members is 0)"
          in p.stderr, "the failed condition is not named", p)
    check("input script went on at frame 21" in p.stdout, "the first condition did not come true at frame 21", p)
    check(r["frames"] == 34, "the run did not end at the failed condition: %s frames" % r["frames"], p)
    # One still holding the script when the run ends says so, and the run ends as usual.
    p = run(["--headless", "--frames", "30"], script="10 when session.members >= 2\n20 tap pad.a\n")
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    check("input script line 1: when session.members >= 2: still not true when the run ended (session.members is 0)"
          in p.stdout, "the condition still holding is not named", p)
    # An end line ends the run in its frame, counted on from the condition before it, as
    # the frame limit ends it; a press after it never goes in. Refused with a word after it.
    p, r = run_with_report(["--headless", "--frames", "200"], script="when frames >= 20\n6 end\n6 tap pad.a\n")
    check(p.returncode == 0 and r["exit_reason"] == "frame limit", "the end: exit code %d, %s" % (
        p.returncode, r.get("exit_reason")), p)
    check(r["frames"] == 26, "the run did not end at its end line: %s frames" % r["frames"], p)
    p = run(["--headless", "--frames", "30"], script="5 end now\n")
    check(p.returncode == 2 and "input script line 1: needs \"<frame> end\" alone on its line" in p.stderr,
          "an end line with a word after it: exit code %d" % p.returncode, p)


def case_report_after_sigterm():
    out_path = os.path.join(SCRATCH, "out.txt")
    with open(out_path, "w") as out:
        process = subprocess.Popen([PROGRAM, "--headless", "--verbose", "--debug-menu", "--report", report_path()],
                                   stdout=out,
                                   stderr=subprocess.STDOUT, cwd=SCRATCH)
        try:
            # Into the frame loop: the debug selection shows after its boot.
            deadline = time.time() + 120
            while time.time() < deadline and process.poll() is None:
                with open(out_path) as f:
                    if "panic mode" in f.read():
                        break
                time.sleep(0.05)
            # The signal is for the running frame loop: start-up under the sanitizers takes a
            # few seconds.
            time.sleep(5)
            check(process.poll() is None, "the program ended before the signal")
            process.send_signal(signal.SIGTERM)
            code = process.wait(timeout=60)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    with open(out_path) as f:
        output = f.read()
    check(code == 128 + signal.SIGTERM, "exit code %d, not %d\n%s" % (code, 128 + signal.SIGTERM, output))
    r = read_report()
    check(r["exit_reason"] == "quit signal" and r["quit_signal"] == signal.SIGTERM, "report: %s" % r)
    check(r["frames"] > 0 and "SysStep" in steps(r, 1), "report: %s\n%s" % (r, output))


def case_title_movie_plays():
    # The title road plays movie 1 of the sample movie list (the sample clip beside the
    # program, four seconds long) into the movie texture, and it ends; the title goes on.
    # The clip plays by the clock, and the frames run unpaced: the run lasts long enough
    # for the clip's seconds however fast they run (a title frame takes some milliseconds).
    # Fixed step: the clip's four seconds are counted in frames, a thirtieth of a second each
    # on the fixed step only.
    p, r = run_with_report([FIXED_STEP, "--headless", "--frames", "1200"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    movie = r.get("movie")
    check(movie is not None, "no movie in the graphics manager", p)
    # The sample movie list: the title's movie 1, the ending's movie 5, movies 100 and 101.
    check(movie["list"] == 4, "the sample movie list: %s" % movie, p)
    check(movie["started"] >= 1 and movie["played"] >= 1 and movie["failed"] == 0,
          "the title movie did not play to its end: %s" % movie, p)
    check(3.5 < movie["furthest"] <= 4.1, "the clip's position: %s" % movie, p)
    plays = movie["playing_frames"]
    check(plays and 100 <= plays[0][1] - plays[0][0] <= 125, "the frames it played at: %s" % movie, p)
    check(movie["state"] == 1, "the movie entity is not back to waiting: %s" % movie, p)
    check("TitleStep_forWin32" in steps(r, 2), "the title step is gone: %s" % r.get("task_lines"), p)
    # Its subtitle (movie-subtitle message 5000, from 0.5 to 3.5 s of the clip) shows as
    # the caption, once, and goes again (the clip's time is the player's, not the frames').
    captions = r["captions"]
    check([text for _, text in captions] == ["The bell tolls over the vale.", ""],
          "the movie's caption: %s" % captions, p)


# The sample movie's eight bars, left to right (tools/moviegen), and its tone.
MOVIE_BARS = [(0xC8, 0x28, 0x28), (0x28, 0xC8, 0x28), (0x28, 0x28, 0xC8), (0xC8, 0xC8, 0x28), (0x28, 0xC8, 0xC8),
              (0xC8, 0x28, 0xC8), (0xDC, 0xDC, 0xDC), (0x14, 0x14, 0x14)]
MOVIE_TONE_HZ = 440


def case_title_movie_seen_on_screen():
    # The title movie's pictures fill the screen under the title (the "Movie" menu
    # system's display dialog draws the movie texture over the whole screen): a picture
    # taken at the middle of the frames the report says it played shows its eight bars,
    # each in its colour at mid-height. Both runs start without saves (a save made by the
    # first shortens the second's road to the title).
    def fresh():
        for name in ("documents", "local-data"):
            shutil.rmtree(os.path.join(SCRATCH, name), ignore_errors=True)
    fresh()
    # Fixed step: the picture is taken in a second launch at the frame the first one played
    # the movie's middle in, the same moment on the fixed step only.
    p, r = run_with_report([FIXED_STEP, "--headless", "--frames", "700"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    plays = r["movie"]["playing_frames"]
    check(plays and plays[0][1] - plays[0][0] > 60, "the movie did not play: %s" % r["movie"], p)
    middle = (plays[0][0] + plays[0][1]) // 2
    shot = os.path.join(SCRATCH, "title-movie.png")
    if os.path.exists(shot):
        os.remove(shot)
    fresh()
    p, r = run_with_report([FIXED_STEP, "--headless", "--frames", str(middle + 10), "--screenshot-at", str(middle),
                            shot])
    check(p.returncode == 0 and os.path.exists(shot), "no picture of the movie", p)
    seen = r["movie"]["playing_frames"]
    check(seen and seen[0][0] <= middle <= seen[0][1], "the movie was not playing at frame %d: %s (the first run: %s)" % (middle, seen, plays), p)
    width, height, rows = read_png(shot)
    check((width, height) == (1280, 720), "the picture is %d x %d" % (width, height))
    # Below the title items' plate, above the subtitle's band.
    got = [rows[600][int((i + 0.5) * width / 8)] for i in range(8)]
    check(all(near(g, bar, 40) for g, bar in zip(got, MOVIE_BARS)),
          "the movie's bars at frame %d: %s, not %s" % (middle, got, MOVIE_BARS))


def case_title_movie_heard():
    # The title movie's tone plays through the sound kit to the audio device: in a window
    # (its own X server) with SDL's disk audio driver, the samples the device took while the
    # movie's sound was mixed (the report's output frames) hold the clip's 440 Hz tone:
    # at least a second of blocks that are not silent, crossing zero upward 440 times a
    # second.
    folder = os.path.join(SCRATCH, "movie-sound")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    recording = os.path.join(folder, "device.raw")
    server, display = start_xvfb(folder)
    try:
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="disk",
                   SDL_DISKAUDIOFILE=recording, XDG_DATA_HOME=os.path.join(folder, "data"),
                   XDG_DOCUMENTS_DIR=os.path.join(folder, "docs"))
        command = [PROGRAM, "--skip-logos", "--answer-dialogs", clock_option(), "--frames", "700",
                   "--report", report_path()]
        renderer_env(env, command, "memory")
        p = subprocess.run(command, capture_output=True, text=True, timeout=600, cwd=folder, env=env)
    finally:
        server.terminate()
        server.wait()
    r = read_report(p)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    sound = r["movie"]["sound"]
    check(r["movie"]["played"] >= 1 and sound["played"] > 48000 and sound["first_output_frame"] >= 0,
          "the movie's sound did not reach the kit: %s" % r["movie"], p)
    check(os.path.exists(recording), "the disk audio driver wrote nothing", p)
    with open(recording, "rb") as f:
        data = f.read()
    samples = struct.unpack("<%df" % (len(data) // 4), data[:len(data) // 4 * 4])
    channels = 2
    first, last = int(sound["first_output_frame"]), int(sound["last_output_frame"])
    check(len(samples) // channels >= last, "the recording holds %d frames, the movie's sound ends at %d" % (
        len(samples) // channels, last), p)
    left = samples[first * channels:last * channels:channels]
    block, loud, rates = 1024, 0, []
    for at in range(0, len(left) - block, block):
        part = left[at:at + block]
        if math.sqrt(sum(v * v for v in part) / block) < 0.05:
            continue
        loud += 1
        rates.append(sum(1 for i in range(1, block) if part[i - 1] < 0.0 <= part[i]) * 48000.0 / block)
    check(loud * block >= 48000, "%d loud blocks of %d frames between output frames %d and %d" % (loud, block, first, last), p)
    rates.sort()
    median = rates[len(rates) // 2]
    check(abs(median - MOVIE_TONE_HZ) <= 30, "the recorded tone is %.0f Hz, not %d" % (median, MOVIE_TONE_HZ), p)


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG file (as the program's screenshots are) as
    (width, height, rows), each row a list of (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "%s is not a PNG file" % path)
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            check(depth == 8 and colour in (2, 6) and body[12] == 0, "%s: not 8-bit RGB(A) without interlace" % path)
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def screenshot(frame, script, name, marks=None):
    """The frame presented in `frame` of a headless debug-selection run playing `script`
    (`marks`: see run): the run and the picture."""
    path = os.path.join(SCRATCH, name)
    p = run(["--headless", "--debug-menu", "--frames", str(frame + 5), "--screenshot-at", str(frame), path],
            script=script, marks=marks)
    check(p.returncode == 0 and os.path.exists(path), "no screenshot of frame %d" % frame, p)
    return p, read_png(path)


def menu_picture(name, presses, needs):
    """The picture of a debug-selection run whose presses wait for the selection (see
    menu_script), taken once it shows and the needs (see after_marks) are met."""
    def take(frame):
        script, marks = menu_script(presses)
        return screenshot(frame, script, name, marks)

    _, (_, image) = after_marks(take, MENU_SHOWN + 40, [(MENU_SHOWN_LINE, INDICATOR_FADE)] + needs)
    return image


def case_debug_menu_titles_read():
    # Every page title of the debug menu's tree is text (a title formatted into a buffer
    # that is gone reads as the bytes of whatever lies there now); the general dialogs'
    # pages read their kind.
    p, r = run_with_report(["--fixed-step", "--headless", "--frames", "300"], logos=True, dialogs=True)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    readable = lambda c: (0x20 <= ord(c) <= 0x7E or 0xA0 <= ord(c) <= 0xFF or 0x2000 <= ord(c) <= 0x2BFF or
                          0x3000 <= ord(c) <= 0x30FF or 0x4E00 <= ord(c) <= 0x9FFF or 0xFF00 <= ord(c) <= 0xFFEF)
    nodes = r["debug_menu"]["node_paths"]
    unreadable = [(n["path"], n["title"]) for n in nodes if not all(readable(c) for c in n["title"])]
    check(not unreadable, "page titles that are not text: %s" % unreadable[:12])
    general = [n["title"] for n in nodes if re.fullmatch("\u6c4e\u7528\u30c0\u30a4\u30a2\u30ed\u30b0\\|ZarnMenuDlgGeneral -?\\d+", n["title"])]
    check(general, "no general dialog's page in the tree")


def case_debug_menu_text_shows():
    # The menu lines (text of the debug font, 32 px apart) and the cursor ">>" before the
    # first entry, then one line lower after one press of down. Both pictures come after the
    # boot's loading indicator has gone; the first one's press comes after its run.
    width, height, before = menu_picture("before.png", [(NEVER, "tap pad.down")], [])
    _, _, after = menu_picture("after.png", [(10, "tap pad.down")], [(WENT_ON_LINE, 10 + 15)])
    background = before[0][0]
    lit = [y for y in range(height) if any(p != background for p in before[y])]
    check(lit, "the frame of the debug selection is all one colour %s" % (background,))
    first = [y for y in lit if y < lit[0] + 32]
    first_line_pixels = sum(1 for y in first for p in before[y] if p != background)
    check(first_line_pixels > 200, "the first entry's line holds %d pixels of text" % first_line_pixels)
    # What the press changed: the cursor left its line (lit before only) and came to the
    # next (lit after only); nothing else differs.
    gone = [(x, y) for y in range(height) for x in range(width)
            if before[y][x] != background and after[y][x] == background]
    came = [(x, y) for y in range(height) for x in range(width)
            if before[y][x] == background and after[y][x] != background]
    check(gone and came, "the press changed no text (%d pixels went, %d came)" % (len(gone), len(came)))
    box = lambda points: (min(x for x, _ in points), min(y for _, y in points),
                          max(x for x, _ in points), max(y for _, y in points))
    g, c = box(gone), box(came)
    check(g[1] in first, "the cursor was not on the first entry's line: %s (line rows %d-%d)" % (g, first[0], first[-1]))
    check(c[1] - g[1] == 32 and c[3] - g[3] == 32, "the cursor moved from rows %d-%d to %d-%d, not 32 px down"
          % (g[1], g[3], c[1], c[3]))
    check(g[0] == c[0] and g[2] == c[2] and g[2] - g[0] < 40,
          "the changed pixels are not the cursor's two letters: %s before, %s after" % (g, c))


# The sample area's first block chosen at the title (--map). The title first creates the
# save file in the run's fresh documents folder (its polls come every 1.2 s of game time),
# so the player appears about frame 240 (later on a loaded machine) and stands on the
# block's floor collision about 30 frames later; the W key (the left stick forward through the keyboard's pad mapping) is
# held for 80 frames from WALK_FROM.
WALK_FROM = 600
WALK_FRAMES = 80


def facing(rotation):
    """The horizontal forward direction of a character turned by rotation[1] (radians):
    the model's -z axis."""
    return (-math.sin(rotation[1]), -math.cos(rotation[1]))


def case_sample_world_walk():
    script = "%d down W\n%d up W\n" % (WALK_FROM, WALK_FROM + WALK_FRAMES)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(WALK_FROM + WALK_FRAMES + 20)],
                           script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(r["map"] is not None and r["map"]["name"] == "m10_00_00_00" and r["map"]["in_world"],
          "the map: %s" % r.get("map"), p)
    player = r["player"]
    check(player is not None and "track" in player, "no player in the world: %s" % player, p)
    track = player["track"]
    # Placed at the block's start point, then on the floor within 30 frames.
    start = track["start_position"]
    check(all(abs(a - b) <= 0.01 for a, b in zip(start, (-1.5, 0.25, 6.0))), "placed at %s" % start, p)
    check(1 <= track["first_landed_frame"] <= 30, "landed in frame %d of the visit" % track["first_landed_frame"], p)
    # From then on its height stayed on the floor's top face (0) and it stood on the sample's
    # collision part the whole time.
    check(abs(track["lowest_after_landing"]) <= 0.05 and abs(track["highest_after_landing"]) <= 0.05,
          "height left the floor: %s" % track, p)
    check(track["part_at_landing"] == "h0000B0" and not track["left_that_part"], "collision part: %s" % track, p)
    check(player["landed"], "not on the ground at the end: %s" % player, p)
    # Its floor update reads its physics character: the first landing fixed its home where
    # it came down (on the floor, below the start point's 0.25), and it takes the floor's
    # alpha (1: its vertex bytes are full; -1 without the record) and material (100: last
    # two digits 0).
    home = player["home"]
    check(abs(home[0] - start[0]) <= 0.05 and abs(home[2] - start[2]) <= 0.05 and abs(home[1]) <= 0.05,
          "home after the first landing: %s (placed at %s)" % (home, start), p)
    check(player["floor_alpha"] == 1 and player["floor_material"] == 0, "floor values: %s" % player, p)
    # The physics code asks the real characters: the player is a character (kind 1) and a
    # player of CHR_TYPE 0, and the part it stands on is a map hit (kind 0) of hit kind 0.
    link = player["physics_link"]
    check(link == {"kind": 1, "is_player": True, "chr_type": 0, "floor_kind": 0, "floor_hit_kind": 0},
          "the physics link's answers for the player: %s" % link, p)
    # The stick walked it forward.
    moved = (player["position"][0] - start[0], player["position"][2] - start[2])
    ahead = facing(player["rotation"])
    along = moved[0] * ahead[0] + moved[1] * ahead[1]
    check(along >= 1.0, "moved %.2f m along its facing (%s to %s)" % (along, start, player["position"]), p)
    world = r["world"]
    check(world["part_under_player"] == "h0000B0", "part under the player: %s" % world, p)
    # The part's display and back-read groups (group 1) are the start block's masks, so the
    # block's enemy is wanted: in the world with its proxy listener, standing on the floor.
    block = world["blocks"][0]
    check(block["display_groups"][0] & 1 and block["back_read_groups"][0] & 1, "block 0 masks: %s" % block, p)
    parts = [c for c in world["collision_parts"] if c["name"] == "h0000B0" and c["block"] == 0]
    check(parts and parts[0]["low_state"] == 6, "the floor collision is not built: %s" % world["collision_parts"], p)
    enemies = [c for c in world["characters"] if c["name"] == "c2230_0000"]
    check(len(enemies) == 1, "the start block's enemy: %s" % world["characters"], p)
    enemy = enemies[0]
    check(enemy["state"] == 2 and enemy["proxy_listener"], "the enemy did not enter the world: %s" % enemy, p)
    check(enemy["landed"] and abs(enemy["position"][1]) <= 0.05, "the enemy is not on the floor: %s" % enemy, p)
    # The follow camera stands behind the walking player at about its follow distance; the
    # lock-on manager rates against that camera and the sound listener hears from it.
    camera = r["camera"]
    seen = camera["position"]
    check(camera["follow_distance"] is not None and camera["lock_on_camera"] is not None,
          "the lock-on manager has no camera: %s" % camera, p)
    behind = (player["position"][0] - seen[0]) * ahead[0] + (player["position"][2] - seen[2]) * ahead[1]
    distance = math.dist(player["position"], seen)
    check(behind > 0 and abs(distance - camera["follow_distance"]) <= 1.5,
          "camera at %s for the player at %s facing %s" % (seen, player["position"], ahead), p)
    for name in ("lock_on_camera", "sound_listener"):
        check(camera[name] is not None and math.dist(camera[name], seen) <= 0.01,
              "%s is not the view camera: %s" % (name, camera), p)
    # The pad's left stick full forward walks it the same way (the virtual pad of the
    # input script; the pad manipulator reads the current user's pad).
    stick = "%d axis pad.ly 1\n%d axis pad.ly 0\n" % (WALK_FROM, WALK_FROM + WALK_FRAMES)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(WALK_FROM + WALK_FRAMES + 20)],
                           script=stick)
    walker = r["player"]
    check(walker is not None and walker["landed"], "no player standing after the stick: %s" % walker, p)
    track = walker["track"]
    check(abs(track["lowest_after_landing"]) <= 0.05 and abs(track["highest_after_landing"]) <= 0.05,
          "height left the floor with the stick: %s" % track, p)
    moved = (walker["position"][0] - track["start_position"][0], walker["position"][2] - track["start_position"][2])
    ahead = facing(walker["rotation"])
    along = moved[0] * ahead[0] + moved[1] * ahead[1]
    check(along >= 1.0, "the stick moved it %.2f m along its facing (to %s)" % (along, walker["position"]), p)
    # Without the stick the player stays where it landed.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(WALK_FROM + WALK_FRAMES + 20)])
    still = r["player"]
    check(still is not None and still["landed"], "no player standing: %s" % still, p)
    check(math.hypot(still["position"][0] + 1.5, still["position"][2] - 6.0) < 0.05, "moved by itself: %s" % still, p)


def case_hud_gauges_follow_the_player():
    # The in-game HUD: the "PC Gauge" system's script opens the root, which makes the two
    # boss gauges, the eight enemy gauges and the six shortcut boxes inside it; the
    # "FloatingPCGauge" system's gives seven floating gauges their player indices. After a
    # scripted hit of 100 HP the HP bar's fill is Hp / MaxHp and its length MaxHp / 1900;
    # the right-weapon switch (the pad's right, menu bit 81) raises menu state 152 for
    # exactly one frame.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "760", "--player-hit-at", "650", "100"],
                           script="700 tap pad.right\n")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    hud = r.get("hud")
    check(hud is not None and hud["visible"], "no HUD in the world: %s" % hud, p)
    check(hud["max_hp"] > 100 and hud["hp"] == hud["max_hp"] - 100, "the hit: %s of %s" % (hud["hp"], hud["max_hp"]), p)
    bar = hud["hp_bar"]
    check(bar is not None and bar["visible"] and abs(bar["fill"] - hud["hp"] / hud["max_hp"]) < 1e-4,
          "the HP bar's fill %s for %d / %d" % (bar, hud["hp"], hud["max_hp"]), p)
    check(abs(bar["length"] - min(1.0, hud["max_hp"] / 1900.0)) < 1e-4, "the HP bar's length: %s" % bar, p)
    sp = hud["sp_bar"]
    check(sp is not None and abs(sp["length"] - min(1.0, hud["max_sp"] / 400.0)) < 1e-4, "the stamina bar: %s" % sp, p)
    switches = hud["right_switch_frames"]
    check(len(switches) == 1 and 700 <= switches[0] <= 704, "the right-weapon switch pulses: %s" % switches, p)
    check(hud["left_switch_frames"] == [], "a left-weapon switch: %s" % hud["left_switch_frames"], p)
    check([c["kind"] for c in hud["shortcuts"]] == [0, 1, 2, 3, 4, 5] and all(c["active"] for c in hud["shortcuts"]),
          "the shortcut boxes: %s" % hud["shortcuts"], p)
    check(len(hud["enemy_gauges"]) == 8 and all(g["dialog"] for g in hud["enemy_gauges"]),
          "the enemy gauges: %s" % hud["enemy_gauges"], p)
    # The screen feed runs after the camera: no condition of the player rose, so the
    # condition ring holds no notice.
    check(hud["condition_notices"] == [-1] * 6, "condition notices: %s" % hud["condition_notices"], p)
    check(hud["boss_gauges"] == 2 and hud["floating_gauges"] == 7,
          "boss gauges %s, floating gauges %s" % (hud["boss_gauges"], hud["floating_gauges"]), p)
    # The notices the root makes inside its layout are their own classes; without a lock-on
    # the sight stays closed; the in-world step made the damage ring.
    check((hud["condition_dialog"], hud["player_state_dialog"], hud["soul_dialog"]) ==
          ("ZarnMenuDlgFECondition", "ZarnMenuDlgFEPlayerState", "ZarnMenuDlgFEGetSoul"), "the notices: %s" % hud, p)
    check(hud["lock_sight"]["dialog"] and not hud["lock_sight"]["visible"] and not hud["lock_sight"]["shown"],
          "the lock-on sight: %s" % hud["lock_sight"], p)
    check(hud["damage_ring"], "no damage ring in the world", p)
    # Without the hit and the button: a full bar and no request.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    quiet = r.get("hud")
    check(quiet is not None and quiet["hp"] == quiet["max_hp"] and abs(quiet["hp_bar"]["fill"] - 1.0) < 1e-6,
          "the untouched HP bar: %s" % quiet, p)
    check(quiet["right_switch_frames"] == [], "a switch without the button: %s" % quiet["right_switch_frames"], p)
    check(all(g["handle"] == -1 and not g["visible"] for g in quiet["enemy_gauges"]),
          "an enemy gauge without a hit: %s" % quiet["enemy_gauges"], p)


def case_hud_enemy_gauge_on_hit():
    # The player's scripted blow on the sample enemy (c2230_0000) after frame 650 goes
    # through the damage dispatch; the damage the enemy takes reaches the HUD as its damage
    # number: it claims one of the eight enemy gauges with that damage. The right stick
    # held left from frame 600 for 12 frames turns the camera until the enemy stands in
    # view; the screen feed projects the enemy's gauge point through the frame's camera,
    # and the gauge's dialog shows. The run ends before the gauge's 1.5 s display time is
    # over. The run without the hit (the HUD case's) claims none.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "680", "--hit-at", "650", "c2230_0000"],
                           script="600 axis pad.rx -1\n612 axis pad.rx 0\n")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check("was not taken" not in p.stderr, "the hit: %s" % p.stderr[-2000:], p)
    hud = r.get("hud")
    check(hud is not None and hud["visible"], "no HUD in the world: %s" % hud, p)
    claimed = [g for g in hud["enemy_gauges"] if g["handle"] != -1]
    check(len(claimed) == 1, "the enemy gauges after the hit: %s" % hud["enemy_gauges"], p)
    gauge = claimed[0]
    check(gauge["damage"] > 0, "the enemy gauge's damage: %s" % gauge, p)
    check(gauge["on_screen"] and 0 <= gauge["x"] < 1280 and 0 <= gauge["y"] < 720, "the gauge's point: %s" % gauge, p)
    check(gauge["dialog"] and gauge["visible"], "the enemy gauge's dialog does not show: %s" % gauge, p)


def case_hud_lock_on_sight_and_shortcuts():
    # Walking out from behind the wall (W from frame 600 for 80 frames, as the enemy
    # targeting case does) and turning the camera left (the right stick from frame 682 for
    # 12 frames) brings the sample enemy's lock-on point (its dummy polygon 220) into view;
    # the lock-on switch (R3 or the lock-on key O, the pad bit the world reads for it) at frame 705 locks on: the
    # lock-on manager's mode goes on, the screen feed places the sight over the target and
    # the sight dialog shows, and the locked enemy claims a floating enemy gauge. R3 again
    # at frame 730 releases it: the sight record keeps its last place but is no longer
    # visible, and the dialog closes.
    lock, release, frames = 705, 730, 770
    script = "600 down W\n680 up W\n682 axis pad.rx -1\n694 axis pad.rx 0\n%d tap pad.rs\n" % lock
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "725"], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    hud = r.get("hud")
    check(hud is not None and hud["visible"], "no HUD in the world: %s" % hud, p)
    changes = hud["lock_changes"]
    check(len(changes) == 1 and changes[0][1] and lock <= changes[0][0] <= lock + 3, "the lock-on: %s" % changes, p)
    check(hud["lock_on"] and hud["lock_targets"] >= 1, "not locked on at the end: %s" % hud, p)
    sight = hud["lock_sight"]
    check(sight["visible"] and 0 <= sight["x"] < 1280 and 0 <= sight["y"] < 720, "the sight's record: %s" % sight, p)
    check(sight["dialog"] and sight["shown"], "the sight's dialog does not show: %s" % sight, p)
    claimed = [g for g in hud["enemy_gauges"] if g["handle"] != -1]
    check(len(claimed) == 1, "the locked enemy's gauge: %s" % hud["enemy_gauges"], p)
    # The in-world step set the menu manager's hide-HUD byte (the fade in covered the
    # screen); the right weapon's box names the start weapon's category (its text in the
    # common menu bank).
    check(hud["hud_hidden"], "the hide-HUD byte was never set: %s" % hud, p)
    right = [c for c in hud["shortcuts"] if c["kind"] == 2]
    check(len(right) == 1 and right[0]["category"] == "Straight Sword", "the right weapon's category: %s" % right, p)
    # The write-back gave the gauges the player's resistances and their limits (full: no
    # gauge opens); in single play the network player table holds no remote player, so no
    # floating gauge record is valid.
    resist = hud["resistances"]
    check(len(resist) == 4 and all(m > 0 and c == m for c, m in resist), "the resistances: %s" % resist, p)
    check(hud["network_players"] >= 1 and hud["floating_valid"] == 0, "the network players: %s" % hud, p)
    script += "%d tap pad.rs\n" % release
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    hud = r["hud"]
    changes = hud["lock_changes"]
    check(len(changes) == 2 and not changes[1][1] and release <= changes[1][0] <= release + 3,
          "the release: %s" % changes, p)
    sight = hud["lock_sight"]
    check(not sight["visible"] and 0 <= sight["x"] < 1280 and not sight["shown"], "the released sight: %s" % sight, p)


def case_hud_notices_in_play():
    # The sample enemy's blow on the standing player after frame 650 (the harness's hit
    # through the damage dispatch) carries the sample's poisonous special effect (223300, a
    # poison build-up of 30). The hit cue hands the ring one hit from the player towards
    # the enemy, and the ring draws its dots on the screen from its next update on for one
    # second (a fresh hit's five dots, the largest of radius 40), then nothing. The build-up
    # lowers the player's poison resistance; the write-back gives the gauges the value and
    # the first resistance bar (icon 6002) opens partly filled.
    hit = 650
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "720",
                            "--hit-player-at", str(hit), "c2230_0000", "223300"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check("was not taken" not in p.stderr, "the blow: %s" % p.stderr[-2000:], p)
    notices = r.get("hud_notices")
    check(notices is not None, "no HUD notices in the report", p)
    ring = notices["damage_ring"]
    hits = ring["hits"]
    check(len(hits) == 1 and hit <= hits[0][0] <= hit + 1 and math.hypot(hits[0][1], hits[0][2]) > 0.1,
          "the ring's hits: %s" % ring, p)
    dots = ring["dot_frames"]
    check(hits[0][0] <= dots["first"] <= hits[0][0] + 1 and 28 <= dots["count"] <= 31 and dots["last"] - dots["first"] + 1 == dots["count"],
          "the ring's dots: %s" % ring, p)
    check(ring["most_dots"] == 5 and abs(ring["largest_dot"] - 40.0) < 1e-3, "the ring's dots: %s" % ring, p)
    resist = r["hud"]["resistances"]
    check(resist[0][0] < resist[0][1] and all(c == m for c, m in resist[1:]), "the resistances: %s" % resist, p)
    bars = notices["resist_bars"]
    check(all(b["dialog"] for b in bars), "the resistance bars' dialogs: %s" % bars, p)
    poison = bars[0]
    check(poison["visible"] and poison["icon"] == 6002 and poison["shown_frames"]["first"] > hit,
          "the poison bar: %s" % poison, p)
    # The resistance recovers a point at a time after the blow, and the bar takes the value
    # the write-back gave it, which can be a frame behind: at the end it may stand one point
    # from the resistance, and one point under the lowest fill the frames saw.
    used = 1.0 - resist[0][0] / resist[0][1]
    step = 1.0 / resist[0][1]
    check(abs(poison["fill"] - used) < step + 0.005 and 0 < poison["lowest_fill"] <= poison["fill"] + step + 0.005
          and poison["fill"] < 1.0 and poison["length"] > 0,
          "the poison bar's fill: %s for %s" % (poison, resist[0]), p)
    check(not any(b["visible"] for b in bars[1:]), "other resistance bars: %s" % bars, p)
    # The in-world step saves whenever it is idle; the save icon shows while menu state 139
    # says a save runs (here every save ends in the frame it is polled, so the state may
    # never stay up at a frame's end).
    save = notices["save_icon"]
    check(save["dialog"] and r["game"]["completed_saves"] >= 1, "no save ran: %s %s" % (save, r["game"]), p)
    saving = save["saving_frames"]
    check(saving["count"] == 0 or save["shown_frames"]["first"] <= saving["first"] + 2, "the save icon: %s" % save, p)
    check(notices["gift"]["shown_frames"]["count"] == 0, "a gift while standing: %s" % notices["gift"], p)
    # The prompt manager's offer that stands at the start (event 100000) shows the
    # "ObjAction" system's map-action prompt with its text (the offer's action text through
    # the line's tag); with a single offer there is no key-guide line.
    action = notices["map_action"]
    check(action["dialog"] and action["shown_frames"]["count"] > 0 and action["first_event"] >= 1 and
          action["message"] == "Talk" and action["key_guide"] == "", "the map-action prompt: %s" % action, p)
    # On the way to the sample box a second offer stands: the prompt's key-guide line
    # shows text 17301. Menu state 139 raised after frames
    # 720 and 721 (the harness's menu state, as a save running at those frames' ends sets
    # it) starts the save icon's turn: the icon shows once an update follows a
    # saving frame (within two frames) and stays for its animation's second (30 frames)
    # before it hides.
    # No road holds 139 up at a frame's end (every save here ends in the frame it is polled).
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "800", "--menu-state-at", "720", "139",
                            "1", "--menu-state-at", "721", "139", "1"], script=PICK_UP_STICK)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    save = r["hud_notices"]["save_icon"]
    check(any(start <= 723 <= end for start, end in save["shown_runs"]), "the save icon: %s" % save, p)
    check(all(end - start >= 28 or end == 800 for start, end in save["shown_runs"]), "the save icon's turns: %s" % save, p)
    action = r["hud_notices"]["map_action"]
    check(action["key_guide"] == "Switch between actions", "the map-action prompt's key guide: %s" % action, p)
    ring = r["hud_notices"]["damage_ring"]
    check(ring["hits"] == [] and ring["dot_frames"]["count"] == 0, "a damage ring without a hit: %s" % ring, p)
    # Through the sample region the event's gift (goods 200) shows its line: the goods'
    # name and weight, while the item notice runs.
    stick = "600 axis pad.lx -0.24\n600 axis pad.ly 0.97\n700 axis pad.lx 0\n700 axis pad.ly 0\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "800"], script=stick)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    gift = r["hud_notices"]["gift"]
    check(gift["dialog"] and gift["shown_frames"]["first"] > 600 and gift["name"] == "Sample moss"
          and gift["weight"] == "0.5kg", "the gift's line: %s" % gift, p)
    check(55 <= gift["shown_frames"]["count"] <= 60, "the gift's line shows %s" % gift, p)


def case_wall_clock_play_shows_no_loading_box_and_start_opens_the_menu():
    # Started as a player starts it, on the machine's clock (no --fixed-step: the loads
    # land when they land, and the shared menus ask for "Now loading." (message 70001, a
    # notice without buttons) in every frame the file manager's queue is busy): the notice
    # goes once the loads are done, so none stands once the world has been shown a while,
    # and the menu key (End) opens the start menu. The script waits for the world by the
    # report; the press comes 300 frames on (at least 3.6 s of game time, the frames being
    # 12 ms at the least: the world's first seconds take no menu key). The dialogs are not
    # answered for it.
    settle, frames = 300, 2400
    script = ("when player_visits.0.world_shown_frame >= 0 within 2000\n"
              "%d tap End\n"
              "%d when menu.states.8 = 8 within 300\n" % (settle, settle + 1))
    p, r = run_with_report(["--wall-clock", "--headless", "--map", "m10_00_00_00", "--frames", str(frames)],
                           script=script, dialogs=True)
    check(p.returncode == 0 and not r["clock"]["fixed_step"] and "input script played out" in p.stdout,
          "exit code %d, clock %s" % (p.returncode, r["clock"]), p)
    shown = world_shown_frame(r)
    went_on = [int(x) for x in re.findall(r"input script went on at frame (\d+)", p.stdout)]
    check(shown is not None and went_on, "the world was not shown: %s" % went_on, p)
    pressed = went_on[0] + settle
    events = r["title"]["events"]
    notices = [e["frame"] for e in events if e["what"] == "dialog_message" and e["value"] == 70001]
    closed = [e["frame"] for e in events if e["what"] == "dialog_type" and e["value"] in (0, 21)]
    check(all(any(c > n for c in closed) for n in notices),
          "a loading notice was never taken down: %s (closes at %s)" % (notices, closed), p)
    # No dialog stood over the world when the key was pressed, nor came before the end.
    course = [(e["frame"], e["value"]) for e in events if e["what"] == "dialog_type"]
    standing = [v for f, v in course if f <= pressed]
    check(not standing or standing[-1] == 0, "a dialog stood over the world at the press (frame %d): %s" %
          (pressed, course[-8:]), p)
    check(r["title"]["general_dialog"] is None and "17" not in r["menu"]["states"],
          "a dialog stands at the end: %s %s" % (r["title"]["general_dialog"], course[-8:]), p)
    # End opened the start menu: the tab row's opening (5), then the tab row (8).
    phases = r["ingame_menu"]["changes"].get("8", [])
    check([v for _, v in phases][:2] == [5, 8] and phases[0][0] >= pressed,
          "the menu key did not open the start menu: %s (pressed at %d)" % (phases, pressed), p)
    print("world shown at frame %d; loading notices asked at %s, taken down at %s; End at %d, the start menu %s" %
          (shown, notices, closed, pressed, phases))


def case_start_menu_opens_and_closes():
    # The start menu in the world: the start-menu button (the pad bit the world reads for
    # it, lit by pad.start or the menu key) asks for the menu (state 8 at 7); the
    # "Start Tab" system's script opens the placement dialog, the tab row, the back plate
    # and the title tab. The tab row plays its opening (phase 5) and reaches the tab row
    # (8) once the opening has ended; right moves to tab 1, whose line help is 10002; two
    # lefts wrap to the system tab (3), and deciding it hands over to the "System" system's
    # script, which opens the system menu (state 42: 1, then 2). Cancel leaves the system
    # menu (3, then 0) and the tab row comes back (phase 1, 4, 8); cancel again closes the
    # menu (phase 0) and the script takes the dialogs away. The back plate, which no screen
    # keeps alive yet, closes itself (state 62 at 2) on its seventh idle frame and is gone
    # on the next. The status tags follow the player while the menu is open. A frame with
    # the menu open (the plate darkens it) is darker than a frame of the same run just
    # before the menu was asked for.
    # (Under the fixed-step clock a drawn visit shows its world at about frame 260: the
    # menu is asked for once the world has stood for a while.)
    opened, right, left, decide, cancel, close, frames = 400, 440, 450, 470, 500, 530, 580
    script = "%d tap pad.start\n%d tap pad.right\n%d tap pad.left\n%d tap pad.left\n%d tap pad.a\n%d tap pad.b\n" \
             "%d tap pad.b\n" % (opened, right, left, left + 5, decide, cancel, close)
    path = os.path.join(SCRATCH, "start_menu_open.png")
    quiet_path = os.path.join(SCRATCH, "start_menu_quiet.png")
    # Fixed step: the presses and the pictures come at frames of the fixed step's visit, and
    # the phases are checked frame by frame against them (the same walk on the machine's
    # clock: wall_clock_play_shows_no_loading_box_and_start_opens_the_menu).
    p, r = run_with_report([FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", str(frames),
                            "--screenshot-at", str(opened - 3), quiet_path,
                            "--screenshot-at", str(opened + 3), path], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    shown = world_shown_frame(r)
    check(shown is not None and shown < opened - 60, "the world showed too late for the menu: %s" % shown, p)
    m = r.get("ingame_menu")
    check(m is not None, "no in-game menu report", p)
    phases = m["changes"]["8"]
    values = [v for _, v in phases]
    check(values == [5, 8, 2, 1, 4, 8, 0], "the phase went %s" % phases, p)
    check(opened < phases[0][0] <= opened + 3 and phases[1][0] > phases[0][0] + 1,
          "the opening waits for its animation: %s" % phases, p)
    check(decide < phases[2][0] <= decide + 3 and cancel < phases[3][0] <= cancel + 3 and close < phases[6][0] <= close + 3,
          "the phase's frames: %s" % phases, p)
    tabs = [v for _, v in m["changes"]["75"]]
    check(tabs == [1, 0, 3], "the tab moves: %s" % m["changes"]["75"], p)
    helps = [v for _, v in m["line_help_changes"]]
    check(helps[:3] == [10001, 10002, 10001] and 10004 in helps, "the line helps: %s" % m["line_help_changes"], p)
    check(m["line_help"] == 10004 and m["key_guide"] == 10004, "the help texts at the end: %s" % m, p)
    # While the menu was open the status tags followed the player: the item discovery in
    # per cent, at least 100.
    tag = m["discovery_tag"]
    check(tag is not None and tag.isdigit() and int(tag) >= 100, "the item discovery tag: %s" % tag, p)
    system = m["changes"]["42"]
    check([v for _, v in system] == [1, 2, 3, 0], "the system menu's state: %s" % system, p)
    shown = m["system_menu_open"]
    check(shown is not None and decide < shown["first"] <= decide + 3 and cancel < shown["last"] <= cancel + 5,
          "the system menu's dialog: %s" % shown, p)
    plate = m["back_plate_open"]
    check(plate is not None and opened < plate["first"] <= opened + 3 and plate["frames"] <= 8,
          "the back plate: %s" % plate, p)
    closing = m["changes"]["62"]
    check(closing and closing[0][1] == 2 and closing[0][0] - plate["first"] <= 7, "the plate's closing: %s" % closing, p)
    start_tab = m["start_tab_open"]
    check(start_tab is not None and close < start_tab["last"] < frames - 10, "the tab row after the close: %s" % start_tab, p)
    states = r["menu"]["states"]
    check(all(states.get(k) is None for k in ("8", "125", "42")), "states after the close: %s" % states, p)
    # The menus' player record starts every menu frame empty, and filled from the sample
    # character it shows the same discovery the status tag did, the base magic cost and
    # a computed defence.
    record = r["menu"]["player_record"]
    check(record["resets"] >= frames - opened and record.get("luck") == int(tag) and
          record.get("consume_magic") == 3 and record.get("def_base", -1) >= record.get("def_base_unequipped", 0) >= 0 and record.get("magic_slots", 0) >= 1,
          "the menus' player record: %s" % record, p)
    # The frame before the menu: the plate's dark cover makes the open frame darker.
    check(os.path.exists(quiet_path) and os.path.exists(path), "no screenshots of the run", p)
    quiet = read_png(quiet_path)
    shown_image = read_png(path)

    def brightness(image):
        return sum(sum(px) for row in image[2][::8] for px in row[::8])

    check(shown_image[:2] == quiet[:2] and brightness(shown_image) < 0.8 * brightness(quiet),
          "the open menu does not darken the frame: %d against %d" % (brightness(shown_image), brightness(quiet)))


def case_equipment_screen_from_the_start_menu():
    # The equipment screen in the world: the start menu opens (pad.start), right moves to the
    # equipment tab and deciding hands it over (scene value, state 3, at 10); the "Equip"
    # system's script opens the controller and the slot grid and asks for the opening,
    # after which the grid chooses slots (11). It opens on the first cell, the right-hand
    # weapon, showing the debug start's weapon (101000, icon 2102). Down and four rights
    # reach the ammunition slot in row 1, column 4; up from there lands on quick item 4
    # (row 0, column 5, slot 18). Five lefts go back to the weapon, whose removal (pad.x,
    # menu input 164) puts the bare hand in its place and takes its 3 off the equip
    # weight. Cancel (12) closes the screen (0) and hands the tab row back (phase 1, 4, 8);
    # cancel again closes the menu.
    opened, right, decide = 600, 640, 660
    moves = [("down", 700), ("right", 706), ("right", 712), ("right", 718), ("right", 724), ("up", 740)]
    moves += [("left", 760 + 6 * k) for k in range(5)]
    remove, cancel, close, frames = 800, 830, 870, 900
    script = "%d tap pad.start\n%d tap pad.right\n%d tap pad.a\n" % (opened, right, decide)
    script += "".join("%d tap pad.%s\n" % (at, key) for key, at in moves)
    script += "%d tap pad.x\n%d tap pad.b\n%d tap pad.b\n" % (remove, cancel, close)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    e = r.get("equipment_screen")
    check(e is not None, "no equipment screen report", p)
    scenes = [int(v) for _, v in e["scenes"]]
    check(scenes == [10, 11, 12, 0], "the scene value went %s" % e["scenes"], p)
    check(decide < e["scenes"][0][0] <= decide + 3 and e["scenes"][1][0] > e["scenes"][0][0] + 2,
          "the opening waits for its animation: %s" % e["scenes"], p)
    grid = e["grid_open"]
    check(grid is not None and grid["first"] <= e["scenes"][1][0] and cancel < grid["last"] < close,
          "the grid's frames: %s" % grid, p)
    icons = {i["slot"]: i for i in e["first_icons"]}
    check(12 not in icons and len(icons) == 19, "the slots with icons: %s" % sorted(icons), p)
    weapon = icons.get(1)
    check(weapon is not None and weapon["item"] == 101000 and weapon["icon"] == 2102 and weapon["visible"]
          and weapon["count"] == 0, "the right-hand weapon's icon: %s" % weapon, p)
    # The weapon's label names its category's menu text (800100 + the row's category);
    # the bare hand and the other kinds have none.
    check(800100 <= weapon["category_text"] <= 800145, "the weapon's category text: %s" % weapon, p)
    check(all(i["category_text"] == -1 for s, i in icons.items() if s not in (0, 1, 2, 3)),
          "a category text beside a non-weapon: %s" % e["first_icons"], p)
    # The status panel shows a frame for every attunement slot (nothing is attuned), and
    # the character keeps the weight limits the screen reads: the inventory's 10000 of a
    # character without effects, an equip limit above what it wears.
    slots = r["menu"]["player_record"]["magic_slots"]
    check(e["spell_frames"] is not None and e["spell_frames"] == slots and slots >= 0,
          "the attunement frames: %s for %s slots" % (e["spell_frames"], slots), p)
    limits = e["weight_limits"]
    check(abs(limits["inventory"] - 10000.0) < 1e-3 and limits["max_equip_weight"] > e["equip_weight"][0][1],
          "the weight limits: %s" % limits, p)
    cursor = e["cursor"]
    check(cursor[0][1:] == [0, 0, 1], "the grid did not open on its first cell: %s" % cursor, p)
    cells = [c[1:] for c in cursor]
    check([1, 4, 5] in cells, "the cursor never reached the ammunition slot: %s" % cursor, p)
    after = cells[cells.index([1, 4, 5]) + 1]
    check(after == [0, 5, 18], "up from the ammunition slot went to %s: %s" % (after, cursor), p)
    check(cells[-1] == [0, 0, 1], "the cursor ended on %s" % cells[-1], p)
    # Once the player stood in the world, the weapon and the weight changed only by the removal.
    def since_opened(changes):
        before = [c for c in changes if c[0] <= opened]
        return (before[-1][1] if before else None), [c for c in changes if c[0] > opened]
    held, rights = since_opened(e["right_weapon"])
    check(held == 101000 and len(rights) == 1 and rights[0][1] == 900000 and remove < rights[0][0] <= remove + 3,
          "the right-hand weapon went %s" % e["right_weapon"], p)
    carried, weights = since_opened(e["equip_weight"])
    check(carried is not None and len(weights) == 1 and abs(carried - weights[0][1] - 3.0) < 1e-4
          and remove < weights[0][0] <= remove + 3, "the equip weight went %s" % e["equip_weight"], p)
    last = {i["slot"]: i for i in e["last_icons"]}
    check(last[1]["item"] == 900000 and last[1]["icon"] == -1, "the weapon slot after the removal: %s" % last.get(1), p)
    m = r["ingame_menu"]
    phases = [v for _, v in m["changes"]["8"]]
    check(phases == [5, 8, 2, 1, 4, 8, 0], "the start menu's phase went %s" % m["changes"]["8"], p)
    states = r["menu"]["states"]
    check(all(states.get(k) is None for k in ("3", "8")), "states after the close: %s" % states, p)


def case_equipment_list_equips_the_other_weapon():
    # Choosing the right-hand slot on the equipment screen (scene 13) opens its candidate
    # list (14): the debug start's two weapons in display order (101000 sort 9, 102000
    # sort 10), the worn one under the cursor, the weapon panel showing it without colour
    # against itself. Down moves to the other weapon, whose physical attack (120 against
    # none) the panel shows in the colour of a larger value (66). Deciding equips it in the
    # right hand (taken from the second slot), the list leaves (15) and closes (11), and the
    # slot's icon is the new weapon's (2101); the equip weight loses the first weapon's 3.
    opened, right, decide = 600, 640, 660
    choose, down, confirm, cancel, close, frames = 700, 740, 770, 830, 870, 900
    script = "%d tap pad.start\n%d tap pad.right\n%d tap pad.a\n" % (opened, right, decide)
    script += "%d tap pad.a\n%d tap pad.down\n%d tap pad.a\n" % (choose, down, confirm)
    script += "%d tap pad.b\n%d tap pad.b\n" % (cancel, close)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    e = r.get("equipment_screen")
    check(e is not None, "no equipment screen report", p)
    scenes = [int(v) for _, v in e["scenes"]]
    check(scenes == [10, 11, 13, 14, 15, 11, 12, 0], "the scene value went %s" % e["scenes"], p)
    check(e["list_items"] == [101000, 102000], "the list's candidates: %s" % e["list_items"], p)
    panel = e["list_panel"]
    check(panel and panel[0][1:] == [101000, 101000, -1], "the list did not open on the worn weapon: %s" % panel, p)
    moved = [c for c in panel if c[1] == 102000]
    check(moved and moved[-1][2:] == [102000, 66] and down < moved[0][0] <= down + 3,
          "the other weapon's attack in the panel: %s" % panel, p)
    rights = [c for c in e["right_weapon"] if c[0] > opened]
    check(len(rights) == 1 and rights[0][1] == 102000 and confirm < rights[0][0] <= confirm + 3,
          "the right-hand weapon went %s" % e["right_weapon"], p)
    weights = [c for c in e["equip_weight"] if c[0] > opened]
    before = [c for c in e["equip_weight"] if c[0] <= opened]
    check(before and len(weights) == 1 and abs(before[-1][1] - weights[0][1] - 3.0) < 1e-4,
          "the equip weight went %s" % e["equip_weight"], p)
    last = {i["slot"]: i for i in e["last_icons"]}
    check(last[1]["item"] == 102000 and last[1]["icon"] == 2101 and last[3]["item"] != 102000,
          "the right-hand slots after the equip: %s %s" % (last.get(1), last.get(3)), p)


def case_inventory_discard_drops_a_pick_up():
    # The inventory in the world: the start menu opens (pad.start) on its items tab and
    # deciding it asks for the inventory (state 2 at 1); the "Inventory" system's script
    # makes the list and its command menu, the open animation plays and the list reads
    # the input (2). Its first tab lists the debug start's three of goods 270. Deciding
    # it opens the command menu (4); right to the discard command and deciding asks how
    # many (7) with all three offered; two downs leave one, left moves to the "yes"
    # button and deciding discards it: the list is back (2), two are carried and one lies
    # on the ground at the player as a pick-up of goods 270 with durability -1. Cancel
    # closes the inventory (3, then 0) and the tab row comes back; cancel again closes
    # the menu.
    opened, items, command, right, discard = 600, 640, 680, 700, 710
    downs, left, confirm, cancel, close, frames = (740, 746), 752, 760, 800, 840, 900
    script = "%d tap pad.start\n%d tap pad.a\n%d tap pad.a\n%d tap pad.right\n%d tap pad.a\n" % (
        opened, items, command, right, discard)
    script += "%d tap pad.down\n%d tap pad.down\n%d tap pad.left\n%d tap pad.a\n" % (downs[0], downs[1], left, confirm)
    script += "%d tap pad.b\n%d tap pad.b\n" % (cancel, close)
    # The title road's notices are answered by the harness, the question by the presses.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames),
                            "--answer-dialogs-until", str(opened - 10)], script=script, dialogs=True)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    m = r.get("inventory_menu")
    check(m is not None, "no inventory report", p)
    states = [v for _, v in m["states"]]
    check(states == [1, 2, 4, 7, 2, 3, 0], "the inventory state went %s" % m["states"], p)
    check(items < m["states"][0][0] <= items + 3, "the inventory was not asked for: %s" % m["states"], p)
    check(m["listed"] == [[270, 3], [2071, 1], [2072, 1], [SIGN_GOODS, 1]], "the first tab listed %s" % m["listed"], p)
    drops = m["drops"]
    check(len(drops) == 1 and drops[0]["category"] == 0x40000000 and drops[0]["item_id"] == 270
          and drops[0]["quantity"] == 1 and drops[0]["durability"] == -1 and confirm < drops[0]["frame"] <= confirm + 5,
          "the discard's drop record: %s (dialogs %s, states %s)" % (drops, m["dialogs"], m["states"]), p)
    pick = m["pick_up"]
    check(pick is not None and pick["packed_id"] == 0x40000000 | 270 and pick["count"] == 1
          and pick["durability"] == -1, "no pick-up at the player: %s" % pick, p)
    carried = {(e["item_id"], e["category"]): e for e in r["game_data"]["player"]["inventory"]}
    goods = carried.get((270, 0x40000000))
    check(goods is not None and goods["count"] == 2, "the goods after the discard: %s" % goods, p)
    phases = [v for _, v in r["ingame_menu"]["changes"]["8"]]
    check(phases[-1] == 0 and 1 in phases, "the start menu's phase went %s" % r["ingame_menu"]["changes"]["8"], p)
    # The pick-up's glow (goods of no glow kind: effect 99044) was asked of the effects
    # manager through the attach effect backend (the sample effects have no such effect).
    check(99044 in attach_effect_ids(p, "asked"), "the pick-up's glow was not asked for: %s" % p.stdout[-3000:], p)


def talk_choice_taps(value):
    """The presses that talk to the sample talker and choose the offered answer `value` in
    its choice menu (down a row at a time, then decide), and the frame of the decide."""
    open_frame, values = shop_talk_choice_frame()
    check(value in values, "no choice %d among %s" % (value, values))
    row = values.index(value)
    chosen = open_frame + 10 + 8 * row + 10
    taps = "%d tap pad.a\n" % TALK_PRESS + "".join("%d tap pad.down\n" % (open_frame + 10 + 8 * k) for k in range(row))
    return taps + "%d tap pad.a\n" % chosen, chosen


def case_storage_box_deposit_and_withdraw():
    # The storage box in the world: the sample talker's choice "Let me use the box" asks
    # for the box (menu state 26 at 1), and the "Repository" system's script makes the box
    # list and opens it (2). Its
    # first tab lists the debug start's three of goods 270; the deposit-all input (the right trigger,
    # menu input 170) moves the stack into the box, keeping its display index, and the
    # withdraw-all input (the left trigger, 171) brings it back with that display index. Cancel
    # closes the box (3, then 0).
    talk, asked = talk_choice_taps(30)
    deposit, withdraw, cancel = asked + 60, asked + 90, asked + 120
    frames = cancel + 60
    script = talk + "%d axis pad.rt 1\n%d axis pad.rt 0\n%d axis pad.lt 1\n%d axis pad.lt 0\n%d tap pad.b\n" % (
        deposit, deposit + 1, withdraw, withdraw + 1, cancel)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    m = r.get("inventory_menu")
    check(m is not None, "no inventory report", p)
    states = [v for _, v in m["box_states"]]
    check(states == [1, 2, 3, 0], "the box state went %s" % m["box_states"], p)
    places = [c for c in m["sample_goods"] if c[0] > asked]
    before = [c for c in m["sample_goods"] if c[0] <= asked]
    check(before and before[-1][1] == 3 and before[-1][3] == 0, "the goods before the box: %s" % before, p)
    index = before[-1][2]
    check(index >= 0, "the goods' display index: %s" % before, p)
    check(len(places) == 2, "the goods moved %s" % m["sample_goods"], p)
    stored, back = places
    check(deposit < stored[0] <= deposit + 4 and stored[1:] == [0, -1, 3, index],
          "the deposit: %s (display index %d)" % (stored, index), p)
    check(withdraw < back[0] <= withdraw + 4 and back[1:] == [3, index, 0, -1],
          "the withdrawal: %s (display index %d)" % (back, index), p)
    # The first row's count tags ("inventoryNum0", "repositoryNum0") follow: three carried
    # and none boxed, then none carried and three boxed, then back.
    tags = [t[1:] for t in m["box_row_tags"] if t[1:] != [-1, -1]]
    check(tags == [[3, 0], [0, 3], [3, 0]], "the row count tags went %s" % m["box_row_tags"], p)


def case_storage_box_at_the_talk():
    # The storage box reached in play: the sample character's choice "Let me use the box"
    # runs the talk's storage command, which asks for the box (menu state 26 at 1); the
    # "Repository" system's script makes the box list and opens it (2). Its first tab lists
    # the debug start's three of goods 270. Decide enters the quantity mode, in which right
    # puts one more in the box and left takes one out: two rights and a left leave two
    # carried and one boxed, the boxed one under the carried stack's display index. Cancel
    # leaves the quantity mode, cancel again closes the box (3, then 0), and the talk is
    # idle again with no other menu opened.
    press = TALK_PRESS
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(press + 410)], script="%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = r["messages"]["talk_states"]
    asked = [(frame, value) for frame, value in states if value in (1, 2)]
    check(len(asked) >= 2 and asked[1][1] == 2, "the choice menu did not open: %s" % states, p)
    # The storage choice (value 30) among the offered ones, which the menu scrolls to.
    values = r["messages"]["choice_values"]
    check(30 in values, "no storage choice among %s" % values, p)
    row = values.index(30)
    open_frame = asked[1][0]
    down = [open_frame + 10 + 8 * k for k in range(row)]
    chosen = open_frame + 10 + 8 * row + 10
    quantity = chosen + 60
    rights, left = (quantity + 10, quantity + 18), quantity + 26
    leave, close = quantity + 40, quantity + 60
    frames = close + 60
    script = "%d tap pad.a\n" % press + "".join("%d tap pad.down\n" % f for f in down) + \
        "%d tap pad.a\n%d tap pad.a\n" % (chosen, quantity) + \
        "%d tap pad.right\n%d tap pad.right\n%d tap pad.left\n" % (rights[0], rights[1], left) + \
        "%d tap pad.b\n%d tap pad.b\n" % (leave, close)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    m = r.get("inventory_menu")
    check(m is not None, "no inventory report", p)
    box = m["box_states"]
    check([v for _, v in box] == [1, 2, 3, 0], "the box state went %s" % box, p)
    check(chosen < box[0][0] <= chosen + 10, "the box was not asked for by the choice: %s" % box, p)
    check(box[1][0] < quantity, "the box was not open before the decide: %s" % box, p)
    check(leave < box[2][0] and close < box[2][0] <= close + 4, "the box closed at %s" % box, p)
    before = [c for c in m["sample_goods"] if c[0] <= chosen]
    check(before and before[-1][1] == 3 and before[-1][3] == 0, "the goods before the box: %s" % before, p)
    index = before[-1][2]
    check(index >= 0, "the goods' display index: %s" % before, p)
    moves = [c for c in m["sample_goods"] if c[0] > chosen]
    check([c[1:] for c in moves] == [[2, index, 1, index], [1, index, 2, index], [2, index, 1, index]],
          "the goods moved %s (display index %d)" % (moves, index), p)
    check(len(moves) == 3 and rights[0] < moves[0][0] <= rights[0] + 4 and rights[1] < moves[1][0] <= rights[1] + 4
          and left < moves[2][0] <= left + 4, "the moves' frames: %s" % moves, p)
    # The first row's count tags follow the moves: carried and boxed.
    tags = [t[1:] for t in m["box_row_tags"] if t[1:] != [-1, -1]]
    check(tags == [[3, 0], [2, 1], [1, 2], [2, 1]], "the row count tags went %s" % m["box_row_tags"], p)
    # The quantity mode's inputs went to the box only: the inventory never opened and the
    # goods stayed out of the world.
    check(m["states"] == [] and m["drops"] == [], "the inventory acted: %s %s" % (m["states"], m["drops"]), p)
    carried = {(e["item_id"], e["category"]): e for e in r["game_data"]["player"]["inventory"]}
    goods = carried.get((270, 0x40000000))
    check(goods is not None and goods["count"] == 2, "the goods carried at the end: %s" % goods, p)
    talk = r["messages"]["talk_states"]
    check(talk[-1][1] == 0 and talk[-1][0] < box[1][0], "the talk after the choice: %s" % talk, p)


def level_up_cost(level):
    # The soul cost of a level in single precision, with the sample's level-cost graph
    # (row 200: 0.02, 10, 0.001, 90).
    f = lambda v: struct.unpack("<f", struct.pack("<f", v))[0]
    a, b, c, knee = f(0.02), f(10.0), f(0.001), f(90.0)
    x = f(level + 80)
    d = max(0.0, f(x - knee))
    k = f(f(c * d) + a)
    return int(f(f(b + f(k * f(x * x))) + 0.5))


def case_level_up_screen_buys_a_level():
    # The level-up screen in the world: the level-up step (menu state 23) at 1, as the
    # sample talker's choice "Grant me strength" sets it, has the "Soul" system's script
    # make the frame and the list and open them (2). Raising Vitality once (the pad's
    # right, menu input 145) and deciding (3) asks the commit question, which the harness
    # answers yes: the souls of the next level are paid, the level and Vitality go up by
    # one, the maximum HP is recomputed from the new Vitality, and the step is back at 2
    # (228 at 1). Cancel with nothing pending closes the screen (0).
    talk, asked = talk_choice_taps(31)
    raise_at, decide, cancel = asked + 90, asked + 120, asked + 170
    frames = cancel + 60
    script = talk + "%d tap pad.right\n%d tap pad.a\n%d tap pad.b\n" % (raise_at, decide, cancel)
    p, before = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)],
                                script="%d tap pad.right\n%d tap pad.a\n%d tap pad.b\n" % (raise_at, decide, cancel))
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    steps_seen = [v for _, v in r["ingame_menu"]["changes"]["23"]]
    check(steps_seen == [1, 2, 3, 2, 0], "the level-up step went %s" % r["ingame_menu"]["changes"]["23"], p)
    committed = r["ingame_menu"]["changes"]["228"]
    check(committed and committed[-1][1] == 1 and decide < committed[-1][0] < cancel,
          "the commit flag went %s" % committed, p)
    start, after = before["game_data"]["player"], r["game_data"]["player"]
    check(after["soul_lv"] == start["soul_lv"] + 1, "the level: %d, then %d" % (start["soul_lv"], after["soul_lv"]), p)
    check(after["vitality"] == start["vitality"] + 1, "Vitality: %d, then %d" % (start["vitality"], after["vitality"]), p)
    cost = level_up_cost(start["soul_lv"] + 1)
    check(cost > 0 and after["soul"] == start["soul"] - cost,
          "souls: %d, then %d (the level costs %d)" % (start["soul"], after["soul"], cost), p)
    check(after["max_hp"] > start["max_hp"], "the maximum HP: %d, then %d" % (start["max_hp"], after["max_hp"]), p)


def sub_menu_goods_use(at):
    """The presses that use the sample's sub-menu goods (2072) from frame `at`: the start menu
    (pad Start), its items, down twice to the goods, its command menu and its use, which
    raises the sub menu (state 27). Returns the taps and the frame of the use's press."""
    taps = [("start", at), ("a", at + 40), ("down", at + 60), ("down", at + 70), ("a", at + 90), ("a", at + 110)]
    return taps, at + 110


def case_written_message_composed_from_the_sub_menu():
    # The sub menu in the world: the use of the sample's sub-menu goods (2072) from the start
    # menu's items sets its state (27) at 1, and the "SubMenu" system's script opens it (2).
    # Deciding its first row chooses writing (270
    # at 0) and opens the composition (scene, state 18, at 1); the "BloodMsg" system's
    # script makes the preview and the three lists and plays the opening (2: templates).
    # Down highlights template 10050, whose "low" mark takes a word: deciding it goes to
    # the categories (3), down and decide chooses "things" (31000, then 4: words), down
    # highlights word 31005 and deciding it asks the confirmation (5). Left and decide say
    # yes: the write request is (10050, 2, 31005), the commit states 169 and 268 are 1 and
    # the composition ends (6, then 0 after the closing). The preview showed the template
    # with the placeholder and then with the word. Offline no writing condition runs, so
    # state 169 stays 1 and no own message exists. Asked for again (the harness's menu state:
    # the goods' use stays accepted, so the sample's player cannot use them a second time),
    # the sub menu's third row opens the own-message list ("t10-00", state 65: 1, then 2 after its opening);
    # deciding on the empty list asks nothing (no 3), cancel closes it (4, then 0).
    first, use = sub_menu_goods_use(600)
    again = 1000
    decide, frames = use + 30, again + 300
    taps = first + [("a", decide), ("down", decide + 50), ("a", decide + 70), ("down", decide + 90),
                    ("a", decide + 110), ("down", decide + 130), ("a", decide + 150), ("left", decide + 170),
                    ("a", decide + 190)]
    taps += [("down", again + 30), ("down", again + 45), ("a", again + 60), ("a", again + 100),
                      ("b", again + 120)]
    script = "".join("%d tap pad.%s\n" % (at, key) for key, at in taps)
    asked = use
    # No second road: the goods' use stays accepted, so the player cannot use them again.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames),
                            "--menu-state-at", str(again), "27", "1"], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    o = r.get("online_menus")
    check(o is not None, "no online-menus report", p)
    sub = o["changes"]["27"]
    asks = [f for f, v in sub if v == 1]
    check([v for _, v in sub][:2] == [1, 2] and sub[-1][1] == 0 and len(asks) == 2 and asked < asks[0] <= asked + 6
          and again < asks[1] <= again + 6,
          "the sub menu's state went %s" % sub, p)
    check([v for _, v in o["changes"]["270"]][:2] == [-1, 0], "the sub menu's choice went %s" % o["changes"]["270"], p)
    scenes = [v for _, v in o["changes"]["18"]]
    check(scenes == [1, 2, 3, 4, 5, 6, 0], "the composition scene went %s" % o["changes"]["18"], p)
    check(o["write_request"] == [10050, 2, 31005], "the write request: %s" % o["write_request"], p)
    check([v for _, v in o["changes"]["169"]] == [1] and [v for _, v in o["changes"]["268"]] == [1],
          "the commit states: %s %s" % (o["changes"]["169"], o["changes"]["268"]), p)
    previews = o["previews"]
    check("Beware of ****" in previews and previews[-1] == "Beware of a torch",
          "the previews: %s" % previews, p)
    check(o["compositions_opened"] == 1 and o["writers_registered"] == 0 and not o["online"] and o["own_messages"] == [],
          "offline, the writer and own messages: %s" % o, p)
    own = o["changes"]["65"]
    check([v for _, v in own] == [1, 2, 4, 0] and again < own[0][0] and own[2][0] >= again + 120,
          "the own-message list's state went %s" % own, p)



def case_help_request_sign_and_player_assessment():
    # The sign display in the world: its state (32) at 1 has the "SosDisp" system's script
    # make it; it opens (4, then 3), shows the sign record the online layer left (offline
    # an empty one: no name, every share "0.0%", the question 140001) and answers 1 (no)
    # until the player moves the cursor to yes and decides: 153 at 0, closing (2, which
    # the closing turns into 5 within the frame, then 0).
    # The assessment (33) asked for next finds no remote player offline: its counter shows
    # 31 at the opening and runs down to 1; after 30 seconds it closes by itself (2, 6, 0)
    # and sends nothing. Asked again, down goes to the finish row and deciding closes it at
    # once, again with nothing sent.
    sign, assess, again, frames = 600, 700, 1660, 1780
    taps = [("left", 640), ("a", 660), ("down", 1700), ("a", 1720)]
    script = "".join("%d tap pad.%s\n" % (at, key) for key, at in taps)
    # Offline only the debug menu's page actions open the sign display and the assessment.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames),
                            "--menu-state-at", str(sign), "32", "1", "--menu-state-at", str(assess), "33", "1",
                            "--menu-state-at", str(again), "33", "1"], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    o = r.get("online_menus")
    check(o is not None, "no online-menus report", p)
    states = o["changes"]["32"]
    check([v for _, v in states] == [1, 4, 3, 5, 0] and sign < states[0][0] <= sign + 3
          and 660 <= states[3][0] <= 663, "the sign display's state went %s" % states, p)
    answers = o["changes"]["153"]
    check([v for _, v in answers] == [1, 0] and 660 <= answers[-1][0] <= 663, "the sign's answer went %s" % answers, p)
    shown = o["shown"]
    check(shown["SosDisp.text_question"] == ["Summon this phantom?"] and shown["SosDisp.text_param_s"] == ["0.0%"],
          "the sign showed %s" % shown, p)
    runs = o["changes"]["33"]
    values = [v for _, v in runs]
    check(values == [1, 5, 3, 2, 6, 0, 1, 5, 3, 2, 6, 0], "the assessment's state went %s" % runs, p)
    opened, timed_out = runs[0][0], runs[3][0]
    # 30 seconds at 30 frames a second after the opening, give or take the frame that
    # crosses the limit.
    check(895 <= timed_out - opened <= 905, "the assessment timed out after %d frames" % (timed_out - opened), p)
    check(1720 <= runs[9][0] <= 1723, "the finish row closed it at %d" % runs[9][0], p)
    counters = shown["Assess.text_counter"]
    check(counters[:2] == ["31", "30"] and "1" in counters and counters.index("1") > counters.index("2"),
          "the counter showed %s" % counters, p)
    check(shown["Assess.text_00"] == ["Rate the players you met"], "the assessment's title: %s" % shown["Assess.text_00"], p)
    check(o["assessments_sent"] == 0, "offline %d assessments were sent" % o["assessments_sent"], p)


def case_ranking_board_pages_and_closes():
    # The ranking screen: its state (47) at 1 has the "Ranking" system's script make the
    # frame and the list; the opening ends in 2 (list active). Offline no row has come, so
    # the first row shows the loading text with its running number under the revenge
    # board's category; cancel asks for the close (3) and the closing ends in 0.
    asked, frames = 600, 760
    taps = [("b", 700)]
    script = "".join("%d tap pad.%s\n" % (at, key) for key, at in taps)
    # Only the debug menu's boot tests open the ranking screen.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames),
                            "--menu-state-at", str(asked), "47", "1"], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    o = r.get("online_menus")
    check(o is not None, "no online-menus report", p)
    states = o["changes"]["47"]
    check([v for _, v in states] == [1, 2, 3, 0] and asked < states[0][0] <= asked + 3
          and 700 <= states[2][0] <= 703, "the ranking state went %s" % states, p)
    tags = o["ranking_tags"]
    check("1|Loading|Revenge|" in tags and all(t.endswith("|Revenge|") for t in tags),
          "the first row's tags: %s" % tags, p)


def case_kick_menu_and_revenge_query_close_themselves():
    # The kick menu: its state (40) at 1 has the "Kick" system's script make it. Offline the
    # party holds nobody the menu could offer, so the menu closes itself at its first
    # update (40 back at 0) and nothing is kicked; the script's set-up, sent as the menu
    # came up, still clears the target (state 92 at -1).
    # The revenge query: its state (16) at 5 has the "Revenge Request" system's script make
    # the revenge request, which reads the query; with no result it is closed at once
    # (16 back at 0), nothing is recorded and revenge counts as not requested.
    kick, revenge, frames = 600, 660, 720
    # No road opens either here: the kick menu only the debug boot test's, the query no sample event's.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames),
                            "--menu-state-at", str(kick), "40", "1",
                            "--menu-state-at", str(revenge), "16", "5"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    o = r.get("online_menus")
    check(o is not None, "no online-menus report", p)
    states = o["changes"]["40"]
    check([v for _, v in states] == [1, 0] and kick < states[0][0] <= kick + 3
          and states[1][0] - states[0][0] <= 10, "the kick menu's state went %s" % states, p)
    targets = o["changes"]["92"]
    check([v for _, v in targets] == [-1] and states[0][0] <= targets[0][0] <= states[0][0] + 5,
          "the kick target went %s" % targets, p)
    check(o["kicks"] == 0, "offline %d members were kicked" % o["kicks"], p)
    runs = o["changes"]["16"]
    check([v for _, v in runs] == [5, 0] and revenge < runs[0][0] <= revenge + 3
          and runs[1][0] - runs[0][0] <= 10, "the revenge state went %s" % runs, p)
    check(o["revenge_recorded"] == 0 and o["revenge_send_mode"] == 0,
          "the revenge list took %d decisions (send mode %d)" % (o["revenge_recorded"], o["revenge_send_mode"]), p)


def case_talk_opens_the_level_up_screen():
    # The sample character's choice "Grant me strength" (value 31) opens the level-up screen
    # through the talk's event 31: level-up mode, the level-up step (menu state 23) at 1,
    # which the "Soul" system's script answers with the frame and the list (2). The talk is
    # idle again while the screen runs. Raising Vitality once and deciding asks the commit
    # question, answered yes: the level's souls are paid, the level, Vitality and the
    # maximum HP go up (228 at 1); cancel with nothing pending closes the screen (0).
    press = TALK_PRESS
    p, before = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(press + 410)],
                                script="%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = before["messages"]["talk_states"]
    asked = [(frame, value) for frame, value in states if value in (1, 2)]
    check(len(asked) >= 2 and asked[1][1] == 2, "the choice menu did not open: %s" % states, p)
    # The list shows four rows at a time: the choice's place comes from the offered values.
    values = before["messages"]["choice_values"]
    check(31 in values and before["messages"]["choices"][:4] == ["Tell me of the bell", "Tell me of the road",
                                                                  "Farewell", "Show me your wares"],
          "the choices offered: %s %s" % (values, before["messages"]["choices"]), p)
    check(not before["ingame_menu"]["changes"]["23"], "the screen opened without the choice: %s"
          % before["ingame_menu"]["changes"]["23"], p)
    open_frame = asked[1][0]
    downs = [open_frame + 10 + 8 * k for k in range(values.index(31))]
    chosen = open_frame + 10 + 8 * len(downs) + 10
    raise_at, decide, cancel = chosen + 90, chosen + 120, chosen + 170
    pages = [chosen + 40 + 6 * k for k in range(5)]
    frames = cancel + 60
    taps = [(press, "a")] + [(f, "down") for f in downs] + [(chosen, "a")] + [(f, "x") for f in pages] + \
        [(raise_at, "right"), (decide, "a"), (cancel, "b")]
    script = "".join("%d tap pad.%s\n" % tap for tap in taps)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    m = r["messages"]
    check(m["chosen_value"] == 31 and m["chosen_frame"] >= chosen, "the answer: %s" % m, p)
    step = r["ingame_menu"]["changes"].get("23", [])
    check([v for _, v in step] == [1, 2, 3, 2, 0] and step[0][0] >= m["chosen_frame"] and step[1][0] < raise_at,
          "the level-up step went %s (chosen at %d)" % (step, m["chosen_frame"]), p)
    check(r["talk"]["level_up_mode"] == 0, "the level-up mode: %s" % r["talk"], p)
    committed = r["ingame_menu"]["changes"].get("228", [])
    check(committed and committed[-1][1] == 1 and decide < committed[-1][0] < cancel,
          "the commit flag went %s" % committed, p)
    start, after = before["game_data"]["player"], r["game_data"]["player"]
    check(after["soul_lv"] == start["soul_lv"] + 1, "the level: %d, then %d" % (start["soul_lv"], after["soul_lv"]), p)
    check(after["vitality"] == start["vitality"] + 1, "Vitality: %d, then %d" % (start["vitality"], after["vitality"]), p)
    cost = level_up_cost(start["soul_lv"] + 1)
    check(cost > 0 and after["soul"] == start["soul"] - cost,
          "souls: %d, then %d (the level costs %d)" % (start["soul"], after["soul"], cost), p)
    check(after["max_hp"] > start["max_hp"], "the maximum HP: %d, then %d" % (start["max_hp"], after["max_hp"]), p)
    check(m["talk_states"][-1][1] == 0, "the talk window at the end: %s" % m["talk_states"], p)
    # The screen's value line (maximum HP, the cursor on Vitality) previews the maximum with
    # one more point: the value the character takes at the commit. Shown again after the
    # commit, it previews the point after that.
    lines = [l for l in r["level_up"]["value_line"] if l["row"] == 0 and l["after"]]
    check(len(lines) == 2 and lines[0]["frame"] < decide < lines[1]["frame"],
          "the value line: %s" % r["level_up"]["value_line"], p)
    check(int(lines[0]["after"]) == after["max_hp"] and int(lines[1]["after"]) > after["max_hp"],
          "the value line previewed %s, the maximum HP became %d" % (lines, after["max_hp"]), p)
    check(not before["level_up"]["value_line"], "a value line without the screen: %s" % before["level_up"], p)
    # The preview, fed by the list every frame, names the maximum HP of the raised Vitality
    # in its tag between the raise and the commit, coloured as better: the maximum the
    # commit then gave. After the commit it shows it uncoloured.
    tags = r["level_up"]["preview_max_hp"]
    raised = [t for f, t in tags if raise_at <= f < decide]
    check(raised and raised[-1].startswith("#c[") and raised[-1].endswith("]%d#c" % after["max_hp"]),
          "the preview's maximum HP: %s, then %d" % (tags, after["max_hp"]), p)
    check(tags[-1][0] > decide and tags[-1][1] == str(after["max_hp"]), "the preview after the commit: %s" % tags, p)
    # Its attack, defence and tolerance tags come from the character's refreshes: the second
    # weapon's 120 in the right hand's second slot; every value a plain number after the
    # commit (the raised Vitality moves none of them).
    shown = r["level_up"]["preview_tags"]
    check(shown.get("lvUpAtkR2") == "120" and len(shown) == 16 and
          all(re.fullmatch(r"\d+", t) for t in shown.values()),
          "the preview's attack, defence and tolerance tags: %s" % shown, p)
    check(not before["level_up"]["preview_tags"], "preview tags without the screen: %s" % before["level_up"], p)
    # The page key (pad.x, menu input 160) walks the preview through the four weapon
    # slots' pages (right hand first and second, left hand first and second), each
    # within a frame of its press; the fifth press is back on the status page (0). The
    # right hand's two weapons show on the plain weapon page (1); the empty left-hand
    # slots keep it.
    turns = r["level_up"]["preview_pages"]
    check([[c, s] for _, c, s in turns] == [[0, 0], [1, 1], [2, 1], [3, 1], [4, 1], [0, 0]] and
          all(at < f <= at + 2 for (f, _, _), at in zip(turns[1:], pages)),
          "the preview's pages went %s (presses at %s)" % (turns, pages), p)
    check(not before["level_up"]["preview_pages"], "preview pages without the screen: %s" % before["level_up"], p)
    # Vitality's row has its nested arrow dialog: with nothing raised only the raise arrow
    # shows; once raised, the lower arrow shows (the raise one only while the souls allow
    # another level).
    arrows = r["level_up"]["row0_arrows"]
    editing = [a for a in arrows if a[0] < raise_at]
    raised = [a for a in arrows if raise_at <= a[0] < decide]
    check(editing and editing[-1][1:] == [0, 1] and raised and raised[-1][1] == 1,
          "Vitality's arrows (frame, lower, raise): %s" % arrows, p)
    # The character menus' dialog classes are made by name in the program.
    made = r["level_up"]["made_by_name"]
    check(made == {"ZarnMenuDlgSoulStatus": "ZarnMenuDialog", "ZarnMenuDlgSoulStatusList": "ZarnMenuDlgListbox",
                   "ZarnMenuDlgSoulStatusRefParam": "ZarnMenuDialog", "ZarnMenuDlgSoulStatusUp": "ZarnMenuDialog",
                   "ZarnMenuDlgSoulStatusSimple": "ZarnMenuDialog", "ZarnMenuDlgIngameStatus": "ZarnMenuDialog",
                   "ZarnMenuDlgStatus": "ZarnMenuDialog", "ZarnMenuDlgSoulStatusParam": "ZarnMenuDlgStatus",
                   "ZarnMenuDlgStatusRefParam": "ZarnMenuDialog", "ZarnMenuDlgSpellPlate": "ZarnMenuDialog", "ZarnMenuDlgObjSkillPlate": "ZarnMenuDialog",
                   "ZarnMenuDlgSpellTab": "ZarnMenuDialog", "ZarnMenuDlgSkillCheck": "ZarnMenuDialog"},
          "the character menus' classes by name: %s" % made, p)


def case_talk_attunes_a_spell():
    # The sample character's choice "Attune a spell" (value 28) gives one spell item (goods
    # 3010) and, through the talk's spell-slot command, asks for the spell-slot screen over
    # the spell lineup [10000, 10066): menu state 25 at 1, which the "MagicEquip" system's
    # script answers with the owner, the list and the slot row; the open animation's end
    # gives 2 (slot row). The list holds spell 3010 alone (row 10065's spell item is not
    # carried). Deciding slot 0 (3), then the spell, attunes it: slot 0 holds 3010 with 3 x
    # its 10 uses and the slot row is back (2). Cancel leaves (4); the close gives 0.
    # The talk is asked for once the world is in (after its loads, about frame 240 to 300).
    press = 450
    p, before = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "860"],
                                script="%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = before["messages"]["talk_states"]
    asked = [(frame, value) for frame, value in states if value in (1, 2)]
    check(len(asked) >= 2 and asked[1][1] == 2, "the choice menu did not open: %s" % states, p)
    values = before["messages"]["choice_values"]
    check(28 in values, "the choices offered: %s" % values, p)
    check(before["spell_slots"]["changes"] == [], "the screen opened without the choice: %s"
          % before["spell_slots"]["changes"], p)
    check(before["spell_slots"]["slots"][0] == [-1, 0] and before["spell_slots"]["slot_count"] == 1,
          "the slots before: %s" % before["spell_slots"], p)
    open_frame = asked[1][0]
    downs = [open_frame + 10 + 8 * k for k in range(values.index(28))]
    chosen = open_frame + 10 + 8 * len(downs) + 10
    slot_at, spell_at, cancel = chosen + 90, chosen + 120, chosen + 160
    frames = cancel + 60
    script = "%d tap pad.a\n" % press + "".join("%d tap pad.down\n" % f for f in downs) + \
        "%d tap pad.a\n%d tap pad.a\n%d tap pad.a\n%d tap pad.b\n" % (chosen, slot_at, spell_at, cancel)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    m = r["messages"]
    check(m["chosen_value"] == 28 and m["chosen_frame"] >= chosen, "the answer: %s" % m, p)
    s = r["spell_slots"]
    check(s["lineup_start"] == 10000 and s["lineup_end"] == 10066, "the lineup range: %s" % s, p)
    steps = s["changes"]
    check([v for _, v in steps] == [1, 2, 3, 2, 4, 0] and steps[0][0] >= m["chosen_frame"] and steps[1][0] < slot_at
          and slot_at <= steps[2][0] <= slot_at + 3 and spell_at <= steps[3][0] <= spell_at + 3
          and cancel <= steps[4][0] <= cancel + 3,
          "the spell-slot state went %s" % steps, p)
    check(s["listed"] == [3010], "the list held %s" % s["listed"], p)
    check(s["slots"][0] == [3010, 30] and all(slot == [-1, 0] for slot in s["slots"][1:]),
          "the slots after: %s" % s["slots"], p)
    check(m["talk_states"][-1][1] == 0, "the talk window at the end: %s" % m["talk_states"], p)
    carried = {(e["item_id"], e["category"]): e for e in r["game_data"]["player"]["inventory"]}
    check(carried.get((3010, 0x40000000), {}).get("count") == 1, "the spell item: %s" % carried.get((3010, 0x40000000)), p)
    check(s["made_by_name"] == {"ZarnMenuDlgMagicEquip": "ZarnMenuDlgListbox", "ZarnMenuDlgMagicEquipCell": "ZarnMenuDialog",
                                "ZarnMenuDlgMagicEquipSlotList": "ZarnMenuDialog",
                                "ZarnMenuDlgMagicEquipOwner": "ZarnMenuDialog"},
          "the spell-slot classes by name: %s" % s["made_by_name"], p)


def case_status_screen_from_the_start_menu():
    # The start menu opens (pad.start); two rights reach the status tab and deciding hands it
    # over (menu state 21 at 1): the "Status" system's script makes the screen and asks for
    # its opening, whose end gives 2. Cancel leaves (3); the close animation's end gives 0
    # and the script takes the screen away.
    opened, decide, cancel, frames = 600, 680, 740, 800
    script = "%d tap pad.start\n%d tap pad.right\n%d tap pad.right\n%d tap pad.a\n%d tap pad.b\n" % (
        opened, opened + 30, opened + 40, decide, cancel)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    changes = r["ingame_menu"]["changes"]
    status = changes["21"]
    check([v for _, v in status] == [1, 2, 3, 0] and status[0][0] >= decide and status[2][0] >= cancel,
          "the status screen's state went %s" % status, p)
    tabs = [v for f, v in changes["75"] if f < decide]
    check(tabs and tabs[-1] == 2, "the selected tab before deciding: %s" % changes["75"], p)
    # The screen's reference panel previews the second weapon (attack 120, worn in the
    # second right-hand slot, half worn: full attack) in the first right-hand slot: the
    # right hand's first weapon would hit for 120, its second slot, the weapon moved out
    # of it, bare-handed (no attack in the sample); the item is not the slot's own.
    ref = r["level_up"]["status_ref_panel"]
    check(ref and decide <= ref[0]["frame"] <= cancel, "the reference panel: %s" % ref, p)
    shown = ref[-1]
    check(shown["item"] == 102000 and shown["slot"] == 1 and shown["same"] == 0,
          "the reference panel's item: %s" % shown, p)
    left1, right1, left2, right2 = shown["after_attacks"]
    check(shown["inventory_index"] == r["level_up"]["weapon_slot_entries"][3],
          "the previewed entry %d is not the second right-hand slot's: %s" % (
              shown["inventory_index"], r["level_up"]["weapon_slot_entries"]), p)
    check(right1 == 120 and right2 == 0, "the reference panel's attacks: %s" % ref, p)
    # The screen's status tags show the attack ratings the character keeps in the game data
    # (the second weapon's 120 in the right hand's second slot), and its defences and
    # tolerances, each a number.
    tags = r["level_up"]["status_tags"]
    check(tags.get("atckR2") == "120" and len(tags) == 16 and all(re.fullmatch(r"\d+", t) for t in tags.values()),
          "the status screen's attack, defence and tolerance tags: %s" % tags, p)
def case_warp_menu_lists_and_hands_over():
    # The warp menu at a bonfire: the sample block's first event opens two destinations
    # of the warp table (flags 200 and 205: rows 0 and 1, bonfires 1021960 and 1011961,
    # names 2000 and 2001). The warp state at 3 (as the bonfire's talk sets it) has the
    # "Warp" system's script open the list, set it up, play its opening and read the pad:
    # it lists both in table order with their place names in the first name tags, under
    # its label plate (the first row's first label). Down
    # and decide choose the second (5); the confirmation, answered yes, hands the journey
    # to the event scripts with its bonfire id and closes (4); the close plays and the
    # state is back at 0, the list gone.
    asked, down, decide, frames = 600, 630, 650, 720
    script = "%d tap pad.down\n%d tap pad.a\n" % (down, decide)
    # A list with no origin bonfire: the rest's road names one (bonfire_rest_opens_the_warp_list).
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames),
                            "--menu-state-at", str(asked), "36", "3"], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    w = r.get("warp_menu")
    check(w is not None, "no warp menu report", p)
    check(w["unlocked_rows"] == [0, 1], "the unlocked destinations: %s" % w["unlocked_rows"], p)
    check(w["listed"] == [1021960, 1011961], "the list: %s" % w["listed"], p)
    check(w["names"] == ["Ashen Shrine", "Lantern Bridge", ""], "the place-name tags: %s" % w["names"], p)
    check(w["plate_label"] == "Bonfires of the Vale", "the label plate: %r" % w["plate_label"], p)
    states = w["changes"]
    values = [v for _, v in states]
    check(values == [3, 5, 4, 0], "the warp state went %s" % states, p)
    check(decide < states[1][0] <= decide + 3, "the choice's frame: %s" % states, p)
    check(w["handed"] == [{"origin": -1, "target": 1011961}] and w["requested"] == 1,
          "the journey handed over: %s" % w, p)
    opened = w["open"]
    check(opened is not None and asked < opened["first"] <= asked + 3 and states[3][0] <= opened["last"] + 2 < frames,
          "the list's dialog: %s (states %s)" % (opened, states), p)
    # Without the warp state nothing opens and nothing is handed over.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    w = r["warp_menu"]
    check(w["changes"] == [] and w["open"] is None and w["handed"] == [] and w["plate_label"] == "",
          "a warp menu without a request: %s" % w, p)


def case_bonfire_rest_opens_the_warp_list():
    # The warp list from a rest at the first block's bonfire (1001960): the rest's handler
    # sets the flag its keeper (1000960, whose talk is the bonfire's: entity id + 1000)
    # waits for; once the rest's information box is answered and gone, the keeper's talk
    # offers the bonfire's choices ("Warp", "Leave"; the talk's choice menu is menu state 9
    # at 1, then 2), which registers the rest at its bonfire (its row 14 unlocked). Decide
    # on "Warp" (value 63) opens the warp menu from the bonfire (warp state 3), which the
    # "Warp" script lists: the two destinations the block's event opened, in table order,
    # not the bonfire's own. Down and decide choose the second and the journey is handed
    # over from the bonfire to it: the player leaves for the second block and arrives at
    # its warp point.
    press, answer, choose, down, decide, frames = 720, 760, 820, 870, 890, 1150
    script = BONFIRE_WALK + "%d tap pad.a\n%d tap pad.a\n%d tap pad.a\n%d tap pad.down\n%d tap pad.a\n" % (
        press, answer, choose, down, decide)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    rest = script_message(r["event_info"], 6, 1117)
    check(rest is not None and press < rest["first_frame"] <= press + 2, "the rest: %s" % r["event_info"]["script_messages"], p)
    info = r["messages"]["info_states"]
    check([v for _, v in info] == [1, 5, 0], "the rest's information box: %s" % info, p)
    m = r["messages"]
    asked = [(f, v) for f, v in m["talk_states"] if f > info[2][0]]
    check([v for _, v in asked] == [1, 2, 0] and asked[1][0] < choose < asked[2][0] <= choose + 3,
          "the bonfire's choice menu (state 9 after the box): %s (choice at %d)" % (m["talk_states"], choose), p)
    check(m["choices"][:2] == ["Warp", "Leave"] and m["chosen_value"] == 63, "the bonfire's choices: %s, chose %s"
          % (m["choices"], m["chosen_value"]), p)
    w = r["warp_menu"]
    states = w["changes"]
    check([v for _, v in states] == [3, 5, 4, 0], "the warp state went %s" % states, p)
    check(asked[2][0] <= states[0][0] <= asked[2][0] + 3 and decide < states[1][0] <= decide + 3,
          "the warp state's frames: %s (choice made at %d)" % (states, asked[2][0]), p)
    check(w["origin"] == 1001960 and w["listed"] == [1021960, 1011961], "the list from the bonfire: %s" % w, p)
    check(w["unlocked_rows"] == [0, 1, 14], "the rest registered at the bonfire: %s" % w["unlocked_rows"], p)
    check(w["names"][:2] == ["Ashen Shrine", "Lantern Bridge"], "the place names: %s" % w["names"], p)
    check(w["handed"] == [{"origin": 1001960, "target": 1011961}] and w["requested"] == 1,
          "the journey handed over: %s" % w, p)
    check(r["talk"]["flags_set"] == [11000961], "the keeper's write of the rest's flag: %s" % r["talk"]["flags_set"], p)
    changes = r["map_changes"]
    check(len(changes) == 1 and changes[0]["map"] == (10 << 24) | (1 << 16) and changes[0]["point"] == 1010980
          and states[1][0] <= changes[0]["frame"] <= states[2][0] + 1 and changes[0]["arrival_frame"] > changes[0]["frame"],
          "the journey to the second block: %s (states %s)" % (changes, states), p)
    check(r["map"]["name"] == "m10_01_00_00" and r["map"]["in_world"], "the visit at the end: %s" % r["map"], p)
    # "Leave" closes the choices and opens no warp menu; the keeper is idle again.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "900"],
                           script=BONFIRE_WALK + "%d tap pad.a\n%d tap pad.a\n%d tap pad.down\n%d tap pad.a\n" % (
                               press, answer, choose - 10, choose))
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    m = r["messages"]
    check(m["chosen_value"] == 64 and m["talk_states"][-1][1] == 0, "the leave: %s, states %s" % (m["chosen_value"], m["talk_states"]), p)
    check(r["warp_menu"]["changes"] == [] and r["map_changes"] == [], "a warp menu after leaving: %s" % r["warp_menu"], p)
    keeper = [u for b in r["talk"]["blocks"] for u in b["units"] if u["talk_id"] == 101960]
    check(keeper and keeper[0]["machine_state"] == 0, "the keeper after leaving: %s" % keeper, p)
    # A rest whose box is never answered offers no choices and opens no warp menu: the
    # keeper waits for the box, and the bonfire's own row stays locked.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "900"],
                           script=BONFIRE_WALK + "%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(r["messages"]["choices"][:1] != ["Warp"], "the choices over the box: %s" % r["messages"]["choices"], p)
    check(r["warp_menu"]["changes"] == [] and r["map_changes"] == [], "a warp menu over the box: %s" % r["warp_menu"], p)
    check(r["warp_menu"]["unlocked_rows"] == [0, 1], "a rest without its choices registered: %s" % r["warp_menu"], p)


def case_tendency_screen_shows_the_pillar():
    # The tendency screen in the world: its state (menu state 22) at 5 has the in-game
    # step's "r11-00" script put up the screen (the placement dialog, the controller, the
    # key stones and the stone pillar); the controller plays the opening (3) and shows the
    # first page (1). Right turns to the second page (2), left back to the first; cancel
    # asks for the close (6), which the controller starts in the same frame (4), and once
    # it has played the screen is closed (0). The new character's tendencies are 0: each
    # picture shows its plain layer (0) only, which has had no value yet and so draws
    # opaque (its initial magnitude 1000 held at 255, not wrapped round the byte).
    asked, right, left, cancel, frames = 600, 640, 660, 680, 720
    script = "%d tap pad.right\n%d tap pad.left\n%d tap pad.b\n" % (right, left, cancel)
    # Nothing the player does sets the tendency state: only the harness opens the screen.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames),
                            "--menu-state-at", str(asked), "22", "5"], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    t = r.get("tendency_screen")
    check(t is not None, "no tendency screen report", p)
    states = t["changes"]
    check([v for _, v in states] == [5, 3, 1, 2, 1, 4, 0], "the tendency state went %s" % states, p)
    check(asked <= states[0][0] <= asked + 2 and states[1][0] - states[0][0] <= 2 and 3 <= states[2][0] - states[1][0] <= 12,
          "the opening's frames: %s" % states, p)
    check(right < states[3][0] <= right + 3 and left < states[4][0] <= left + 3 and cancel < states[5][0] <= cancel + 3,
          "the pages and the close: %s" % states, p)
    check(3 <= states[6][0] - states[5][0] <= 12, "the closing's frames: %s" % states, p)
    check(states[2][0] <= t["shown_first"] <= states[2][0] + 1 and t["page"] == 1, "the screen shown: %s" % t, p)
    plain = [{"shown": True, "opacity": 255}, {"shown": False, "opacity": 255}, {"shown": False, "opacity": 255}]
    check(t["pillar"] == plain, "the stone pillar's layers: %s" % t["pillar"], p)
    check(t["key_stone"] == plain, "the first key stone's layers: %s" % t["key_stone"], p)
    # Without the request the screen never opens.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "640"], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    t = r["tendency_screen"]
    check(t["changes"] == [] and t["shown_first"] == -1 and t["pillar"] == [None, None, None],
          "a tendency screen without its request: %s" % t, p)


def case_gesture_palette_performs_a_gesture():
    # The gesture palette in the world: the pad's gesture button (Back) sets the gesture
    # menu state (52) at 1, and the "GestureHelp" system's script opens the palette, sets
    # it up (its middle button selected) and reads the pad. Right selects the next button
    # and decide performs its slot's gesture: the gesture table row goes to menu state
    # 162, which the player's controller takes (and clears) within a frame or two, and the
    # palette closes (7), which takes the dialog away and closes the gesture menu (0).
    asked, right, decide, frames = 600, 630, 650, 700
    script = "%d tap pad.back\n%d tap pad.right\n%d tap pad.a\n" % (asked, right, decide)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    g = r.get("gesture_menu")
    check(g is not None, "no gesture menu report", p)
    states = g["changes"]
    check([v for _, v in states] == [1, 7, 0], "the gesture menu state went %s" % states, p)
    check(decide < states[1][0] <= decide + 3 and states[2][0] - states[1][0] <= 3, "the frames: %s" % states, p)
    slots = g["slots"]
    check(len(slots) == 8 and 1 <= slots[4] <= 15, "the palette's slots: %s" % slots, p)
    performed = g["performed"]
    check(len(performed) == 1 and performed[0][1] == slots[4] and states[1][0] - 1 <= performed[0][0] <= states[1][0] + 2,
          "the gesture the controller took: %s (slots %s, states %s)" % (performed, slots, states), p)
    # Cancel performs nothing.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)],
                           script="%d tap pad.back\n%d tap pad.b\n" % (asked, decide))
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    g = r["gesture_menu"]
    check([v for _, v in g["changes"]] == [1, 7, 0] and g["performed"] == [], "a cancelled palette: %s" % g, p)


def case_gesture_list_orders_and_equips():
    # The gesture list from the palette: the pad's gesture button (Back) in the world opens
    # the palette (menu state 52 at 1) with its middle button (slot 3, the sample's sixth
    # table row) selected; the palette's
    # edit button (Y) hands the slot to the list (163 at the slot's display index 3, 52 at
    # 3), which the "GestureHelp" script opens over the palette. The list holds the five
    # learnt gestures in display order (table rows 1, 4, 6, 8, 9); down and decide equip
    # the second (row 4, sitting in slot 2) into slot 3, which exchanges the two slots,
    # and the list closes (2). Editing again and turning the list to ordering (Y: 6), decide
    # picks the first gesture up, two downs and decide drop it in third place. Cancel goes
    # back to choosing (3), again to the palette (2), and a third time closes the palette.
    asked, edit, down, equip, edit2, order, pick, drop, frames = 600, 630, 650, 660, 690, 710, 730, 760, 860
    script = ("%d tap pad.back\n%d tap pad.y\n%d tap pad.down\n%d tap pad.a\n%d tap pad.y\n%d tap pad.y\n"
              "%d tap pad.a\n%d tap pad.down\n%d tap pad.down\n%d tap pad.a\n%d tap pad.b\n%d tap pad.b\n"
              "%d tap pad.b\n" % (asked, edit, down, equip, edit2, order, pick, pick + 10, pick + 20, drop, 780, 800, 820))
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    g = r.get("gesture_menu")
    check(g is not None, "no gesture menu report", p)
    states = g["changes"]
    check([v for _, v in states] == [1, 3, 2, 3, 6, 3, 2, 7, 0], "the gesture menu state went %s" % states, p)
    check(asked < states[0][0] <= asked + 3 and edit < states[1][0] <= edit + 3 and equip < states[2][0] <= equip + 3 and order < states[4][0] <= order + 5,
          "the state's frames: %s" % states, p)
    check([v for _, v in g["chosen_slot_changes"]] == [3], "the chosen slot: %s" % g["chosen_slot_changes"], p)
    opened = g["list_open"]
    check(opened is not None and edit < opened["first"] <= edit + 4 and 800 < opened["last"] <= 805,
          "the list's frames: %s" % opened, p)
    # Slot 3 took row 4 from slot 2, which took slot 3's row 6; nothing was performed.
    check(g["slots"] == [1, 9, 6, 4, 8, 0, 0, 0] and g["performed"] == [], "the slots: %s" % g, p)
    check(g["order"] == [4, 6, 1, 8, 9], "the gestures' order: %s" % g["order"], p)
    rows = [(row["name"], row["icon"], row["equipped"]) for row in g["list_rows"]]
    check(rows == [("Point forward", 7000, 1), ("Beckon", 7003, 1), ("Bow", 7001, 1), ("Wave", 7002, 1)],
          "the list's rows: %s" % rows, p)
    # The palette's cells show the icons of the slots' gestures, none on the empty ones.
    check(g["palette_icons"] == [7001, 7004, 7003, 7000, 7002, -1, -1], "the palette's icons: %s" % g["palette_icons"], p)


def case_talk_teaches_a_gesture():
    # The sample character's last choice "Teach me a gesture" (value 66) runs the talk's
    # event 66 with kind 5: action number 27, the gesture table's row 10, is learnt and
    # takes its place in the learnt gestures' display order (after row 9); the talk ends.
    # Without the choice the five gestures of the debug start stay as they are.
    press = TALK_PRESS
    p, before = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(press + 210)],
                                script="%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(before["gesture_menu"]["order"] == [1, 4, 6, 8, 9], "the learnt gestures: %s" % before["gesture_menu"], p)
    states = before["messages"]["talk_states"]
    asked = [(frame, value) for frame, value in states if value in (1, 2)]
    check(len(asked) >= 2 and asked[1][1] == 2, "the choice menu did not open: %s" % states, p)
    values = before["messages"]["choice_values"]
    check(66 in values, "the choices offered: %s %s" % (values, before["messages"]["choices"]), p)
    open_frame = asked[1][0]
    downs = [open_frame + 10 + 8 * k for k in range(values.index(66))]
    chosen = open_frame + 10 + 8 * len(downs) + 10
    script = "%d tap pad.a\n" % press + "".join("%d tap pad.down\n" % f for f in downs) + "%d tap pad.a\n" % chosen
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(chosen + 40)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    m = r["messages"]
    check(m["chosen_value"] == 66 and m["chosen_frame"] >= chosen, "the answer: %s" % m, p)
    check(r["gesture_menu"]["order"] == [1, 4, 6, 8, 9, 10], "the learnt gestures: %s" % r["gesture_menu"]["order"], p)
    # The palette is untouched: the new gesture waits in the list for a slot.
    check(r["gesture_menu"]["slots"] == before["gesture_menu"]["slots"], "the slots: %s" % r["gesture_menu"]["slots"], p)


def case_contents_help_over_the_start_menu():
    # The contents help over the start menu: the start menu's first tab carries a help
    # item (group 0, item 0, text 10005) that registers with the contents help while the
    # tab row's layout holds it. Menu state 67 at 1 (as a screen's help request sets it)
    # has the "ContentsHelp" system's script make the pop-up and open it: the help cursor
    # covers the first tab, the pop-up shows the item's text and, the tab lying left of
    # the screen's middle, hangs below it with their left edges aligned.
    opened, asked, frames = 600, 640, 680
    # No screen's help key asks for the help over the start menu's tab row (each asks over its own).
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames),
                            "--menu-state-at", str(asked), "67", "1"], script="%d tap pad.start\n" % opened)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    h = r.get("contents_help")
    check(h is not None, "no contents help report", p)
    check(h["changes"] and h["changes"][0][1] == 1, "menu state 67: %s" % h["changes"], p)
    check(h["open"] is not None and asked < h["open"]["first"] <= asked + 3, "the pop-up's frames: %s" % h["open"], p)
    check(h["item"] == 0 and h["text"] == "Items you carry", "the help shown: %s" % h, p)
    cursor, popup = h["cursor"], h["popup"]
    check(cursor == [240, 80, 430, 120], "the help cursor over the first tab: %s" % cursor, p)
    check(popup[0] == cursor[0] and popup[1] == cursor[3] and popup[2] > popup[0] and popup[3] > popup[1],
          "the pop-up below the tab: %s (tab %s)" % (popup, cursor), p)
    # Without the request nothing opens.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script="%d tap pad.start\n" % opened)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(r["contents_help"]["open"] is None and r["contents_help"]["changes"] == [], "a help without a request: %s" % r["contents_help"], p)


def case_equipment_list_ring_panel():
    # The debug start wears the sample ring (1357) in its first ring slot (grid row 2,
    # column 4: two downs and four rights from the right-hand weapon). Choosing the slot
    # (13) opens its list (14) with the ring alone, under the cursor. The list's next page
    # (pad.x, menu input 162) shows the ring and goods panel of the second page, which
    # names the worn ring; the page after it is the list page again. Cancel leaves the
    # list (15, back to the grid 11) with the ring still worn; two more close the screen
    # and the menu.
    opened, right, decide = 600, 640, 660
    moves = [("down", 700), ("down", 706)] + [("right", 712 + 6 * k) for k in range(4)]
    choose, page, back, leave, cancel, close, frames = 750, 790, 820, 850, 880, 910, 950
    script = "%d tap pad.start\n%d tap pad.right\n%d tap pad.a\n" % (opened, right, decide)
    script += "".join("%d tap pad.%s\n" % (at, key) for key, at in moves)
    script += "%d tap pad.a\n%d tap pad.x\n%d tap pad.x\n" % (choose, page, back)
    script += "%d tap pad.b\n%d tap pad.b\n%d tap pad.b\n" % (leave, cancel, close)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    e = r.get("equipment_screen")
    check(e is not None, "no equipment screen report", p)
    cells = [c[1:] for c in e["cursor"]]
    check([2, 4, 13] in cells, "the cursor never reached the first ring slot: %s" % e["cursor"], p)
    scenes = [int(v) for _, v in e["scenes"]]
    check(scenes == [10, 11, 13, 14, 15, 11, 12, 0], "the scene value went %s" % e["scenes"], p)
    check(e["list_items"] == [1357], "the ring slot's candidates: %s" % e["list_items"], p)
    shown = [c for c in e["item_panel"] if c[1] == 1]
    check(shown and shown[0][2] == 1357 and shown[0][3] == "Sample ring" and page < shown[0][0] <= page + 3,
          "the ring panel of the second page: %s" % e["item_panel"], p)
    after = [c for c in e["item_panel"] if c[0] > back]
    check(after and after[0][1] == 0 and after[0][0] <= back + 3, "the page after the ring panel: %s" % e["item_panel"], p)
    last = {i["slot"]: i for i in e["last_icons"]}
    check(last[13]["item"] & 0x0FFFFFFF == 1357, "the first ring slot after the list: %s" % last.get(13), p)


def case_merchant_shop_buy_and_sell():
    # The sample character's fourth choice, "Show me your wares", opens the buy shop over
    # the merchant's lineup (1000..1015): the talk's shop command sets the range and asks
    # for the shop (menu state 11 at 1), the "s00-00" script makes the list, which reads the
    # input. Decide on the first row (the salve, 100 souls) asks for a number (state 206 at
    # 3); the dialog is answered with its first button and the number 1 it starts at, and
    # the purchase takes 100 of the debug start's 250 souls for one salve. Cancel leaves
    # the shop (5), whose script takes it away (0). Then a menu request opens the sell
    # shop (menu state 64 at 1, the "s06-00" script): its first tab lists the start's herbs
    # (goods 270) and the salve; down and decide on the salve ask for a number (phase 5),
    # the dialog is answered with the one held, and the sale pays its 40 souls; cancel
    # leaves (4) and the closing takes the shop away (0).
    press = TALK_PRESS
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(press + 410)], script="%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = r["messages"]["talk_states"]
    asked = [(frame, value) for frame, value in states if value in (1, 2)]
    check(len(asked) >= 2 and asked[1][1] == 2, "the choice menu did not open: %s" % states, p)
    check(r["messages"]["choices"][:4] == ["Tell me of the bell", "Tell me of the road", "Farewell",
                                           "Show me your wares"], "the choice rows: %s" % r["messages"]["choices"], p)
    open_frame = asked[1][0]
    down = [open_frame + 10 + 8 * k for k in range(3)]
    chosen = open_frame + 40
    buy, leave = chosen + 60, chosen + 200
    sell_asked = leave + 60
    sell_down, sell, sell_leave = sell_asked + 40, sell_asked + 60, sell_asked + 200
    frames = sell_leave + 60
    script = "%d tap pad.a\n" % press + "".join("%d tap pad.down\n" % f for f in down) + \
        "%d tap pad.a\n%d tap pad.a\n%d tap pad.b\n" % (chosen, buy, leave) + \
        "%d tap pad.down\n%d tap pad.a\n%d tap pad.b\n" % (sell_down, sell, sell_leave)
    # The merchant-less sell shop: the talk's road names the merchant (merchant_sells_and_repairs_from_the_talk).
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames),
                            "--answer-dialogs-until", str(sell_leave), "--menu-state-at", str(sell_asked), "64", "1"],
                           script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    m = r.get("shop_menu")
    check(m is not None, "no shop report", p)
    check(m["lineup_start"] == 1000 and m["lineup_end"] == 1015, "the lineup range: %s" % m, p)
    shop = [v for _, state, v in m["states"] if state == 11]
    check(shop[:1] == [1] and 5 in shop and shop[-1] == 0, "the buy shop's state went %s" % m["states"], p)
    kinds = [(f, v) for f, state, v in m["states"] if state == 206]
    check(kinds and kinds[0][1] == 3 and buy <= kinds[0][0] <= buy + 4, "the confirmation kind: %s" % m["states"], p)
    done = [f for f, state, v in m["states"] if state == 221 and v == 1]
    check(len(done) == 1 and done[0] > buy, "the purchase: %s" % m["states"], p)
    before = [h for h in m["holdings"] if h[0] <= buy]
    after = [h for h in m["holdings"] if buy < h[0] <= sell]
    check(before and before[-1][1:3] == [250, 0], "the start's soul and salve: %s" % m["holdings"], p)
    check(len(after) == 1 and after[0][1:3] == [150, 1], "after the purchase: %s" % m["holdings"], p)
    sold = [h for h in m["holdings"] if h[0] > sell]
    check(len(sold) == 1 and sold[0][1:3] == [190, 0], "after the sale: %s" % m["holdings"], p)
    phases = [v for f, state, v in m["states"] if state == 64]
    check(phases[:2] == [1, 3] and 5 in phases and 4 in phases and phases[-1] == 0,
          "the sell shop's phase went %s" % m["states"], p)
    check([f for f, state, v in m["states"] if state == 226 and v == 1], "no sale completed: %s" % m["states"], p)
    # Opened by a menu request, the shop names no merchant: the sale pays, and no soul
    # flows from anyone.
    check(m["sell_shop_owner"] == -1 and [(f["merchant"], f["found"], f["started"]) for f in m["soul_flows"]] ==
          [(-1, False, False)], "a soul flow without a merchant: %s" % m["soul_flows"], p)


def shop_talk_choice_frame():
    # The frame the sample talker's choice menu opens after the talk button at TALK_PRESS.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(TALK_PRESS + 410)],
                           script="%d tap pad.a\n" % TALK_PRESS)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = r["messages"]["talk_states"]
    asked = [(frame, value) for frame, value in states if value in (1, 2)]
    check(len(asked) >= 2 and asked[1][1] == 2, "the choice menu did not open: %s" % states, p)
    return asked[1][0], r["messages"]["choice_values"]


def shop_talk_run(open_frame, downs, decide_after, leave_after, left=False):
    # Talk, move down the choice menu, choose, decide in the shop, leave it. The shop's
    # dialog is answered as a player does: (when its cursor starts on the second button,
    # left to the first: yes, or the number it starts at, then) decide.
    down = [open_frame + 10 + 8 * k for k in range(downs)]
    chosen = open_frame + 16 + 8 * downs
    decide, leave = chosen + decide_after, chosen + leave_after
    script = "%d tap pad.a\n" % TALK_PRESS + "".join("%d tap pad.down\n" % f for f in down) + \
        "%d tap pad.a\n%d tap pad.a\n" % (chosen, decide) + ("%d tap pad.left\n" % (decide + 30) if left else "") + \
        "%d tap pad.a\n%d tap pad.b\n" % (decide + 40, leave)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(leave + 60),
                            "--answer-dialogs-until", str(chosen)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    return p, r, decide


def case_merchant_sells_and_repairs_from_the_talk():
    # The sample talker's choice "I have goods to sell" (value 46), runs the talk's
    # sell command over the merchant's lineup: the sell shop opens (menu state 64 at 1) and
    # its first tab lists the debug start's three herbs (goods 270, 15 souls each). Decide
    # asks how many ("How many will you sell?", phase 5), answered with the three held:
    # the sale removes all three and pays 45 (250 -> 295). The choice "Mend my gear" (value
    # 23), runs the repair command (menu state 12 at 1): the repair shop lists the second
    # weapon, worn to 50 of 100; decide asks "Repair this item?" and the yes mends it for
    # half its base price of 61, rounded up (250 -> 219, durability 100). Back leaves each
    # shop (64 at 4 then 0; 12 at 0).
    open_frame, values = shop_talk_choice_frame()
    # The rows are found among the offered choices, so other choices do not move them.
    check(46 in values and 23 in values, "no sell or repair choice among %s" % values)
    p, r, decide = shop_talk_run(open_frame, values.index(46), 60, 200, left=True)
    check(r["messages"]["chosen_value"] == 46, "the chosen value: %s" % r["messages"]["chosen_value"], p)
    m = r.get("shop_menu")
    check(m is not None, "no shop report", p)
    phases = [v for f, state, v in m["states"] if state == 64]
    check(phases[:2] == [1, 3] and 5 in phases and 4 in phases and phases[-1] == 0,
          "the sell shop's phase went %s" % m["states"], p)
    before = [h for h in m["holdings"] if h[0] <= decide]
    after = [h for h in m["holdings"] if h[0] > decide]
    check(before and before[-1][1:] == [250, 0, 3, 50], "the start's soul, salve, herbs, durability: %s" % m["holdings"], p)
    check(len(after) == 1 and after[0][1:] == [295, 0, 0, 50], "after the sale: %s" % m["holdings"], p)
    texts = [t for f, t in m["dialog_texts"] if f >= decide]
    check(texts[:1] == ["How many will you sell?"], "the sell shop's question: %s" % m["dialog_texts"], p)
    # The talk named the talker (event entity 1000210) as the merchant; the sale's souls
    # flow from where it stands into the player.
    check(m["sell_shop_owner"] == 1000210 and r["talk"]["sell_shop_owner"] == 1000210,
          "the sell shop's merchant: %s, the talk's %s" % (m["sell_shop_owner"], r["talk"]["sell_shop_owner"]), p)
    flows = m["soul_flows"]
    check(len(flows) == 1 and after[0][0] - 1 <= flows[0]["frame"] <= after[0][0] and flows[0]["merchant"] == 1000210 and
          flows[0]["found"] and flows[0]["started"], "the sale's soul flow: %s (holdings %s)" % (flows, after), p)
    check(all(abs(a - b) < 0.01 for a, b in zip(flows[0]["start"], flows[0]["merchant_at"])) and
          abs(flows[0]["merchant_at"][2] - 8.0) < 0.5, "the soul's start and the merchant: %s" % flows, p)
    p, r, decide = shop_talk_run(open_frame, values.index(23), 60, 200)
    check(r["messages"]["chosen_value"] == 23, "the chosen value: %s" % r["messages"]["chosen_value"], p)
    m = r["shop_menu"]
    repair = [v for f, state, v in m["states"] if state == 12]
    check(repair[:1] == [1] and repair[-1] == 0, "the repair shop's state went %s" % m["states"], p)
    kinds = [(f, v) for f, state, v in m["states"] if state == 206]
    check(kinds and kinds[0][1] == 2 and decide <= kinds[0][0] <= decide + 4, "the confirmation kind: %s" % m["states"], p)
    before = [h for h in m["holdings"] if h[0] <= decide]
    after = [h for h in m["holdings"] if h[0] > decide]
    check(before and before[-1][1:] == [250, 0, 3, 50], "before the repair: %s" % m["holdings"], p)
    check(len(after) == 1 and after[0][1:] == [219, 0, 3, 100], "after the repair: %s" % m["holdings"], p)
    texts = [t for f, t in m["dialog_texts"] if f >= decide]
    check(texts[:1] == ["Repair this item?"], "the repair shop's question: %s" % m["dialog_texts"], p)


def upgrade_talk_run(open_frame, downs):
    # Talk, move down the choice menu, choose, decide on the shop's first row, answer the
    # confirmation (its cursor starts on the second button: left, then decide for yes),
    # answer the result message, leave.
    down = [open_frame + 10 + 8 * k for k in range(downs)]
    chosen = open_frame + 16 + 8 * downs
    decide = chosen + 60
    leave = decide + 140
    script = "%d tap pad.a\n" % TALK_PRESS + "".join("%d tap pad.down\n" % f for f in down) + \
        "%d tap pad.a\n%d tap pad.a\n%d tap pad.left\n%d tap pad.a\n%d tap pad.a\n%d tap pad.b\n" % (
            chosen, decide, decide + 30, decide + 40, decide + 80, leave)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(leave + 60),
                            "--answer-dialogs-until", str(chosen)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    return p, r, decide


def case_smith_reinforces_armour_and_customises():
    # The sample talker's two other upgrade-shop choices, each found among the offered
    # choice values (its talk command):
    # - "Reinforce my armour" (24): the armour upgrade shop (mode 0, armour) lists only the
    #   debug start's helm (310000 -> 310001); the yes to "Reinforce this armour?" pays 60
    #   souls and two shards and the helm on the head becomes 310001; "The armour was
    #   reinforced."; the armour done state (224) is set.
    # - "Give my blade a new edge" (48): the talk permits group 1 (menu state 331 from the
    #   block-entered flag) and opens the customise shop (mode 2), whose one tab (group row 0)
    #   lists the start weapon's step of that group (101000 -> 105000), not its next level;
    #   the yes to "Customise this weapon?" pays 120 souls and no shards; "The weapon was
    #   customised."; the customise done state (225) is set and the closing clears 331.
    # - "Temper the old blade" (252): the talk gives the old blade (106000, of the
    #   alternative weapon set), selects the set (talk command 69: menu state 252) and
    #   opens the weapon upgrade shop, which lists only the blade's next level (106000 ->
    #   106001), not the start weapon's; the yes to "Reinforce this weapon?" pays 80 souls
    #   and two shards and the blade becomes 106001; the weapon done state (223) is set and
    #   the closing clears 252.
    open_frame, values = shop_talk_choice_frame()
    check(all(v in values for v in (24, 48, 252)), "no armour, customise or weapon-set choice among %s" % values)
    cases = [
        # value, mode, side, listed rows, question, result text, done state, holdings after
        # (soul, shards, right weapon, level), (second weapon, helm) after
        (24, 0, 2, [[310000, 310001]], "Reinforce this armour?", "The armour was reinforced.", 224,
         [190, 1, 101000, 0], [102000, 310001]),
        (48, 2, 0, [[101000, 105000]], "Customise this weapon?", "The weapon was customised.", 225,
         [130, 3, 105000, 0], [102000, 310000]),
        (252, 0, 1, [[106000, 106001]], "Reinforce this weapon?", "The weapon was reinforced.", 223,
         [170, 1, 101000, 0], [102000, 310000]),
    ]
    for value, mode, side, rows, question, result, done, holdings, equipment in cases:
        p, r, decide = upgrade_talk_run(open_frame, values.index(value))
        what = "choice %d: " % value
        check(r["messages"]["chosen_value"] == value, what + "the chosen value: %s" % r["messages"]["chosen_value"], p)
        m = r.get("upgrade_shop")
        check(m is not None, what + "no upgrade shop report", p)
        check(m["mode"] == mode and m["item_side"] == side, what + "the shop's mode and side: %s %s" % (
            m["mode"], m["item_side"]), p)
        shop = [(f, v) for f, state, v in m["states"] if state == 13]
        states = [v for _, v in shop]
        check(states[:2] == [1, 3] and states[-1] == 0 and 4 in states and 5 in states and 6 in states,
              what + "the shop's state went %s" % shop, p)
        confirm = [f for f, v in shop if v == 4]
        check(len(confirm) == 1 and decide <= confirm[0] <= decide + 4, what + "the confirmation: %s" % shop, p)
        listed = [l for f, l in m["listed"] if f <= decide]
        check(listed and listed[-1] == rows, what + "the shop listed %s" % m["listed"], p)
        check([v for _, state, v in m["states"] if state == done][-1:] == [1], what + "the done state: %s" % m["states"], p)
        texts = [t for f, t in m["dialog_texts"] if f >= decide]
        check(texts[:2] == [question, result], what + "the shop's texts: %s" % m["dialog_texts"], p)
        before = [h for h in m["holdings"] if h[0] <= decide]
        after = [h for h in m["holdings"] if h[0] > decide]
        check(before and before[-1][1:] == [250, 3, 101000, 0], what + "before: %s" % m["holdings"], p)
        check(len(after) == 1 and after[0][1:] == holdings, what + "after the upgrade: %s" % m["holdings"], p)
        worn = [e[1:] for e in m["equipment"] if e[0] <= decide][-1:]
        check(worn == [[102000, 310000]] and m["equipment"][-1][1:] == equipment,
              what + "the second weapon and the helm: %s" % m["equipment"], p)
        # What the talk set for the shop is there while it runs and gone when it closed.
        setting = {48: 331, 252: 252}.get(value)
        if setting is not None:
            written = [(f, v) for f, state, v in m["states"] if state == setting]
            check([v for _, v in written] == [1, 0] and written[0][0] <= shop[0][0] and written[1][0] >= shop[-1][0],
                  what + "state %d went %s while the shop went %s" % (setting, written, shop), p)
        else:
            check(not [v for _, state, v in m["states"] if state in (252, 331)],
                  what + "the armour shop set a weapon set or a permission: %s" % m["states"], p)
        if value == 252:
            held = goods_use_counts(r)
            check(held.get((106001, 0)) == 1 and (106000, 0) not in held,
                  what + "the old blade at the end: %s" % held, p)


def case_smith_upgrades_the_start_weapon():
    # The sample character's fifth choice, "Strengthen my weapon", opens the weapon upgrade
    # shop: the talk's custom-shop command asks for it (menu state 13 at 1) and the
    # "s02-00" script makes the list, which holds the debug start's weapon (101000, level
    # 0) with its next level. Decide asks for the confirmation (4), which is answered yes:
    # the weapon becomes 101001 (level 1) for its 100 souls and two of the three shards
    # (goods 290), the weapon-upgrade done state is set and the result message (5) is
    # answered back to the list (3). Cancel leaves (6) and the closing takes the shop away
    # (0).
    press = TALK_PRESS
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(press + 410)], script="%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = r["messages"]["talk_states"]
    asked = [(frame, value) for frame, value in states if value in (1, 2)]
    check(len(asked) >= 2 and asked[1][1] == 2, "the choice menu did not open: %s" % states, p)
    # Four rows show at a time: the fifth is reached by scrolling down.
    check(r["messages"]["choices"][:4] == ["Tell me of the bell", "Tell me of the road", "Farewell",
                                           "Show me your wares"], "the choice rows: %s" % r["messages"]["choices"], p)
    open_frame = asked[1][0]
    down = [open_frame + 10 + 8 * k for k in range(4)]
    chosen = open_frame + 48
    decide, leave = chosen + 60, chosen + 200
    frames = leave + 60
    script = "%d tap pad.a\n" % press + "".join("%d tap pad.down\n" % f for f in down) + \
        "%d tap pad.a\n%d tap pad.a\n%d tap pad.b\n" % (chosen, decide, leave)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames),
                            "--answer-dialogs-until", str(leave)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(r["messages"]["chosen_value"] == 5, "the chosen value: %s" % r["messages"]["chosen_value"], p)
    m = r.get("upgrade_shop")
    check(m is not None, "no upgrade shop report", p)
    check(m["mode"] == 0 and m["item_side"] == 1, "the shop's mode and side: %s" % m, p)
    shop = [(f, v) for f, state, v in m["states"] if state == 13]
    values = [v for _, v in shop]
    check(values[:2] == [1, 3] and values[-1] == 0, "the shop's state went %s" % shop, p)
    confirm = [f for f, v in shop if v == 4]
    done = [f for f, v in shop if v == 5]
    check(len(confirm) == 1 and decide <= confirm[0] <= decide + 4, "the confirmation: %s" % shop, p)
    check(len(done) == 1 and done[0] > confirm[0], "the upgrade was not done: %s" % shop, p)
    check(3 in values[values.index(5):] and 6 in values, "back to the list and leaving: %s" % shop, p)
    check([v for _, state, v in m["states"] if state == 223][-1:] == [1], "the done state: %s" % m["states"], p)
    check([v for _, state, v in m["states"] if state == 208][:1] == [101001], "the decided result: %s" % m["states"], p)
    listed = [l for f, l in m["listed"] if f <= decide]
    check(listed and listed[-1] == [[101000, 101001]], "the shop listed %s" % m["listed"], p)
    before = [h for h in m["holdings"] if h[0] <= decide]
    after = [h for h in m["holdings"] if h[0] > decide]
    check(before and before[-1][1:] == [250, 3, 101000, 0], "the start's soul, shards and weapon: %s" % m["holdings"], p)
    check(len(after) == 1 and after[0][1:] == [150, 1, 101001, 1], "after the upgrade: %s" % m["holdings"], p)


def case_sample_enemy_patrols_and_attacks():
    # The sample enemy (c2230_0000) starts on the navigation part east of the gate and
    # patrols its route of four map points there (move type 0, a loop). The player stands
    # at the start on the west part. After its first plan (wait and watch), the enemy walks
    # its move points: each one it reaches steps the route on, and the report keeps where
    # it stood then. Coming back north it sees the player and turns to battle: its battle
    # goal approaches (after turning to it for three seconds) along a path over the gate
    # between the parts and requests its attack (action 3000) once the player is within
    # its attack range (3.5 m to the player's surface).
    # The think's first update comes with the enemy's data (about frame 250 to 300, later
    # the faster the frames run); its first plan holds it for about 20 s (600 updates), the
    # patrol and the approach take some 15 s more: the attack comes some 1200 updates in.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1800"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    thinks = [t for t in (r.get("ai") or {}).get("thinks", []) if t["character"] == "c2230_0000"]
    check(len(thinks) == 1, "no think for the enemy: %s" % r.get("ai"), p)
    think = thinks[0]
    m = think["movement"]
    check(think["updates"] >= 1100, "the think ran only %d updates" % think["updates"], p)
    points = m["move_points"]
    check(len(points) == 4, "the route's move points: %s" % m, p)
    left = m["left_points"]
    # The first three points in order, each reached (the arrival counts within the move
    # goal's 0.5 m plus the enemy's radius, both ways across its body).
    check([e["point"] for e in left[:3]] == [0, 1, 2], "the points stepped away from: %s" % left, p)
    for e in left[:3]:
        target = points[e["point"]]
        near = math.hypot(e["at"][0] - target[0], e["at"][2] - target[2])
        check(near < 2.0, "left point %d %.2f m away from it: %s" % (e["point"], near, e), p)
    # In battle it followed a path planned over the gate toward the player's part.
    check(m["gate_updates"] > 0, "no path over the gate was followed: %s" % m, p)
    check(m["first_attack_part"] in ("n0000B0A10", "n0001B0A10"), "attacked off the meshes: %s" % m, p)
    # The attack request within the attack range.
    check(m["attack_requests"] > 0 and m["first_attack"] == 3000, "no attack requested: %s" % m, p)
    check(0.0 < m["first_attack_distance"] <= 4.5 + 0.5, "attacked from %.2f m" % m["first_attack_distance"], p)


def case_sample_enemy_thinks():
    # The sample enemy's AI manipulator gets its think from the world AI manager, set up on
    # the enemy's NpcThinkParam row (223000), whose logic (100) is the common sample logic.
    # Its plan puts the built-in wait (2000, half a second) and then the scripted watch goal
    # (9100, three seconds) below the top goal (0): after the wait, the watch is the front
    # goal and its "_Activate" has run once (it counts in the think's number 0).
    # The enemy enters the world once its data has loaded, so the frame it starts thinking
    # at varies: the run is repeated with the frame count moved until its think has had
    # 60 to 100 updates.
    # The visit starts after the title has read the save file (about frame 240).
    frames = 450
    for attempt in range(4):
        p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)])
        check(p.returncode == 0, "exit code %d" % p.returncode, p)
        ai = r.get("ai")
        check(ai is not None, "no world AI manager at the end: %s" % r.keys(), p)
        thinks = [t for t in ai["thinks"] if t["character"] == "c2230_0000"]
        check(len(thinks) == 1, "the start block's enemy has no think: %s" % ai, p)
        think = thinks[0]
        if 60 <= think["updates"] <= 100:
            break
        frames += 80 - think["updates"]
    check(think["npc_think_param"] == 223000 and think["npc_param"] == 223000 and think["has_logic"],
          "the think's rows: %s" % think, p)
    check(think["debug_menu_under_character"], "the think's debug page is not under the enemy's: %s" % think, p)
    # Every frame of the enemy in the world updated its think; the wait ends after 15 of
    # them and the watch runs 90 more, so up to 100 updates the first plan holds.
    check(60 <= think["updates"] <= 100, "updated %d times in %d frames, outside the first plan's time"
          % (think["updates"], frames), p)
    check(think["plan_calls"] == 1, "the plan function ran %d times: %s" % (think["plan_calls"], think), p)
    check(think["top_goal"] == 9100, "the front goal is %d, not the watch: %s" % (think["top_goal"], think), p)
    check(think["numbers"][0] == 1, "the watch goal's _Activate ran %s times" % think["numbers"][0], p)
    # The top goal, the wait and the watch each activated once.
    check(think["activations"] == 3, "goal activations: %s" % think, p)
    # The target bank was made with the visit's AI and rebuilt at once; the characters were
    # not in the world yet. Its later rebuilds, every 5 s, list the active player (no part
    # name), the start block's enemy, its talking character, its bystander, the
    # bonfire's keeper and the hidden vagrant enemy (whose accessor refuses it as a target
    # while it is hidden).
    bank = ai["target_bank"]
    check(bank is not None and bank["rebuilds"] >= 1, "the target bank: %s" % bank, p)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    bank = (r.get("ai") or {}).get("target_bank")
    check(bank is not None and bank["rebuilds"] >= 3, "the target bank after 700 frames: %s" % bank, p)
    check(sorted(bank["characters"]) == ["", "c2230_0000", "c2230_0010", "c2230_0030", "c2230_0040", "c2230_0050"],
          "the bank's characters: %s" % bank, p)
    # Without the map's visit there is no manager.
    p, r = run_with_report(["--headless", "--frames", "30"])
    check(r.get("ai") is None, "a world AI manager without a visit: %s" % r.get("ai"), p)


def case_sample_enemy_targets():
    # The sample enemy (at (3, 0, -2), facing +z, 10 m of sight, battle inside 8 m) cannot
    # see the player at the start point: the block's wall stands between them. Walking
    # forward (W from frame 600 for 80 frames) the player comes out from behind it some
    # 8.8 m away and then closes to under 8 m: the enemy's targeting lists the player as an
    # enemy, its total state goes FIND, then BATTLE, and its think is in battle.
    def enemy_targeting(r, p):
        ai = r.get("ai")
        check(ai is not None, "no world AI manager: %s" % r.keys(), p)
        thinks = [t for t in ai["thinks"] if t["character"] == "c2230_0000"]
        check(len(thinks) == 1, "the start block's enemy has no think: %s" % ai, p)
        targeting = thinks[0]["targeting"]
        check(targeting is not None and targeting["rebuilds"] >= 3, "the enemy's targeting: %s" % thinks[0], p)
        return targeting
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "760"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    hidden = enemy_targeting(r, p)
    check(hidden["enemies"] == [] and hidden["top_target"] is None and hidden["total_state"] == "NONE"
          and not hidden["battle_state"] and hidden["state_changes"] == [],
          "the enemy saw the player behind the wall: %s (player at %s)" % (hidden, r["player"]["position"]), p)
    # The block's event 11000130 waits on the enemy's AI state "battle" (kind 3).
    battle_flag = 11000130
    waits = event_completion(r["event_files"], battle_flag)
    check(waits is not None and waits["flag_frame"] == -1, "the battle event without a battle: %s" % waits, p)
    script = "600 down W\n680 up W\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "760"], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    seen = enemy_targeting(r, p)
    player = r["player"]["position"]
    distance = math.hypot(player[0] - 3.0, player[2] + 2.0)
    check(distance < 8.0, "the walk ended %.2f m from the enemy (at %s)" % (distance, player), p)
    check(seen["state_changes"] == ["FIND", "BATTLE"], "the enemy's total states: %s" % seen, p)
    check(seen["total_state"] == "BATTLE" and seen["battle_state"], "the enemy is not in battle: %s" % seen, p)
    check(seen["top_target"] == "" and seen["top_target_is_local_player"], "the top target: %s" % seen, p)
    check(seen["enemies"] == [{"character": "", "local_player": True, "state": "BATTLE", "seen": True}],
          "the enemy's enemies: %s" % seen, p)
    # The event's AI-state test read the same total state: its flag went on.
    done = event_completion(r["event_files"], battle_flag)
    check(done is not None and done["flag_frame"] > 600 and not done["flag_before_seen"],
          "the battle event's flag: %s" % done, p)


def case_sample_enemy_battle():
    # In battle the sample enemy's logic runs the sample battle goal (9110). On its first
    # start it calls the event script ("KickLuaCall", event 1120), whose handler sets the
    # sight flag (1113); the goal reads the flag back ("IsEventFlag": the think's number 2)
    # and keeps an area observer (id 1) on the player in front of it within 3 m. Inside it
    # requests its attack (3000, number 3, through the common attack below the battle goal),
    # which its AI manipulator takes as its action request; else it turns toward the player
    # for three seconds and then approaches it along a path.
    def enemy(r, p):
        ai = r.get("ai")
        check(ai is not None, "no world AI manager: %s" % r.keys(), p)
        thinks = [t for t in ai["thinks"] if t["character"] == "c2230_0000"]
        check(len(thinks) == 1, "the start block's enemy has no think: %s" % ai, p)
        return thinks[0]
    # Hidden behind the wall the enemy never battles: no call, no flag, no observer.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "860"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    hidden = enemy(r, p)
    check(hidden["top_goal"] != 9110 and hidden["numbers"][1:4] == [0, 0, 0] and hidden["observers"] == [],
          "the enemy battled unseen: %s" % hidden, p)
    # Seen some 8 m away (the walk of the targeting case): the call was made once and the
    # flag set; the observer exists and the player is out of its reach, so no attack.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "760"], script="600 down W\n680 up W\n")
    far = enemy(r, p)
    check(far["targeting"]["total_state"] == "BATTLE" and far["top_goal"] == 9110, "not in the battle goal: %s" % far, p)
    check(far["numbers"][1:3] == [1, 1], "the call or the sight flag: numbers %s" % far["numbers"], p)
    check(far["observers"] == [{"id": 1, "type": 1, "inside": False}], "the reach observer: %s" % far["observers"], p)
    check(far["numbers"][3] == 0 and far["attack_request"] == -1 and far["manipulator_action"] == -1,
          "attacked out of reach: %s" % far, p)
    check(not far["targeting"]["has_last_target"], "a last target without an attack: %s" % far["targeting"], p)
    # The stick brings the player around the wall to stand about 1.5 m in front of the
    # enemy (at (3, 0, -2), facing +z): the observer holds and the enemy attacks.
    stick = "600 axis pad.lx -0.4\n600 axis pad.ly 1\n790 axis pad.lx 0\n790 axis pad.ly 0\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "860"], script=stick)
    near = enemy(r, p)
    player = r["player"]["position"]
    distance = math.hypot(player[0] - 3.0, player[2] + 2.0)
    check(distance < 2.5 and player[2] > -2.0, "the player stands %.2f m from the enemy at %s" % (distance, player), p)
    check(near["numbers"][1:4] == [1, 1, 1], "the call, the flag or the reach: numbers %s" % near["numbers"], p)
    check(near["observers"] == [{"id": 1, "type": 1, "inside": True}], "the reach observer: %s" % near["observers"], p)
    check(near["attack_request"] == 3000 and near["manipulator_action"] == 3000,
          "the enemy's requested action: %s, its manipulator's %s" % (near["attack_request"], near["manipulator_action"]), p)
    # The common attack remembers its target, the player, as the targeting's last target.
    check(near["targeting"]["has_last_target"] and near["targeting"]["last_target_is_local_player"],
          "the attack's last target: %s" % near["targeting"], p)
    # The enemy, the block's talking character, its bystander, the bonfire keeper and the
    # hidden vagrant enemy (every think of the block joins its first team) make the team:
    # with the player as its target the team gave the enemy the attack role (0); hidden it
    # had no target and no role (-1).
    team = near["team"]
    check(team is not None and team["members"] == 5 and team["role"] == 0 and team["assignments"] >= 1,
          "the enemy's team: %s" % team, p)
    check(hidden["team"] is not None and hidden["team"]["role"] == -1, "the hidden enemy's team: %s" % hidden["team"], p)


def case_sample_enemy_strikes():
    # Within reach the sample battle goal runs its strike (9120, added with fifteen
    # arguments) before the common attack (nine): the strike's mark, its extra parameter
    # 12, reaches the think's number 5 and number 6 counts its starts; it requests the
    # attack (3000) as a timed action ("DoEzAction"), which is the think's first attack
    # request, and waits turned toward the player (the wait goal added with two
    # arguments). The stick places the player in front of the enemy by frame 790; 60
    # frames later the enemy's AI manipulator holds the requested action as its code.
    def enemy(r, p):
        thinks = [t for t in (r.get("ai") or {}).get("thinks", []) if t["character"] == "c2230_0000"]
        check(len(thinks) == 1, "the start block's enemy has no think: %s" % r.get("ai"), p)
        return thinks[0]
    stick = "600 axis pad.lx -0.4\n600 axis pad.ly 1\n790 axis pad.lx 0\n790 axis pad.ly 0\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "850"], script=stick)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    think = enemy(r, p)
    m = think["movement"]
    check(think["top_goal"] == 9110 and think["targeting"]["battle_state"], "not in the battle goal: %s" % think, p)
    check(think["numbers"][5] == 7 and think["numbers"][6] >= 1, "the strike's mark and starts: %s" % think["numbers"], p)
    check(m["first_ez_action"] == 3000 and m["first_ez_action_update"] > m["battle_update"] > 0,
          "the strike's timed action: %s" % m, p)
    check(m["first_attack"] == 3000 and m["first_attack_update"] == m["first_ez_action_update"],
          "the first attack request was not the timed action's: %s" % m, p)
    check(think["attack_request"] == 3000 and think["manipulator_action"] == 3000,
          "the enemy's requested action: %s, its manipulator's %s" % (think["attack_request"], think["manipulator_action"]), p)
    # No guard and no dash were asked for: the manipulator's secondary code and run wish.
    check(think["guard_request"] == -1 and not think["dash"], "a guard or dash: %s" % think, p)
    # Out of reach (the walk of the targeting case) the enemy battles without a strike.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "760"], script="600 down W\n680 up W\n")
    far = enemy(r, p)
    check(far["top_goal"] == 9110 and far["numbers"][5:7] == [0, 0] and far["movement"]["first_ez_action"] == -1,
          "a strike out of reach: %s" % far, p)


def case_sample_team_hears_hit():
    # The team variant: a second enemy (c2230_0020) of the same rows stands 1.5 m behind
    # the first (c2230_0000), both hidden from the start behind the block's wall, both in
    # the block's first team and both hearing (ear 1 m, sounds kept 5 s). Hit by the player
    # after frame 650 through the damage dispatch, the first enemy makes the noise of the
    # hit (10 m at its place, the player its source); the second hears it, keeps it as its
    # normal sound and turns CAUTION (or BATTLE), and so does the first. Within 90 frames
    # the team has given both their roles toward it: with 40 of the team's 100 attack
    # influence each, both attack (0).
    program = program_with_variant("team")
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "740", "--hit-at", "650", "c2230_0000"],
                           program=program)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check("was not taken" not in p.stderr, "the hit: %s" % p.stderr[-2000:], p)
    ai = r.get("ai")
    check(ai is not None, "no world AI manager: %s" % r.keys(), p)
    thinks = {t["character"]: t for t in ai["thinks"]}
    check("c2230_0000" in thinks and "c2230_0020" in thinks, "the two enemies' thinks: %s" % list(thinks), p)
    hit, mate = thinks["c2230_0000"], thinks["c2230_0020"]
    for t in (hit, mate):
        # The two enemies, the block's talking character, its bystander, the bonfire keeper
        # and the vagrant enemy: every think the block makes joins its first team, a
        # hidden one too (it has no think of its own and takes no role).
        check(t["team"] is not None and t["team"]["members"] == 6, "the team: %s" % t["team"], p)
    sounds = mate["targeting"]["sounds"]
    check(any(s["kind"] == "NormalSound" for s in sounds), "the second enemy heard nothing: %s" % mate["targeting"], p)
    heard = [s for s in sounds if s["kind"] == "NormalSound"][0]["position"]
    check(math.hypot(heard[0] - 3.0, heard[2] + 2.0) < 0.5, "the sound is not at the first enemy: %s" % heard, p)
    check(mate["targeting"]["total_state"] in ("CAUTION", "BATTLE"), "the second enemy: %s" % mate["targeting"], p)
    check(hit["targeting"]["total_state"] in ("CAUTION", "FIND", "BATTLE"), "the hit enemy: %s" % hit["targeting"], p)
    check(hit["team"]["role"] == 0 and mate["team"]["role"] == 0,
          "the roles: %s and %s" % (hit["team"], mate["team"]), p)
    # Without the hit neither hears anything.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "740"], program=program)
    quiet = {t["character"]: t for t in r["ai"]["thinks"]}
    check(quiet["c2230_0020"]["targeting"]["sounds"] == [] and quiet["c2230_0020"]["targeting"]["total_state"] == "NONE",
          "the second enemy heard a sound without the hit: %s" % quiet["c2230_0020"]["targeting"], p)




def case_sample_crowd_stays_on_the_floor():
    # The crowd variant: 100 enemies of the sample kind over the first block's floor (the
    # block's own and 99 more on a grid, bodies of 0.4 m). 600 frames after the player
    # landed, with a walk into the crowd that turns those who see the player to battle,
    # no character of the block stands below the floor's top face (height 0): none was
    # pushed off its edge or fell through it.
    program = program_with_variant("crowd")
    script = "600 down W\n700 up W\n"

    def take(frame):
        return run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frame)], script=script,
                               program=program, timeout=1500)

    frame, (p, r) = after_marks(take, 900, [("gloamward: player landed at frame", 600)])
    check(p.returncode == 0 and r["map"]["in_world"], "the run: %s" % r.get("map"), p)
    characters = r["world"]["characters"]
    enemies = [c for c in characters if c["name"] == "c2230_0000" or c["name"].startswith("c2230_1")]
    check(len(enemies) == 100 and all(c["state"] == 2 for c in enemies),
          "the crowd is not in the world: %d enemies, %s" % (len(enemies), [c for c in enemies if c["state"] != 2]), p)
    # A character a stray blow of the crowd killed drops its body's collision and sinks
    # (the dead are not counted here); every living one stands on the floor.
    living = [c for c in characters + [r["player"]] if c["hp"] > 0]
    below = [c for c in living if c["position"][1] < -0.05]
    check(below == [], "%d characters below the floor at frame %d: %s" % (len(below), frame, below), p)
    check(len(living) >= 100, "the living: %d of %d" % (len(living), len(characters) + 1), p)
    # Those that stood still landed where they were placed: on the floor, not in the air.
    aloft = [c for c in enemies if c["position"][1] > 0.05]
    check(aloft == [], "characters above the floor: %s" % aloft, p)

def case_sample_ladder_sensed_and_hud_hp_ratio():
    # The ladder variant: a ladder object (o1002_ladder, entity id 1000150) stands 1.5 m
    # beside the first leg of the enemy's patrol, over navigation nodes that carry the
    # ladder flag and that the enemy's think row lets it use. Walking that leg, the
    # enemy's ladder sensing finds the object in its block's height table (within 3 m, its
    # point not above the enemy, its top not below it). The run waits for the enemy to have
    # left its first move point (the leg past the ladder begins there), making the run
    # longer until it has.
    # The same run's HUD answers menu value 1003, the player's HP over its maximum: after
    # a scripted hit of 100 HP it is below 1 and agrees with the HUD's HP numbers.
    program = program_with_variant("ladder")
    frames = 1500
    for attempt in range(4):
        p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames),
                                "--player-hit-at", "650", "100"], program=program, timeout=1200)
        check(p.returncode == 0, "exit code %d" % p.returncode, p)
        thinks = [t for t in (r.get("ai") or {}).get("thinks", []) if t["character"] == "c2230_0000"]
        check(len(thinks) == 1, "no think for the enemy: %s" % r.get("ai"), p)
        think = thinks[0]
        left = think["movement"]["left_points"]
        if len(left) >= 2 or think["ladder"]["senses"] > 0:
            break
        frames += 400
    ladder = think["ladder"]
    check(len(left) >= 1, "the enemy never left its first move point: %s" % think["movement"], p)
    check(ladder["senses"] >= 1, "no ladder sensed on the patrol: %s" % ladder, p)
    check(ladder["first_entity_id"] == 1000150, "the sensed object is not the ladder: %s" % ladder, p)
    check(ladder["first_update"] > 0, "the ladder's sensing update: %s" % ladder, p)
    hud = r.get("hud")
    check(hud is not None and hud.get("hp_ratio") is not None, "no HUD HP ratio: %s" % hud, p)
    check(hud["max_hp"] > 100 and hud["hp"] < hud["max_hp"], "the hit: %s of %s" % (hud["hp"], hud["max_hp"]), p)
    # Menu value 1003 reads the character's own HP; the HUD's numbers come from the
    # player's game data, which takes the character's HP over once a frame, so the enemy's
    # blow in the last frame can stand between the two. The ratio is checked against the
    # character it reads.
    body = r.get("player")
    check(body is not None and body["max_hp"] > 0, "no player in the report: %s" % body, p)
    check(abs(hud["hp_ratio"] - body["hp"] / body["max_hp"]) < 1e-4 and hud["hp_ratio"] < 1.0,
          "menu value 1003 %s for %d / %d" % (hud["hp_ratio"], body["hp"], body["max_hp"]), p)
    # The plain sample has no ladder: nothing is sensed on the same walk.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], timeout=1200)
    plain = [t for t in (r.get("ai") or {}).get("thinks", []) if t["character"] == "c2230_0000"]
    check(len(plain) == 1 and plain[0]["ladder"]["senses"] == 0 and plain[0]["ladder"]["handle"] == -1,
          "a ladder sensed in the plain sample: %s" % (plain[0]["ladder"] if plain else None), p)
    quiet = r.get("hud")
    check(quiet is not None and quiet["hp_ratio"] is not None and
          abs(quiet["hp_ratio"] - quiet["hp"] / quiet["max_hp"]) < 1e-4, "the HP ratio without the hit: %s" % quiet, p)

GROUND = (51, 204, 76)  # the sample map pieces' diffuse colour (0.2, 0.8, 0.3)
SCENE_CLEAR = (49, 49, 49)  # the scene's clear grey: 0.25 over the colour scale 1.3


def near(pixel, colour, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def is_ground(pixel):
    """Whether a pixel shows the floor: its stone tile (greys between dark joints) under the
    ground material's green (0.24, 0.9, 0.34), lit and a little fogged, keeps the green's
    hue: green above 60, red at most 0.55 and blue at most 0.65 of it. The clear grey, the
    walls' blue-grey and the characters' colours (the pale green skin too) are not."""
    r, g, b = pixel[:3]
    return g >= 60 and r <= 0.55 * g and b <= 0.65 * g


# Said once the visit's player has landed and no fade covers its world.
WORLD_SHOWN_LINE = "gloamward: world shown at frame"


def world_shown_frame(report):
    """The frame the run's first visit showed its world (the report's), None if it never did."""
    visits = report.get("player_visits", [])
    shown = visits[0]["world_shown_frame"] if visits else -1
    return shown if shown >= 0 else None


def visit_screenshot(frame, name, program=None, clock=(), draw_before_shots=DRAW_BEFORE_SHOTS):
    """The frame presented in `frame` of a headless visit of the sample area, with the
    run's report: the world's own picture (the characters' models are not drawn). `clock`
    may pin the run's clock (FIXED_STEP); `draw_before_shots` 0 draws every frame."""
    path = os.path.join(SCRATCH, name)
    p, r = run_with_report(list(clock) + ["--headless", "--map", "m10_00_00_00", "--frames", str(frame + 5),
                                          "--hide-characters", "--screenshot-at", str(frame), path], program=program,
                           draw_before_shots=draw_before_shots)
    check(p.returncode == 0 and os.path.exists(path), "no screenshot of the visit", p)
    return p, r, read_png(path)


def visit_screenshots(frames, name, program=None):
    """visit_screenshot for several frames of one visit: the run, its report and the
    pictures of the frames (in the order given)."""
    paths = [os.path.join(SCRATCH, "%s-%d.png" % (name, frame)) for frame in frames]
    args = ["--headless", "--map", "m10_00_00_00", "--frames", str(max(frames) + 5), "--hide-characters"]
    for frame, path in zip(frames, paths):
        args += ["--screenshot-at", str(frame), path]
    p, r = run_with_report(args, program=program, draw_before_shots=DRAW_BEFORE_SHOTS)
    check(p.returncode == 0 and all(os.path.exists(path) for path in paths), "no screenshots of the visit", p)
    return p, r, [read_png(path) for path in paths]


FOG = (150, 172, 205)  # the sample blocks' fog colour
BONFIRE_AT = (1.5, 0.0, 9.5)  # the first block's bonfire, at its layout place
# The right stick turns the camera about the player from frame 250 to 400, until it looks
# back past the start towards the bonfire and the near edge wall.
CAMERA_TURN = "250 axis pad.rx -1\n400 axis pad.rx 0\n"


def is_wall(pixel):
    """Whether a pixel may show a wall: its blue-grey stone, lit and fogged (its joints in
    the shade too), bluer than red and neither the floor's green nor the clear grey."""
    r, g, b = pixel[:3]
    return b >= r + 8 and b >= g and min(pixel[:3]) >= 20 and not is_ground(pixel)




def is_shaded_stone(pixel):
    """Whether a pixel may show the walls' stone in the shade, warmed by a lantern: a dark
    grey, no channel far from the others."""
    r, g, b = pixel[:3]
    return 16 <= min(r, g, b) and max(r, g, b) <= 80 and max(r, g, b) - min(r, g, b) <= 16


def ground_below_clear_above(image):
    """Whether the bottom eighth of the frame is mostly the ground's colour and the top
    eighth mostly the scene's clear grey (the camera looks over the floor to the horizon);
    the wall that hides the start from the enemy stands beside the start and rises into
    the top eighth: there its colour counts with the grey, which still holds three
    quarters of the band."""
    width, height, rows = image
    band = height // 8
    bottom = sum(1 for row in rows[height - band:] for pixel in row if is_ground(pixel))
    clear = sum(1 for row in rows[:band] for pixel in row if near(pixel, SCENE_CLEAR))
    wall = sum(1 for row in rows[:band] for pixel in row if is_wall(pixel))
    whole = width * band
    shown = bottom >= whole * 9 // 10 and clear + wall >= whole * 9 // 10 and clear >= whole * 3 // 4
    return shown, (bottom, clear, wall, whole)


# The frame of the sample area's visit that sample_world_drawn and
# depth_of_field_blurs_the_distance look at (the world has stood a while by then).
SAMPLE_WORLD_FRAME = 450


def sample_world_drawn(visit):
    # The visit's scene reaches the screen: each block has a scene entity, the map piece's
    # draw entity is attached to its block's scene, and the presented frame shows the
    # floor in the map piece's colour below the horizon and the scene's clear grey above.
    # The visit starts after the title has read the save file (about frame 240).
    frame = SAMPLE_WORLD_FRAME
    p, r, image = visit
    world = r["world"]
    scenes = [b["scene"] for b in world["blocks"]]
    check(len(scenes) == 2 and all(scenes) and scenes[0] != scenes[1], "block scenes: %s" % scenes, p)
    pieces = [m for m in world["map_pieces"] if m["name"] == "m0000B0"]
    check(len(pieces) == 1, "the start block's map piece: %s" % world["map_pieces"], p)
    piece = pieces[0]
    check(piece["loader_state"] == 6 and piece["draw_entity"] and piece["visible"],
          "the map piece has no shown model: %s" % piece, p)
    check(piece["scene"] == scenes[piece["block"]], "the map piece is not in its block's scene: %s" % piece, p)
    # The start block's placed point light (in the map piece's draw group 1, which only the
    # start block shows) reached the point-light manager, beside the light the local
    # player always carries (its lantern), whose bank row is its floor part's light id, and
    # the light of the lit bonfire's flame.
    check(sorted(l["type"] for l in r["graphics"]["point_light_places"]) == [0, 1, 3],
          "point lights: %s" % r["graphics"], p)
    # A scene pass took it: the draws of the characters near it (whose point-light groups
    # hold the placed lights' kind) picked it from the common point-light bank's reach.
    check(r["graphics"]["point_light_lit_draws"] > 0, "no draw took a point light: %s" % r["graphics"], p)
    shown, counts = ground_below_clear_above(image)
    check(shown, "ground below and clear grey above (pixels of the bottom and top bands): %s" % (counts,), p)
    # Without the map pieces' models the same check fails: the floor's colour came from
    # the map piece.
    p, r, image = visit_screenshot(frame, "sample-world-no-pieces.png", program_with_variant("no-map-pieces"))
    check(r["map"]["in_world"], "the visit without map pieces did not run: %s" % r["map"], p)
    shown, counts = ground_below_clear_above(image)
    check(not shown and counts[0] == 0, "ground without map pieces: %s" % (counts,), p)


def case_start_and_arena_blocks_show_a_floor():
    # The new game's start block m18_01_00_00 and the arena m12_01_00_00: their floors with
    # their edge walls are map pieces in draw group 1, read while the background reading finds
    # the player on the blocks' navigation meshes, so the frame shows the floor below the
    # horizon (the bottom eighth the ground's colour) and the clear grey above it. The
    # picture is taken 190 frames after the player has landed on the block (the world came
    # in at about frame 260 of the fixed step's visit, pictured at 450), and the run ends there.
    for name in ("m18_01_00_00", "m12_01_00_00"):
        path = os.path.join(SCRATCH, name + ".png")
        script = "1 when player.landed = true within 6000\n191 shot %s\n194 end\n" % path
        p, r = run_with_report(["--headless", "--map", name, "--frames", "6000"], script=script, renderer="gl")
        check(p.returncode == 0 and os.path.exists(path), "no screenshot of %s" % name, p)
        pieces = {m["name"]: m for m in r["world"]["map_pieces"]}
        check(set(pieces) == {"m0000B1"} and
              all(m["loader_state"] == 6 and m["draw_entity"] and m["visible"] for m in pieces.values()),
              "%s's map pieces are not shown: %s" % (name, r["world"]["map_pieces"]), p)
        shown, counts = ground_below_clear_above(read_png(path))
        check(shown, "%s: ground below and clear grey above: %s" % (name, counts,), p)
        width, height, rows = read_png(path)
        below = [rows[y][x] for y in range(height * 5 // 8, height, 16) for x in range(0, width, 16)]
        check(all(not near(pixel, SCENE_CLEAR) for pixel in below),
              "%s: sky below the horizon: %s" % (name, [x for x in below if near(x, SCENE_CLEAR)][:5]), p)


def project_on_screen(camera, point, width, height):
    """The pixel (x, y) where the report's camera (position, camera-to-world rows: right,
    up, forward; vertical field of view and aspect) shows a world point, or None behind it."""
    rows, at = camera["world_rows"], camera["position"]
    rel = [point[i] - at[i] for i in range(3)]
    side, up, ahead = (sum(rel[i] * rows[k * 4 + i] for i in range(3)) for k in range(3))
    if ahead < 0.5:
        return None
    t = math.tan(camera["fov"] / 2)
    x = int((1 + side / (ahead * t * camera["aspect"])) * width / 2)
    y = int((1 - up / (ahead * t)) * height / 2)
    return (x, y) if 1 <= x < width - 1 and 1 <= y < height - 1 else None


def floor_samples(image, camera):
    """The floor of the first sample block seen in the frame: for every point of a 0.25 m
    grid on the floor (height 0) whose 3 x 3 pixels all show the ground, the point, its
    distance from the camera and the pixels' mean colour."""
    width, height, rows = image
    found = []
    for i in range(-38, 39):
        for k in range(-38, 39):
            point = (i * 0.25, 0.0, k * 0.25)
            at = project_on_screen(camera, point, width, height)
            if not at:
                continue
            pixels = [rows[at[1] + dy][at[0] + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)]
            if all(is_ground(p) for p in pixels):
                mean = tuple(sum(p[c] for p in pixels) / 9.0 for c in range(3))
                found.append((point, math.dist(point, camera["position"]), mean, pixels[4]))
    return found


def case_world_floor_textured_lit_and_fogged():
    # The first block's floor in the frame (the characters hidden): its stone tile from the
    # area's map texture pack shows (the ground's pixels vary between the light slabs and
    # their dark joints), the block's fog row (row 1, which the floor part names) hazes it
    # with distance (the far floor is bluer than the near).
    # Fixed step: the picture is of frame 450 of the fixed step's visit (its world shows at
    # about frame 260, its lights and fog stand by 450), a frame on no other clock.
    frame = 450
    p, r, image = visit_screenshot(frame, "floor-surface.png", clock=[FIXED_STEP])
    check(r["graphics"]["point_lights"] == 3 and r["graphics"]["point_light_lit_draws"] > 0,
          "the lamp, the player's lantern and the bonfire's flame light: %s" % r["graphics"], p)
    samples = floor_samples(image, r["camera"])
    check(len(samples) > 400, "too little floor in the frame: %d points" % len(samples), p)
    # The tile's slabs (half a metre to a metre across, each its own grey) and joints: of
    # the points 0.25 m apart across the floor many differ in green by more than the light
    # and the fog change over such a step.
    green = {(round(point[0] * 4), round(point[2] * 4)): centre[1] for point, _, _, centre in samples}
    steps = [abs(g - green[(i + 1, k)]) for (i, k), g in green.items() if (i + 1, k) in green]
    rough = [d for d in steps if d > 12]
    check(len(steps) > 300 and len(rough) * 10 >= len(steps),
          "the floor is one colour, not a texture: %d of %d steps differ (greens %d..%d)" %
          (len(rough), len(steps), min(green.values()), max(green.values())), p)
    near_floor = [mean for _, d, mean, _ in samples if d < 6]
    far_floor = [mean for _, d, mean, _ in samples if d > 14]
    check(len(near_floor) > 20 and len(far_floor) > 20, "near and far floor: %d, %d points" %
          (len(near_floor), len(far_floor)), p)
    hue = lambda means: sum(m[2] / m[1] for m in means) / len(means)
    check(hue(far_floor) > hue(near_floor) + 0.1, "no fog over the far floor: blue over green %.3f near, %.3f far" %
          (hue(near_floor), hue(far_floor)), p)
    # The lights stand where their owners put them: the block's lamp (a map light, type 3)
    # at its layout point 2 m over the middle of the floor, the player's lantern (type 0) at
    # its model's belt polygon (203), beside the player about 0.9 m up, and the lit
    # bonfire's flame light (an effect's light, type 1) over its stones.
    places = r["graphics"]["point_light_places"]
    lamps = [l["position"] for l in places if l["type"] == 3]
    check(len(lamps) == 1 and math.dist(lamps[0], (0.0, 2.0, 0.0)) < 1e-3,
          "the lamp is not at its layout point (0, 2, 0): %s" % places, p)
    at = r["player"]["position"]
    lanterns = [l["position"] for l in places if l["type"] == 0]
    check(len(lanterns) == 1 and math.hypot(lanterns[0][0] - at[0], lanterns[0][2] - at[2]) < 0.4
          and 0.7 < lanterns[0][1] - at[1] < 1.2,
          "the lantern is not at the player's belt (player at %s): %s" % (at, places), p)
    flames = [l["position"] for l in places if l["type"] == 1]
    check(len(flames) == 1 and math.hypot(flames[0][0] - BONFIRE_AT[0], flames[0][2] - BONFIRE_AT[2]) < 0.1,
          "the bonfire's flame light is not over the bonfire %s: %s" % (BONFIRE_AT, places), p)
    # Map pieces take the point lights of types 0 to 2, so the lantern lights the floor
    # round the player, dimly and over a few metres (its row of the common point-light bank:
    # 4.5 m): the floor within 1 m of the player's feet is greener than the floor 5 to 8 m
    # from them (which the lantern does not reach; the fog's green there is above the
    # floor's, so the distance from the camera works against the difference), and it is
    # not washed out (its mean green well short of the full 255).
    by_foot = lambda lo, hi: [mean[1] for point, _, mean, _ in samples
                              if lo <= math.hypot(point[0] - at[0], point[2] - at[2]) < hi]
    near_player, beyond = by_foot(0.0, 1.0), by_foot(5.0, 8.0)
    check(len(near_player) >= 10 and len(beyond) >= 40, "the floor round the player: %d near, %d beyond the lantern" %
          (len(near_player), len(beyond)), p)
    lit, unlit = sum(near_player) / len(near_player), sum(beyond) / len(beyond)
    check(lit > unlit + 15 and lit < 235,
          "the lantern does not light the floor round the player moderately (green %.1f within 1 m, %.1f 5 to 8 m away)"
          % (lit, unlit), p)


# The wall before the first block's start (x -1.3 to 0.3, 3 m high), its face towards
# the start at z = 4.5.
START_WALL = ((-1.3, 0.3), 3.0, 4.5)


def behind_start_wall(camera, point):
    """Whether the wall before the start stands between the camera and the point."""
    at = camera["position"]
    (x0, x1), top, z = START_WALL
    if (at[2] - z) * (point[2] - z) >= 0:
        return False
    t = (z - at[2]) / (point[2] - at[2])
    x, y = at[0] + t * (point[0] - at[0]), at[1] + t * (point[1] - at[1])
    return x0 <= x <= x1 and 0.0 <= y <= top


def wall_face_samples(image, camera, face):
    """The points of one inner face of the first block's edge walls ("far": z = -10, facing
    +z; "side": x = -10, facing +x, on the right of the start's view; "near": z = 10, facing
    -z, behind the start) on a grid 0.25 m along it at heights 0.15 to 0.45 m
    whose 3 x 3 pixels all show a wall (and that the wall before the start does not hide,
    whose stone the player's lantern lights): each point's distance from the camera and
    its pixels' mean colour."""
    width, height, rows = image
    found = []
    for i in range(-36, 37):
        for y in (0.15, 0.25, 0.35, 0.45):
            point = {"far": (i * 0.25, y, -10.0), "near": (i * 0.25, y, 10.0), "side": (-10.0, y, i * 0.25)}[face]
            at = project_on_screen(camera, point, width, height)
            if not at or behind_start_wall(camera, point):
                continue
            pixels = [rows[at[1] + dy][at[0] + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)]
            if all(is_wall(px) for px in pixels):
                found.append((math.dist(point, camera["position"]), tuple(sum(px[c] for px in pixels) / 9.0
                                                                         for c in range(3))))
    return found


def case_walls_lit_by_facing_and_fogged():
    # The first block's edge walls in the frame (the characters hidden) are lit as the
    # floor is, by the block's light row, whose sun travels down from the front left of the
    # start's view: the near wall's face behind the start (towards -z, seen once the camera
    # has turned round) faces the sun, the side wall's on the right of the start's view
    # (towards +x) is turned from it, so at the distances they share the first is the
    # brighter. (The far wall's face, towards +z, is turned from the sun as the side wall's
    # is: at the same distance the two are lit alike.) Along the side wall the stone fades
    # into the fog's pale blue with distance. Their stone texture shows (the blocks and
    # their joints).
    frame = 450
    p, r, image = visit_screenshot(frame, "walls-lit.png")
    far, right = (wall_face_samples(image, r["camera"], face) for face in ("far", "side"))
    check(len(far) > 40 and len(right) > 40, "too little wall in the frame: %d far, %d side" % (len(far), len(right)), p)
    path = os.path.join(SCRATCH, "walls-turned.png")
    q, t = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frame + 5), "--hide-characters",
                            "--screenshot-at", str(frame), path], script=CAMERA_TURN, draw_before_shots=DRAW_BEFORE_SHOTS)
    check(q.returncode == 0 and os.path.exists(path), "no screenshot of the turned view", q)
    behind = wall_face_samples(read_png(path), t["camera"], "near")
    bright = lambda means: sum(sum(m) / 3 for m in means) / len(means)
    # The two faces' points nearest in distance from their cameras: the near wall's
    # farthest (7 to 12 m from the turned camera) and the side wall's nearest (from about
    # 11 m), each within 3 m of the other's range; the side wall's stone is the farther and
    # so the foggier (paler), which only works against the difference.
    lo, hi = min(d for d, _ in right) - 3, max(d for d, _ in behind) + 3
    sunlit = [m for d, m in behind if d >= lo]
    shaded = [m for d, m in right if d <= hi]
    check(len(sunlit) >= 8 and len(shaded) >= 8 and bright(sunlit) > bright(shaded) + 10,
          "the walls' faces are not lit by their facing: %d points of the face towards the sun %.1f, %d of the face "
          "turned from it %.1f (%.1f to %.1f m)" % (len(sunlit), bright(sunlit) if sunlit else 0, len(shaded),
                                                    bright(shaded) if shaded else 0, lo, hi), p)
    to_fog = lambda means: sum(math.dist(m, FOG) for m in means) / len(means)
    near = [m for d, m in right if d < min(d for d, _ in right) + 3]
    distant = [m for d, m in right if d > max(d for d, _ in right) - 3]
    check(len(near) >= 8 and len(distant) >= 8 and to_fog(distant) + 15 < to_fog(near),
          "the side wall does not fade into the fog: %.1f from the fog's colour near, %.1f far" %
          (to_fog(near), to_fog(distant)), p)
    levels = sorted(sum(m) / 3 for _, m in right)
    check(levels[-1] - levels[0] > 20, "the wall's stone is one colour: %s" % levels[::10], p)


# The camera turned round (from facing away, its right axis's x near -1) until it faces
# the first block's bonfire (that x at 0.78 or more), however long the turn took: where
# the lit bonfire's notice holds the player's input for a while, the turn starts later.
CAMERA_TURN_TO_BONFIRE = "250 axis pad.rx -1\n251 when camera.world_rows.0 >= 0.78 within 600\n252 axis pad.rx 0\n"


def turned_view(frame, name, program=None, script=CAMERA_TURN, clock=()):
    """The frame of a visit (the characters hidden) after the camera has turned round
    towards the first block's bonfire: the run, its report and the picture. `clock` may pin
    the run's clock (FIXED_STEP)."""
    path = os.path.join(SCRATCH, name)
    p, r = run_with_report(list(clock) + ["--headless", "--map", "m10_00_00_00", "--frames", str(frame + 5), "--hide-characters",
                            "--screenshot-at", str(frame), path], script=script, program=program,
                           draw_before_shots=DRAW_BEFORE_SHOTS)
    check(p.returncode == 0 and os.path.exists(path), "no screenshot of the turned view", p)
    return p, r, read_png(path)


def case_lit_bonfire_lights_the_ground():
    # The lit bonfire's flame (its condition's state 90000) makes a warm point light at the
    # flame (the effect's light, type 1), which the floor's map piece takes: seen from the
    # turned camera, the floor within 1.5 m of the bonfire is brighter (greener) than the
    # same floor in the same frame of the variant whose bonfire stays unlit (its object
    # under another entity id than its bonfire event's: no flame, no flame light), but not
    # washed out, and the light falls off: the floor 3.5 to 5 m from it gains much less.
    frame = 450
    # Fixed step: the two runs' pictures of the same frame are compared, which only the fixed
    # step makes the same moment of the visit.
    p, r, lit = turned_view(frame, "bonfire-lit.png", script=CAMERA_TURN_TO_BONFIRE, clock=[FIXED_STEP])
    states = [c["effect_states"] for c in r["bonfires"]["conditions"] if c["entity"] == 1001960]
    check(states and states[0][-1][1] == 90000 and states[0][-1][0] < frame, "the bonfire is not lit: %s" % states, p)
    flames = [l["position"] for l in r["graphics"]["point_light_places"] if l["type"] == 1]
    check(len(flames) == 1 and math.hypot(flames[0][0] - BONFIRE_AT[0], flames[0][2] - BONFIRE_AT[2]) < 0.1,
          "the flame's light is not at the bonfire: %s" % r["graphics"]["point_light_places"], p)
    q, u, unlit = turned_view(frame, "bonfire-unlit.png", program_with_variant("unlit-bonfire"),
                              script=CAMERA_TURN_TO_BONFIRE, clock=[FIXED_STEP])
    check(all(state == -1 for c in u["bonfires"]["conditions"] for _, state in c["effect_states"]),
          "the variant's bonfire burns: %s" % u["bonfires"], q)
    check([l["type"] for l in u["graphics"]["point_light_places"] if l["type"] == 1] == [],
          "a flame light without a flame: %s" % u["graphics"]["point_light_places"], q)
    # The two views are alike (the turn stops in the frame it passes the mark; the player
    # may stand a little higher or lower): each picture's floor is found by its own camera.
    check(math.dist(u["camera"]["position"], r["camera"]["position"]) < 0.5, "the two views differ: %s, %s" %
          (r["camera"], u["camera"]), q)

    def green(image, camera, lo, hi):
        found = [mean[1] for point, _, mean, _ in floor_samples(image, camera)
                 if lo <= math.hypot(point[0] - BONFIRE_AT[0], point[2] - BONFIRE_AT[2]) < hi]
        return found and sum(found) / len(found), len(found)

    (near_lit, n1), (near_unlit, n2) = green(lit, r["camera"], 0.5, 1.5), green(unlit, u["camera"], 0.5, 1.5)
    (rim_lit, n3), (rim_unlit, n4) = green(lit, r["camera"], 3.5, 5.0), green(unlit, u["camera"], 3.5, 5.0)
    check(min(n1, n2) >= 20 and min(n3, n4) >= 40, "too little floor by the bonfire: %s" % [n1, n2, n3, n4], p)
    check(near_lit > near_unlit + 20 and near_lit < 235 and near_lit - near_unlit > rim_lit - rim_unlit + 10,
          "the lit bonfire does not light the ground round it: green within 1.5 m %.1f lit, %.1f unlit; "
          "3.5 to 5 m away %.1f lit, %.1f unlit" % (near_lit, near_unlit, rim_lit, rim_unlit), p)


def is_wood(pixel):
    """Whether a pixel shows the objects' wood-brown, lit and a little fogged: red well
    above green, green above blue (not the floor's green, the walls' blue-grey or the grey
    clear)."""
    r, g, b = pixel[:3]
    return r >= 70 and r > g + 30 and g > b


def case_box_drawn_where_it_stands():
    # The breakable box (part "o1000_0000") is drawn as its collision's two 0.5 m boxes
    # (their centres 0.5 m up, 0.6 m apart along x, in the object's frame) at the place the
    # report gives the object: of the points of a 0.1 m grid inside the boxes' faces towards
    # the camera (+z) and their tops, those that the wall before the start and the HUD do
    # not hide project (by the report's camera) onto the objects' wood-brown, and the floor just before the
    # boxes is floor.
    frame = 450
    p, r, image = visit_screenshot(frame, "box.png")
    boxes = [o for o in r["objects"] if o["name"] == "o1000_0000"]
    check(len(boxes) == 1, "the box's object: %s" % [o["name"] for o in r["objects"]], p)
    at = boxes[0]["position"]
    width, height, rows = image
    camera = r["camera"]
    seen, wood = 0, 0
    for dx in (0.0, 0.6):
        cx, cy, cz = at[0] + dx, at[1] + 0.5, at[2]
        steps = (-0.1, 0.0, 0.1)  # 0.15 m from the edges, which the depth of field softens
        points = [(cx + u, cy + v, cz + 0.25) for u in steps for v in steps]
        points += [(cx + u, cy + 0.25, cz + v) for u in steps for v in steps]
        for point in points:
            pixel = project_on_screen(camera, point, width, height)
            # The HUD's shortcut boxes (dark squares in a row at 480 to 536) lie over the
            # lower left of the frame.
            if not pixel or behind_start_wall(camera, point) or 476 <= pixel[1] <= 540:
                continue
            seen += 1
            wood += 1 if is_wood(rows[pixel[1]][pixel[0]]) else 0
        before = project_on_screen(camera, (cx, 0.0, cz + 0.6), width, height)
        if before and not behind_start_wall(camera, (cx, 0.0, cz + 0.6)):
            check(is_ground(rows[before[1]][before[0]]), "no floor before the box at %s: %s" %
                  ((cx, cy, cz), rows[before[1]][before[0]]), p)
    check(seen >= 12 and wood * 10 >= seen * 9,
          "the box at %s: %d of the %d points of its faces seen show its wood" % (at, wood, seen), p)


def case_walk_ahead_stays_on_the_floor():
    # 30 s of walking straight ahead from the start of each sample block: the floor's edge
    # walls stop the player, who ends standing on the floor (height 0) inside its square.
    walk = "300 axis pad.ly 1\n1200 axis pad.ly 0\n"
    for name in ("m10_00_00_00", "m18_01_00_00", "m12_01_00_00"):
        p, r = run_with_report(["--headless", "--map", name, "--frames", "1260"], script=walk)
        check(p.returncode == 0 and r["map"]["in_world"], "the visit of %s: %s" % (name, r.get("map")), p)
        player = r["player"]
        at = player["position"]
        check(abs(at[1]) < 1.0 and player["landed"] and player["hp"] > 0,
              "%s: the player is not on the floor after the walk: %s" % (name, player), p)
        check(max(abs(at[0]), abs(at[2])) > 8.5 and max(abs(at[0]), abs(at[2])) < 10.0,
              "%s: the walk did not end at an edge wall: %s" % (name, at), p)


def bloom_exposure_gamma(visit):
    # The visit's picture goes through the post chain. In the bright-quad variant a small
    # white square stands in the sky: what the scene holds above its normal range blooms,
    # so the pixels just beside the square are brighter than the clear grey they show
    # without the chain (and far from the square the grey stays as it is).
    p, r, image = visit
    post = r["graphics"]["post"]
    check(post["image_filter"], "the renderer has no image filter: %s" % post, p)
    width, height, rows = image
    white = [(x, y) for y in range(height // 2) for x in range(width) if rows[y][x] == (255, 255, 255)]
    check(len(white) > 200, "the white square is not in the upper half (%d white pixels)" % len(white), p)
    x0, x1 = min(x for x, _ in white), max(x for x, _ in white)
    y0, y1 = min(y for _, y in white), max(y for _, y in white)
    cy, cx = (y0 + y1) // 2, (x0 + x1) // 2
    beside = [rows[cy][x0 - 6], rows[cy][x1 + 6], rows[y0 - 6][cx], rows[y1 + 6][cx]]
    check(all(min(pixel) >= SCENE_CLEAR[0] + 6 for pixel in beside),
          "no bloom beside the square %s: %s (clear grey %s)" % ((x0, y0, x1, y1), beside, SCENE_CLEAR), p)
    # Far from the square on the right (the wall beside the start stands on the left).
    far = rows[max(0, y0 - 100)][min(width - 1, x1 + 300)]
    check(near(far, SCENE_CLEAR), "the grey far from the square changed: %s" % (far,), p)
    # The exposure: the adapted luminance read back starts at the white the luminance
    # targets are cleared to and moves, a little less each time, towards the scene's
    # (the clear grey's 0.19 and the floor's 0.64 between them).
    adapted = [v for v in post["adapted_luminance"] if v != 1.0]
    check(post["luminance_reads"] > 100 and len(adapted) >= 6, "too few exposure reads: %s" % post, p)
    steps = [a - b for a, b in zip(adapted, adapted[1:])]
    check(all(s >= -1e-6 for s in steps) and steps[0] > steps[-1] and 0.19 < adapted[-1] < 0.64,
          "the adapted luminance does not settle towards the scene's: %s" % adapted, p)
    check(abs(post["luminance_scale"] - 1.3) < 1e-6, "luminance scale: %s" % post, p)
    # The depth of field and the camera blur run before the chain's combine, every frame
    # the combine does.
    runs = post["pass_runs"]
    check(runs["combine"] > 100 and all(runs[k] == runs["combine"] for k in
                                        ("dof_rate", "dof_composite", "camera_blur_power", "camera_blur")),
          "the depth of field and camera blur do not run with the chain: %s" % runs, p)
    # Display gamma: source 2.2 over display 1.0 gives the device ramp's entries 0, 3072,
    # 14336 and 65280 at 0, 64, 128 and 255; the default gammas (all 2.2) the identity.
    path = os.path.join(SCRATCH, "gamma.properties")
    with open(path, "w") as f:
        f.write("Gloamward.SourceGamma=2.2\nGloamward.DisplayGamma=1.0\n")
    p, r = run_with_report(["--headless", "--frames", "60", "--TLsysprop", path])
    check(r["graphics"]["post"]["gamma_ramp"] == [0, 3072, 14336, 65280], "gamma ramp: %s" % r["graphics"], p)
    check(post["gamma_ramp"] == [0, 16384, 32768, 65280] and post["gamma_ramps_set"] == 1,
          "the default ramp, set once: %s" % post)


def lens_flare_open_and_occluded(visit):
    # The sample area's lens-flare rows put the light source up in the sky ahead of the
    # start view; its bank's first element (axis position 1) is drawn at the screen's
    # centre, a soft spot 64 x 64, over the clear grey. Both runs hold the bright quad; in the
    # flare-occluded variant the source lies behind it, the occlusion query counts no
    # pixel and no element shows.
    frame = BRIGHT_QUAD_FRAME
    p, r, image = visit
    flare = r["graphics"]["lens_flare"]
    check(flare["enabled"] and flare["on_screen"] and flare["slot"] == 0, "the flare is not on: %s" % flare, p)
    check(flare["queries"] > 100 and flare["elements_drawn"] >= 4 * 100 and flare["visibility"] > 0.9,
          "the open source is not measured visible: %s" % flare, p)
    width, height, rows = image
    cx, cy = width // 2, height // 2
    half = 32 * width // 1280
    inside = [rows[cy + dy][cx + dx] for dx in (-half // 3, 0, half // 3) for dy in (-half // 3, 0, half // 3)]
    outside = [rows[cy][cx - half - 4], rows[cy][cx + half + 4], rows[cy - half - 4][cx]]
    check(all(min(pixel) > SCENE_CLEAR[0] + 100 for pixel in inside),
          "the first element is not at the centre: %s" % inside, p)
    check(all(near(pixel, SCENE_CLEAR) for pixel in outside), "the element spills past 64 x 64: %s" % outside, p)
    # The second element (axis position 0.5) halfway between the source and the centre.
    sx = (flare["x"] * 640 + 640) * width / 1280
    sy = (360 - flare["y"] * 360) * height / 720
    mx, my = int((sx + cx) / 2), int((sy + cy) / 2)
    check(min(rows[my][mx]) > SCENE_CLEAR[0] + 60, "no element halfway to the source: %s" % (rows[my][mx],), p)
    p, r, hidden = visit_screenshot(frame, "flare-occluded.png", program_with_variant("flare-occluded"),
                                    clock=[FIXED_STEP])
    flare = r["graphics"]["lens_flare"]
    check(flare["enabled"] and flare["on_screen"] and flare["queries"] > 100 and flare["visibility"] == 0,
          "the source behind the quad is not measured hidden: %s" % flare, p)
    _, _, rows = hidden
    sx = int((flare["x"] * 640 + 640) * width / 1280)
    sy = int((360 - flare["y"] * 360) * height / 720)
    check(rows[sy][sx] == (255, 255, 255), "the source is not behind the quad: %s" % (rows[sy][sx],), p)
    # The lowest of these rows meets the far edge wall's blurred top, no brighter than the
    # wall: a shown element lifts every channel there above the grey by over 100.
    centre = [rows[cy + dy][cx + dx] for dx in (-half + 3, 0, half - 4) for dy in (-half + 3, 0)]
    check(all(near(pixel, SCENE_CLEAR) for pixel in centre), "an element shows while hidden: %s" % centre, p)
    low = [rows[cy + half - 4][cx + dx] for dx in (-half + 3, 0, half - 4)]
    check(all(min(pixel) < SCENE_CLEAR[0] + 60 and max(pixel) <= FOG[2] for pixel in low),
          "an element shows while hidden: %s" % low, p)
    check(rows[my][mx] != image[2][my][mx], "the open and hidden frames agree halfway: %s" % (rows[my][mx],), p)


def mixed_below_horizon(rows, x, top, bottom):
    """The pixels of column x between rows top and bottom that are neither the clear grey
    nor the ground's colour nor the walls' (the edges between the sky, the far edge walls
    and the floor)."""
    return [y for y in range(top, bottom)
            if not near(rows[y][x], SCENE_CLEAR) and not is_ground(rows[y][x]) and not is_wall(rows[y][x])]


def depth_of_field_blurs_the_distance(visit):
    # The sample area's depth-of-field row blurs what lies beyond 10 m, fully from 60 m:
    # the far edge wall against the grey (the cleared depth reads as the far plane) and
    # against the floor is spread over many rows, while without the row's far blur (the
    # no-dof variant) its edges stay lines of a few mixed pixels. What lies close, the
    # floor at the bottom of the frame, is the same in both.
    frame = SAMPLE_WORLD_FRAME
    p, r, blurred = visit
    check(r["graphics"]["post"]["pass_runs"]["dof_composite"] > 100, "the depth of field did not run: %s" % r, p)
    p, r, sharp = visit_screenshot(frame, "dof-off.png", program_with_variant("no-dof"))
    width, height, rows = blurred
    _, _, plain = sharp
    # (Right of the wall beside the start, which stands near and sharp on the left, and
    # clear of the characters ahead.)
    columns = [width * k // 16 for k in (11, 12, 13, 14)]
    spread = [len(mixed_below_horizon(rows, x, height // 2, height * 3 // 4)) for x in columns]
    edge = [len(mixed_below_horizon(plain, x, height // 2, height * 3 // 4)) for x in columns]
    # Without the far blur each column crosses two sharp edges of a few mixed pixels each:
    # the sky to the far edge wall's top and the wall's foot to the floor.
    check(all(n <= 8 for n in edge), "the far edge is not sharp without the far blur: %s" % edge, p)
    # With the far blur the edges' mixed pixels spread (the wall's lit stone mixed with the
    # grey above it still reads as the wall's stone, so a row or so of each edge's blur
    # counts with the wall): a few more in every column, some 16 more in the four.
    check(all(n >= m + 3 for n, m in zip(spread, edge)) and sum(spread) >= sum(edge) + 14,
          "the far edge is not blurred: %s (sharp: %s)" % (spread, edge), p)
    # (The composite passes the near floor's texture through with rounding of a level or
    # two; a blur would mix its slabs and joints by tens. The camera of one run may stand a
    # fraction of a millimetre higher than the other's, which moves a joint's edge, dark
    # between two lantern-lit slabs, by a fraction of a pixel: up to a dozen levels on the
    # joint's row or two.)
    differences = [(y, max(abs(a - b) for a, b in zip(rows[y][width // 2], plain[y][width // 2])))
                   for y in range(height * 7 // 8, height)]
    near_rows = [(y, d) for y, d in differences if d > 6]
    check(len(near_rows) <= 2 and all(d <= 16 for _, d in near_rows),
          "the near floor changed with the far blur: rows %s" % near_rows[:8], p)


def case_sample_world_drawn_and_blurred_in_the_distance():
    # One visit of the sample area, its picture and report shared by what was checked on
    # two visits of it alike: the world's scene on the screen (sample_world_drawn, against
    # the no-map-pieces variant) and the depth of field's far blur
    # (depth_of_field_blurs_the_distance, against the no-dof variant). Each part's failures
    # are named by the part and both parts run.
    # Fixed step: the picture is of a frame of the fixed step's visit, where the world and its
    # far blur stand (the world shows at about frame 260), and the parts compare it with the
    # variants' pictures of the same frame.
    visit = visit_screenshot(SAMPLE_WORLD_FRAME, "sample-world.png", clock=[FIXED_STEP])
    failures = []
    for name, part in (("sample_world_drawn", sample_world_drawn),
                       ("depth_of_field_blurs_the_distance", depth_of_field_blurs_the_distance)):
        try:
            part(visit)
        except Failure as e:
            failures.append("%s: %s" % (name, e))
    check(not failures, "\n".join(failures))


def case_frame_report_gives_the_gl_passes():
    # A frame report of a world frame drawn with OpenGL gives that frame's passes in order:
    # the scene and the post chain in their targets of the chain's sizes (1024 x 720 and
    # its halves, quarters and eighths, the 16 x 16 luminance), the back buffer
    # (1280 x 720) last, each with its GL time and fragment count. Drawn in memory only,
    # the report says there was no GL frame.
    figures = os.path.join(SCRATCH, "gl-frame.json")
    p = run(["--headless", "--map", "m10_00_00_00", "--frames", "470", "--frame-report-at", "460", figures],
            renderer="gl")
    check(p.returncode == 0 and os.path.exists(figures), "the GL run: exit code %d" % p.returncode, p)
    with open(figures) as f:
        gl = json.load(f)["gl"]
    check(gl is not None and gl["present"] > 400 and gl["passes"], "no GL frame measured: %s" % gl, p)
    passes = gl["passes"]
    sizes = {(q["width"], q["height"]) for q in passes}
    check({(1024, 720), (512, 360), (256, 180), (128, 90), (16, 16)} <= sizes, "the chain's targets: %s" % sizes, p)
    last = passes[-1]
    check((last["width"], last["height"]) == (1280, 720) and last["draws"] >= 1,
          "the back buffer is not the frame's last pass: %s" % last, p)
    check(all(q["ms"] >= 0 for q in passes) and sum(q["ms"] for q in passes) > 0 and
          abs(sum(q["ms"] for q in passes) - gl["ms"]) < 0.01 * gl["ms"] + 0.01,
          "the passes' times: %s" % [q["ms"] for q in passes], p)
    if gl["fragments"] is not None:
        # A full-screen pass shades at least its target's pixels.
        full = [q for q in passes if (q["width"], q["height"]) == (1024, 720) and q["draws"] == 1]
        check(full and max(q["fragments"] for q in full) >= 1024 * 720 and
              gl["fragments"] == sum(q["fragments"] for q in passes), "the fragment counts: %s" % passes, p)
    p = run(["--headless", "--frames", "60", "--frame-report-at", "50", figures])
    with open(figures) as f:
        check(json.load(f)["gl"] is None, "a memory-only run measured GL passes", p)


def camera_blur_smears_a_turn(visit):
    # The camera blur takes each pixel back along last frame's view: while the right stick
    # turns the camera fast, the bright quad's white square is smeared along the turn (its
    # edges become a trail of lighter greys, and less of it stays pure white), while the
    # same frame without the turn shows it whole. The trail is smooth: along the rows of
    # the floor no two neighbouring pixels differ by a harder step than the still floor's
    # own slabs and joints make (the eight samples of a long trail used to repeat the
    # horizon there as bands).
    frame = BRIGHT_QUAD_FRAME
    program = program_with_variant("bright-quad")
    turning = "%d axis pad.rx 1\n%d axis pad.rx 0\n" % (frame - 5, frame + 10)

    def counts(image):
        width, height, rows = image
        white = sum(1 for y in range(height // 2) for x in range(width) if rows[y][x] == (255, 255, 255))
        light = sum(1 for y in range(height // 2) for x in range(width)
                    if min(rows[y][x]) >= 90 and max(rows[y][x]) - min(rows[y][x]) <= 10)
        return white, light

    def hardest_step(image):
        width, height, rows = image
        # The floor's lowest sixth, right of the wall beside the start (its foot reaches
        # down there on the left) and left of the HUD's soul count.
        return max(abs(rows[y][x][1] - rows[y][x + 1][1]) for y in range(height * 5 // 6, height, 4)
                   for x in range(width // 2, width * 3 // 4))

    p, r, still = visit
    check(r["graphics"]["post"]["pass_runs"]["camera_blur"] > 100, "the camera blur did not run: %s" % r, p)
    still_white, _ = counts(still)
    check(still_white > 200, "the still frame has no white square (%d white pixels)" % still_white, p)
    path = os.path.join(SCRATCH, "blur-turn.png")
    p, r = run_with_report([FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", str(frame + 5),
                            "--hide-characters", "--screenshot-at", str(frame), path], script=turning, program=program)
    check(p.returncode == 0 and os.path.exists(path), "no screenshot of the turn", p)
    turn = read_png(path)
    white, light = counts(turn)
    check(white < 0.9 * still_white and light > 1000,
          "the turn does not smear the square: %d white (%d still), %d light grey" % (white, still_white, light), p)
    # The floor's own slabs and joints have steps of their own (the still frame's hardest);
    # a band edge of the trail is a harder one.
    step, still_step = hardest_step(turn), hardest_step(still)
    check(step <= still_step + 5, "the turn's blur has a hard band edge on the floor: a step of %d (%d still)"
          % (step, still_step), p)


# The frame the bright-quad visit's picture is taken in.
BRIGHT_QUAD_FRAME = 450


def case_bright_quad_visit_blooms_flares_and_blurs():
    # One visit of the bright-quad variant, its picture and report shared by what was
    # checked on three visits of it alike: the post chain's bloom, exposure and gamma, the
    # lens flare seen (and hidden in the flare-occluded variant), and the still frame that
    # the camera blur's turn is measured against. Each part's failures are named by the
    # part and all parts run.
    # Fixed step: the shared picture and the variants' and the turn's pictures are of the same
    # frame of the visit and compared, the same moment on the fixed step only.
    # Every frame drawn: the exposure's course is read back from the frames the post chain
    # draws, from the world's first frame on.
    visit = visit_screenshot(BRIGHT_QUAD_FRAME, "bright-quad.png", program_with_variant("bright-quad"),
                             clock=[FIXED_STEP], draw_before_shots=0)
    failures = []
    for name, part in (("post_chain_bloom_exposure_gamma", bloom_exposure_gamma),
                       ("lens_flare_occlusion", lens_flare_open_and_occluded),
                       ("camera_blur_smears_a_turn", camera_blur_smears_a_turn)):
        try:
            part(visit)
        except Failure as e:
            failures.append("%s: %s" % (name, e))
    check(not failures, "\n".join(failures))


def case_floor_change_cross_fades_the_rows():
    # In the second-floor variant the start block's floor goes on, 20 m along the start's
    # facing, over a second part whose depth-of-field id names the area's row 1. Walking
    # onto it, the renderer's depth-of-field blend turns to the new row and fades over the
    # bank time (0.5 s: 15 frames) with a rate rising by the same step every frame, then
    # settles on it.
    # The walk is 500 frames of W on the fixed step, and the rate's step is a frame's: on the
    # wall clock the walk's length follows the frames' times, and a longer walk crosses the
    # second part back onto row 0's floor (the fade then runs twice).
    walk = 500
    script = "%d down W\n%d up W\n" % (WALK_FROM, WALK_FROM + walk)
    p, r = run_with_report([FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", str(WALK_FROM + walk + 30)],
                           script=script, program=program_with_variant("second-floor"))
    check(p.returncode == 0 and r["player"] is not None, "the walk did not run", p)
    fade = r["graphics"]["post"]["dof_fade"]
    slot = r["graphics"]["lens_flare"]["slot"]
    first, second = slot << 8, (slot << 8) | 1
    towards = [s for s in fade if s["current"] == first and s["next"] == second]
    check(len(towards) >= 10, "no fade from row 0 to row 1 (%s): %s (player at %s)"
          % ((first, second), fade[:40], r["player"]["position"]), p)
    rates = [s["rate"] for s in towards]
    frames = [s["frame"] for s in towards]
    steps = [b - a for a, b in zip(rates, rates[1:])]
    check(frames == list(range(frames[0], frames[0] + len(frames))), "the fade skipped frames: %s" % frames, p)
    check(all(abs(d - 1.0 / 15.0) < 1e-3 for d in steps), "the rate does not rise linearly: %s" % rates, p)
    settled = [s for s in fade if s["frame"] > frames[-1]]
    check(settled and settled[0]["current"] == second and settled[0]["next"] == second and settled[0]["rate"] == 0,
          "the fade does not settle on row 1: %s" % settled[:3], p)


def case_floor_change_cross_fades_the_fog():
    # In the second-fog variant the second floor part names the area's fog row 1 (blue)
    # where the start floor names row 0 (red). The player's model takes its floor part's
    # fog id: walking onto the second part its fog turns from row 0 to row 1 over the bank
    # time (0.5 s: 15 blend steps), the factor rising by the same step each time and the
    # fog colour moving linearly from red to blue, then it settles on row 1.
    # The walk is 500 frames of W on the fixed step: on the wall clock its length follows the
    # frames' times, and a longer walk crosses the second part back onto row 0's floor.
    walk = 500
    script = "%d down W\n%d up W\n" % (WALK_FROM, WALK_FROM + walk)
    p, r = run_with_report([FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", str(WALK_FROM + walk + 30)],
                           script=script, program=program_with_variant("second-fog"))
    check(p.returncode == 0 and r["player"] is not None, "the walk did not run", p)
    fog = r["graphics"]["post"]["player_fog"]
    red, blue = (1.0, 0.0, 0.0), (0.0, 0.0, 1.0)
    first = [s for s in fog if s["from"] == s["to"]]
    check(first and first[0]["from"] == 0 and all(abs(a - b) < 1e-4 for a, b in zip(first[0]["colour"], red)),
          "the start floor's fog is not row 0's red: %s" % fog[:3], p)
    towards = [s for s in fog if s["from"] == 0 and s["to"] == 1]
    check(len(towards) == 14, "no fade from fog row 0 to row 1: %s (player at %s)" % (fog[:20], r["player"]["position"]), p)
    factors = [s["factor"] for s in towards]
    check(all(abs(f - (k + 1) / 15.0) < 1e-4 for k, f in enumerate(factors)), "the factor does not rise linearly: %s"
          % factors, p)
    for s in towards:
        mixed = [a + (b - a) * s["factor"] for a, b in zip(red, blue)]
        check(all(abs(c - m) < 1e-4 for c, m in zip(s["colour"], mixed)), "the fog colour is not the blend: %s" % s, p)
    span = towards[-1]["frame"] - towards[0]["frame"]
    check(10 <= span <= 20, "the fade did not take the bank time: frames %s" % [s["frame"] for s in towards], p)
    settled = [s for s in fog if s["frame"] >= towards[-1]["frame"] and s["from"] == s["to"]]
    check(settled and settled[0]["from"] == 1 and settled[0]["factor"] == 0 and
          all(abs(a - b) < 1e-4 for a, b in zip(settled[0]["colour"], blue)), "the fog does not settle on row 1: %s"
          % fog[-3:], p)
    check(r["graphics"]["post"]["player_fog_dropped"] == 0, "fog samples dropped", p)


def case_shader_refresh_each_frame():
    # The shader manager's constant blocks and contexts are refreshed once in every graphics
    # step from its creation on: sixty frames more give sixty refreshes more.
    counts = []
    for frames in (100, 160):
        p, r = run_with_report(["--headless", "--frames", str(frames)])
        check(p.returncode == 0 and r["graphics"] is not None, "the run of %d frames" % frames, p)
        counts.append((r["graphics"]["frames_submitted"], r["graphics"]["shader_refreshes"]))
    (frames0, refreshes0), (frames1, refreshes1) = counts
    check(refreshes0 > 0 and refreshes0 <= frames0, "refreshes in %d frames: %d" % (frames0, refreshes0), p)
    check(frames1 - frames0 == 60 and refreshes1 - refreshes0 == 60, "frames and refreshes: %s" % counts, p)


def case_effect_shaders_made():
    # The shader step makes the effect layer's four constant sets (shader-constant slots
    # 19-22) and the effects' shader context (context 6), which holds its six blocks: the
    # tone-map pair, the four effect sets and the effects' scattering block.
    p, r = run_with_report(["--headless", "--frames", "60"])
    g = r["graphics"] if r else None
    check(p.returncode == 0 and g is not None, "the run", p)
    check(g["effect_shader_context"] is True, "no effect shader context: %s" % g, p)
    check(g["effect_constant_sets"] == 4, "effect constant sets: %s" % g, p)
    check(g["effect_context_blocks"] == 6, "blocks the effect context holds: %s" % g, p)


def xwd_pixels(path, points):
    """The (r, g, b) of the points of an XWD screen file (32 bits a pixel); None while the
    file is not complete."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if len(data) < 100:
        return None
    header = struct.unpack(">25I", data[:100])
    size, height, msb_first, bpp, line, colours = header[0], header[5], header[7], header[11], header[12], header[19]
    start = size + colours * 12
    if bpp != 32 or len(data) < start + line * height:
        return None
    out = []
    for x, y in points:
        at = start + y * line + x * 4
        value = struct.unpack(">I" if msb_first else "<I", data[at:at + 4])[0]
        out.append(((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF))
    return out


def window_visit_shows_ground(program, frames):
    """Runs a visit of the sample area in a window on an X server of its own (its screen
    kept in a file, the root white) for `frames` frames and answers whether the client area
    ever showed the ground's colour low in the frame with the scene's clear grey high in it,
    and the run's log."""
    folder = os.path.join(SCRATCH, "x-%d" % len(os.listdir(SCRATCH)))
    os.makedirs(folder)
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "data"), XDG_DOCUMENTS_DIR=os.path.join(folder, "docs"),
               SDL_VIDEODRIVER="x11")
    server, env["DISPLAY"] = start_xvfb(folder)
    try:
        # The 1280 x 720 window is centred on the screen, its client area from (160, 150):
        # points near its bottom and its top edge, in the middle.
        points = [(400, 850), (800, 850), (1200, 850), (400, 170), (800, 170), (1200, 170)]
        # The characters are hidden: one of them stands over the lower right point.
        game = subprocess.Popen([program, "--skip-logos", "--answer-dialogs", "--verbose", "--probe", "all", "--hide-characters",
                                 "--map", "m10_00_00_00", "--frames", str(frames)], env=env, cwd=folder,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        seen = False
        deadline = time.time() + 120
        while game.poll() is None and time.time() < deadline:
            pixels = xwd_pixels(os.path.join(folder, "Xvfb_screen0"), points)
            if pixels and all(is_ground(p) for p in pixels[:3]) and all(near(p, SCENE_CLEAR, 4) for p in pixels[3:]):
                seen = True
            time.sleep(0.1)
        if game.poll() is None:
            game.kill()
        log = game.communicate()[0]
        return seen, log
    finally:
        server.terminate()
        server.wait()


def window_visit_with_a_window(program, frames):
    """window_visit_shows_ground, made again (up to four times in all, a little later each
    time) when the run got no window: a windowed run started at the same moment as another
    one sometimes ends before its first frame."""
    for attempt in range(4):
        seen, log = window_visit_shows_ground(program, frames)
        if "gloamward: 0 frames run" not in log:
            break
        print("a windowed run got no window (attempt %d)" % (attempt + 1))
        time.sleep(2 + 3 * attempt)
    return seen, log


def case_sample_world_in_a_window():
    # In a window under Mesa the visit's frames show the floor in the map piece's colour
    # below the horizon and the scene's clear grey above it; without the map pieces' models
    # the ground never shows.
    seen, log = window_visit_with_a_window(PROGRAM, 500)
    check("Direct3D 9: drawing with OpenGL 3.3 on the window" in log, "not drawn on the window:\n" + log)
    check(seen, "the window never showed the ground below the clear grey:\n" + log)
    seen, log = window_visit_with_a_window(program_with_variant("no-map-pieces"), 500)
    check(not seen, "the ground showed without map pieces:\n" + log)


def program_with_variant(variant):
    """A hard link of the program with the archives of a test variant of the sample area
    (written at build time into the folder sample-<variant> beside the program)."""
    copy, folder = program_in_scratch(False)
    source = os.path.join(os.path.dirname(PROGRAM), "sample-" + variant)
    for name in os.listdir(source):
        shutil.copy2(os.path.join(source, name), folder)
    return copy


def case_start_without_floor():
    # The layouts without their floor collision parts: the player falls from the start
    # point, dies far below the world (-1500) and the visit goes on to the frame limit
    # (the visit starts after the title has created the save file); the sample's death
    # handler sends it back to the block's start, from where it falls again. The fall takes
    # 1800 drawn frames: longer than the other runs under the sanitizers.
    frames = 1800
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)],
                           program=program_with_variant("no-floor-parts"), timeout=1200)
    check(p.returncode == 0 and r["frames"] == frames and r["exit_reason"] == "frame limit", "the run: %s" % r, p)
    check(r["map"]["in_world"], "the visit ended: %s" % r["map"], p)
    player = r["player"]
    check(player is not None and player["track"]["first_landed_frame"] == -1, "the player landed: %s" % player, p)
    died = [f for v, f in r["player_actions"]["hp_changes"] if v == 0]
    check(died and r["game_data"]["player"]["death_count"] >= 1,
          "not killed by the fall: %s %s" % (r["player_actions"]["hp_changes"], player), p)
    check(r["world"]["part_under_player"] == "", "a part under the player: %s" % r["world"], p)
    # The block's event waiting for the player on its floor (map hit 1000300) waits on.
    floor = event_completion(r["event_files"], 11000140)
    check(floor is not None and floor["flag_frame"] == -1, "the floor event without a floor: %s" % floor, p)


# Where the "No Gravity" switch stands on a character's "Havok" page (after its three
# switch actions and the two items before it).
NO_GRAVITY_ENTRY = 5


def case_no_gravity_switch_holds_the_falling_player_up():
    # Over the layouts without their floor collision the player falls from the start point
    # (start_without_floor). The player's "No Gravity" switch on its debug page's "Havok"
    # node, turned on through the debug menu over the game, suspends its gravity by its own
    # update's rule: its no-gravity bytes reach its physics character, which holds the
    # height it had from then on. A suspended body counts as on ground, so the fall it had
    # taken by then lands on it (the menu opens seconds into the fall: fall damage kills
    # it there). Two launches of the same walk, one 30 frames longer, end at the same
    # height; falling on, the longer one would have dropped tens of metres. Both end before
    # the sample's death handler, once the body has lain dead for its death animation, takes
    # the player back to the block's start.
    program = program_with_variant("no-floor-parts")
    # Fixed step: the debug menu's presses come at frames the first launch learns, and two
    # launches' heights are compared; only the fixed step makes their frames the same moments.
    p, r = run_with_report([FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", str(MENU_OPEN_AT - 10)],
                           program=program)
    check(p.returncode == 0 and r["player"] is not None, "exit code %d, player %s" % (p.returncode, r.get("player")), p)
    check(r["player"]["no_gravity"] == [0, 0], "no-gravity bytes before the switch: %s" % r["player"], p)
    menu = r["debug_menu"]
    path = menu["player_page_path"]
    havok = node_path(menu, "Havok", path)
    walk = DebugMenuWalk(menu["entries"].index("CHR DBG"))
    walk.visit(path)  # the player's page builds its nodes' items when it is entered
    at_havok = walk.visit(havok, NO_GRAVITY_ENTRY, ["right"])
    heights = []
    for extra in (15, 45):
        p, r = run_with_report([FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames",
                                str(walk.frame + extra)], script=walk.script()[0], program=program)
        check(p.returncode == 0, "exit code %d" % p.returncode, p)
        page = page_visit(r, at_havok, p)
        switch = page["entries"][page["cursor"]] if page["cursor"] >= 0 else ""
        check(page["page"].endswith(" / Havok") and switch.startswith("No Gravity") and switch.endswith(": 1"),
              "the switch on the Havok page: %r (%s)" % (switch, page["page"]), p)
        player = r["player"]
        check(player["no_gravity"] == [1, 1] and player["landed"],
              "the player with its gravity suspended: %s" % player, p)
        heights.append(player["position"][1])
    check(abs(heights[0] - heights[1]) < 0.01 and heights[0] > -1500.0,
          "the player did not hold its height over 30 frames: %s" % heights)


def case_start_map_option():
    # A name that is not a map name stops the program before it starts.
    for value in ("m10", "m10_00_00_0x", "x10_00_00_00", "m10_00_00_00_00"):
        p = run(["--headless", "--map", value, "--frames", "5"])
        check(p.returncode == 2 and ("--map needs a map name such as m10_00_00_00, not \"%s\"" % value) in p.stderr,
              "--map %s" % value, p)
    # Without the option the title road is unchanged: no map is chosen.
    p, r = run_with_report(["--headless", "--frames", "200"])
    check(p.returncode == 0 and (r["map"] is None or not r["map"]["in_world"]), "a map without --map: %s" % r.get("map"), p)
    # A map name the archives do not hold ends the run before its first frame.
    p, r = run_with_report(["--headless", "--map", "m99_00_00_00", "--frames", "300"])
    check(p.returncode == 2 and "gloamward: --map m99_00_00_00: the game archives hold no such map" in p.stderr and
          r["frames"] == 0, "--map m99_00_00_00 (no such map)", p)
    # With no input and no --answer-dialogs, --map answers the title road's notices and its
    # network dialog by itself and lands the player in the world.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "2000"], dialogs=True)
    check(p.returncode == 0 and r["map"] is not None and r["map"]["in_world"] and r["map"]["name"] == "m10_00_00_00"
          and r["player"] is not None and r["player"]["landed"],
          "--map m10_00_00_00 alone did not land in the world: %s %s" % (r.get("map"), r.get("title")), p)
    answered = [e for e in title_events(r, "dialog_answer") if e["value"] >= 1]
    check(answered, "no title dialog was answered on the way: %s" % r["title"]["events"], p)


def case_navigation_search():
    # The visit's path search service runs in the frame step; a synchronous search over the
    # navigation-mesh part the player stands on (block 0's first part: a grid of 4 x 8 cells
    # of 2.5 m from x -10 to 0 and z -10 to 10, two triangles a cell) goes from the triangle
    # under the player to the part's last one. The title reads the save file first: the visit
    # starts about frame 240.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    nav = r.get("navigation")
    check(nav is not None and nav["slots"] == 8, "no path search service in the visit: %s" % nav, p)
    check(nav["updates"] > 200, "the frame step did not run the searches: %s" % nav, p)
    mesh = nav.get("mesh")
    check(mesh is not None and mesh["triangles"] == 64 and mesh["part"] == "n0000B0A10",
          "the block's navigation mesh is not loaded: %s" % mesh, p)
    x, _, z = r["player"]["position"]
    cx, cz = int((x + 10.0) // 2.5), int((z + 10.0) // 2.5)
    fx, fz = (x + 10.0) / 2.5 - cx, (z + 10.0) / 2.5 - cz
    under = (cz * 4 + cx) * 2 + (0 if fx + fz <= 1.0 else 1)
    check(mesh["start"] == under, "the nearest triangle %d is not the one under the player (%d) at %s" % (mesh["start"], under, r["player"]["position"]), p)
    check(mesh["code"] == 1 and mesh["path_first"] == mesh["goal"] == 63 and mesh["path_last"] == under,
          "the search did not find the path goal first: %s" % mesh, p)
    check(mesh["path_length"] >= 2, "a path of %d triangles between different triangles" % mesh["path_length"], p)


def case_navigation_world():
    # Both sample blocks build their navigation in their preparation steps (two parts each,
    # three gates of their own); in the two-blocks variant block 1 is read because block
    # 0's floor connects to it.
    # Where they meet (x 10) their gate triangles join them through a dynamic gate that
    # block 0, built first, holds. The background reading finds the player in block 0's
    # first part; the player and the block's enemy stand on triangles of the meshes that
    # carry the occupied bit; and an agent path from block 0's first part towards block 1's
    # second part goes over block 0's gates (its seam gate, then the dynamic gate) with a
    # first leg over the first part to the seam (x -0.83, the centroid of the seam gate's
    # end triangle).
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"],
                           program=program_with_variant("two-blocks"))
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    world = (r.get("navigation") or {}).get("world")
    check(world is not None and len(world["blocks"]) == 2, "no world navigation: %s" % r.get("navigation"), p)
    names = [["n0000B0A10", "n0001B0A10"], ["n0000B1A10", "n0001B1A10"]]
    for i, b in enumerate(world["blocks"]):
        check(b["stage"] == 4 and b["built"] and b["state"] in (1, 2), "block %d is not built: %s" % (i, b), p)
        check(b["parts"] == names[i] and b["gates"] == 3 and not b["single_part"], "block %d: %s" % (i, b), p)
    check(world["blocks"][0]["dynamic_gates"] >= 1 and world["blocks"][1]["dynamic_gates"] == 0,
          "the blocks are not joined: %s" % world["blocks"], p)
    check(world["dynamic_gates"] == world["blocks"][0]["dynamic_gates"], "the join's count: %s" % world, p)
    # Each dynamic gate brings run-time edges beside the two of the file.
    check(world["blocks"][0]["edges"] > 2 and world["blocks"][1]["edges"] > 2, "no run-time edges: %s" % world, p)
    check(world["back_read_part"] == {"block": 0, "part": 0}, "the background reading's part: %s" % world, p)
    # The start block's door (the object action of o1001_0000) found the node bank under it
    # (entity 1000101, two triangles of the first part) when its record was made: closed,
    # both triangles carry the door bit.
    banks = world["blocks"][0]["node_banks"]
    check(banks == [{"part": "n0000B0A10", "entity": 1000101, "nodes": 2, "door_nodes": 2, "blocked_nodes": 0}],
          "the closed door's nodes: %s" % banks, p)
    chrs = {c["name"]: c for c in r["navigation"]["characters"]}
    for name, part in (("player", "n0000B0A10"), ("c2230_0000", "n0001B0A10")):
        c = chrs.get(name)
        check(c is not None and c["part"] == part and c["block"] == 0 and c["triangle"] >= 0 and c["occupied"],
              "%s is not tracked on the mesh: %s" % (name, c), p)
    # The enemy stands at (3, -2): in block 0's second part (x 0 to 10), cell (1, 3).
    x, z = 3.0 - 0.0, -2.0 + 10.0
    cx, cz = int(x // 2.5), int(z // 2.5)
    under = (cz * 4 + cx) * 2 + (0 if (x / 2.5 - cx) + (z / 2.5 - cz) <= 1.0 else 1)
    check(chrs["c2230_0000"]["triangle"] == under, "the enemy's triangle %s, not %d" % (chrs["c2230_0000"], under), p)
    path = r["navigation"]["agent_path"]
    check(path["start_part"] == "n0000B0A10" and path["planned"], "no agent path: %s" % path, p)
    check(len(path["gates"]) == 2 and path["gates"][-1] == 1 and path["gates"][0] >= 3,
          "the gate route is not seam gate then dynamic gate: %s" % path, p)
    check(path["leg_part"] == "n0000B0A10" and path["leg_state"] == 1 and path["leg_nodes"] >= 2,
          "the first leg: %s" % path, p)
    check(abs(path["leg_goal_x"] + 0.8333) < 0.01, "the leg does not end at the seam: %s" % path, p)


# The stick walks the player from the start for 25 frames to stand 1.7 m from the sample
# door's action points (its opening pair measures its reach of 2 m from dummy polygon 1 and
# from the door itself), out of the sample region and away from the treasure box.
DOOR_STICK = "600 axis pad.lx -0.4\n600 axis pad.ly 1\n625 axis pad.lx 0\n625 axis pad.ly 0\n"


def case_door_opens_and_closes_its_navigation():
    # The action button beside the closed sample door runs its first opening action (the
    # prompt's press): the action runs while the door's opening animation plays (1 s) and
    # ends; its flag (11000160) is on, the closing pair is offered instead of the opening
    # pair, and the node bank under the door (entity 1000101, two triangles) loses the door
    # bit. A second press runs the closing action: the flag goes off, the opening pair is
    # offered again and both triangles carry the bit again. Walking up to it changes nothing.
    def records(r):
        return {x["index"]: x for x in r["object_actions"]["records"] if x["block"] == 0 and x["flag"] == 11000160}

    def door_nodes(r):
        banks = r["navigation"]["world"]["blocks"][0]["node_banks"]
        check(len(banks) == 1 and banks[0]["entity"] == 1000101 and banks[0]["nodes"] == 2,
              "the door's node bank: %s" % banks, p)
        return banks[0]["door_nodes"]

    opening, closing = 640, 720
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"],
                           script=DOOR_STICK + "%d tap pad.a\n" % opening)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    recs = records(r)
    check(sorted(recs) == [0, 1, 2, 3] and all(x["kind"] == 1 and x["flag"] == 11000160 for x in recs.values()),
          "the door's four records: %s" % recs, p)
    check([recs[i]["prompt"] for i in range(4)] == [10010, 10010, 10011, 10011], "the prompts: %s" % recs, p)
    changes = r["object_actions"]["changes"]
    check(changes[:2] == [[opening + 1, 0, 0, "Run"], [opening + 1, 0, 1, "End"]],
          "the press did not run the first opening action (nothing before it): %s" % changes, p)
    ended = [c for c in changes if c[2] == 0 and c[3] == "End"]
    check(ended and 25 <= ended[0][0] - opening <= 35, "the opening's run: %s" % changes, p)
    check([recs[i]["state"] for i in range(4)] == ["End", "End", "Ob", "Ob"] and recs[0]["flag_on"],
          "the open door's records: %s" % recs, p)
    check(door_nodes(r) == 0, "the open door's triangles keep the door bit", p)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "800"],
                           script=DOOR_STICK + "%d tap pad.a\n%d tap pad.a\n" % (opening, closing))
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    recs = records(r)
    changes = r["object_actions"]["changes"]
    check([closing + 1, 0, 2, "Run"] in changes, "the second press did not run the closing action: %s" % changes, p)
    check([recs[i]["state"] for i in range(4)] == ["Ob", "Ob", "End", "End"] and not recs[0]["flag_on"],
          "the closed door's records: %s" % recs, p)
    check(door_nodes(r) == 2, "the closed door's triangles lack the door bit", p)


def door_leaf_points(at, opened):
    """Points on the sample door's leaf (0.5 m wide, 0.25 m to 0.75 m up, its hinge on
    the -x edge) in the world, the door standing unturned at `at`: closed, across x on its
    face towards -z; opened (turned a quarter about the hinge to -z), on its face towards -x."""
    hinge = (at[0] - 0.25, at[2])
    points = []
    # Closed, from 0.2 m past the hinge: seen from the camera turned round, the opened leaf
    # stands before the first 0.15 m of the doorway.
    for along in ((0.1, 0.2, 0.3, 0.4) if opened else (0.2, 0.3, 0.4)):
        for up in (0.4, 0.5, 0.6):
            if opened:
                points.append((hinge[0] - 0.06, at[1] + up, hinge[1] - along))
            else:
                points.append((hinge[0] + along, at[1] + up, hinge[1] - 0.06))
    return points


# After the walk up to the sample door (DOOR_STICK), the camera turned round (from facing
# -z to facing +z, however long that takes) so that it looks at the door's -z face past
# the wall before the start, and a shot of the report and the picture some frames later;
# the run ends once the picture is written.
def door_view_script(shot, opening=None):
    press = "%d tap pad.a\n" % opening if opening else ""
    return (DOOR_STICK + press + "700 axis pad.rx 1\n701 when camera.world_rows.10 >= 0.9 within 600\n"
            "702 axis pad.rx 0\n740 shot %s\n745 end\n" % shot)


def case_door_swings_open():
    # The opening action on the sample door (as in door_opens_and_closes_its_navigation)
    # plays the door's opening animation, which turns its leaf bone a quarter about the
    # hinge: without the press the closed leaf covers its place across the doorway in the
    # objects' wood-brown (its initial animation, its closing, shows from its last frame);
    # after the press, once the animation has ended, the leaf stands turned to -z, by its
    # hinge, and what lay behind it shows across the doorway. Both pictures are seen from
    # the camera turned round once the player stands by the door (the characters hidden).
    opening = 640
    shots = {}
    for name, press in (("closed", None), ("opened", opening)):
        path = os.path.join(SCRATCH, "door-%s.png" % name)
        p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "900", "--hide-characters"],
                               script=door_view_script(path, press), renderer="gl",
                               draw_before_shots=DRAW_BEFORE_SHOTS)
        check(p.returncode == 0 and os.path.exists(path) and os.path.exists(path + ".json"),
              "no shot of the %s door" % name, p)
        with open(path + ".json") as f:
            shot = json.load(f)
        changes = r["object_actions"]["changes"]
        ran = [opening + 1, 0, 0, "Run"] in changes and any(c[2] == 0 and c[3] == "End" for c in changes)
        check(ran == (press is not None), "the %s door's actions: %s" % (name, changes), p)
        doors = [o for o in shot["objects"] if o["name"] == "o1001_0000"]
        check(len(doors) == 1, "the door's object: %s" % [o["name"] for o in shot["objects"]], p)
        shots[name] = (p, shot["camera"], doors[0]["position"], read_png(path))

    def wood(name, points):
        p, camera, at, (width, height, rows) = shots[name]
        seen = [project_on_screen(camera, q, width, height) for q in points]
        seen = [px for px in seen if px and not 476 <= px[1] <= 540]
        return p, seen, sum(1 for x, y in seen if is_wood(rows[y][x]))

    at = shots["closed"][2]
    p, seen, count = wood("closed", door_leaf_points(at, False))
    check(len(seen) >= 6 and count * 10 >= len(seen) * 9,
          "the closed door at %s: %d of %d points of its leaf show its wood" % (at, count, len(seen)), p)
    p, seen, count = wood("opened", door_leaf_points(at, False))
    check(len(seen) >= 6 and count * 10 <= len(seen) * 2,
          "the opened door at %s still covers the doorway: %d of %d points show its wood" % (at, count, len(seen)), p)
    p, seen, count = wood("opened", door_leaf_points(at, True))
    check(len(seen) >= 6 and count * 10 >= len(seen) * 7,
          "the opened leaf does not stand by its hinge: %d of %d points show its wood" % (count, len(seen)), p)


# From the walk up to the sample door (DOOR_STICK, with or without the opening press at
# 640), the camera turned to look along -z and the player led round the wall before the
# start to the door's -z side: 1.2 m along +x, to 2.8 along -z and back to the doorway's
# middle (the stick leads the player the way the camera looks, so the camera is turned
# back before each leg); then the player walks +z into the doorway, towards the wall
# 0.3 m behind the door. Each leg waits for the player's position; the last holds the
# stick for 90 frames more after the player has come to 3.4 (some ten frames' walk from
# there to the wall).
def door_doorway_script(opening):
    def face(turn, cond):
        return ["axis pad.rx %s" % turn, "when camera.world_rows.8 %s within 300" % cond, "axis pad.rx 0"]
    steps = face("-0.5", ">= -0.02")
    steps += ["axis pad.lx -1", "when player.position.0 >= 1.2 within 300", "axis pad.lx 0"]
    steps += face("0.5", "<= 0.02")
    steps += ["axis pad.ly 1", "when player.position.2 <= 2.8 within 300", "axis pad.ly 0"]
    steps += ["axis pad.lx 1", "when player.position.0 <= 0.2 within 300", "axis pad.lx 0"]
    steps += face("-0.5", ">= -0.02")
    steps += ["axis pad.ly -1", "when player.position.2 >= 3.4 within 300"]
    script = DOOR_STICK + ("%d tap pad.a\n" % opening if opening else "")
    frame = 700
    for line in steps:
        script += "%d %s\n" % (frame, line)
        frame += 3
    return script + "%d axis pad.ly 0\n" % (frame + 90)


def case_opened_door_lets_the_player_in():
    # The sample door's collision is its leaf's slab on a body that follows the leaf bone:
    # closed, it stands across the doorway and stops a player walking in from the far side
    # before the leaf (the leaf's -z face at 3.95, the player's body some 0.45 m round);
    # once the opening has turned the leaf to -z by its hinge, the same walk goes on into
    # the doorway, past the closed leaf's face, up to the wall behind the door.
    opening = 640
    ends = {}
    for name, press in (("closed", None), ("opened", opening)):
        p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1800"],
                               script=door_doorway_script(press))
        check(p.returncode == 0 and "gloamward: input script played out" in p.stdout,
              "the walk to the %s door's far side did not play out" % name, p)
        changes = r["object_actions"]["changes"]
        ran = [opening + 1, 0, 0, "Run"] in changes and any(c[2] == 0 and c[3] == "End" for c in changes)
        check(ran == (press is not None), "the %s door's actions: %s" % (name, changes), p)
        check(r["player"]["track"]["map"] == "m10_00_00_00", "the player left the block: %s" % r["player"], p)
        ends[name] = (p, r["player"]["position"])
    p, (x, _, z) = ends["closed"]
    check(abs(x) < 0.25 and z < 3.6, "the closed door did not stop the player before its leaf: at %s" % ends["closed"][1], p)
    p, (x, _, z) = ends["opened"]
    check(abs(x) < 0.5 and z > 3.75,
          "the opened door kept the player out of the doorway: at %s (closed: %s)" % (ends["opened"][1], ends["closed"][1]), p)


def case_effect_values_repeat():
    # The sample effect image's animated values, the random ones drawn from the effects
    # library's generator with its fixed seed, evaluate the same in two runs.
    lines = []
    for _ in range(2):
        p = run(["--headless", "--frames", "200"])
        check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
        found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: effect values: ")]
        check(len(found) == 1, "no effect values line", p)
        check("; p4 " in found[0], "the random spark size is missing: %s" % found[0], p)
        lines.append(found[0])
    check(lines[0] == lines[1], "two runs differ:\n%s\n%s" % (lines[0], lines[1]))


def case_cluster_effect_steps():
    # The sample's cluster effect (effect 104: a box emitter, the acceleration movement and a
    # cluster billboard) runs its root for 60 frames headless: its cluster is stepped every
    # frame with the emissions its actions ask for, never holds more particles than its
    # capacity, keeps its bounds around the emitter and builds vertices for its particles.
    p = run(["--headless", "--frames", "500"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: cluster effect: ")]
    check(len(found) == 1, "no cluster effect line", p)
    numbers = [int(w.strip(",;")) for w in found[0].split() if w.strip(",;").isdigit()]
    check(len(numbers) == 8, "the cluster line has not its eight figures: %s" % found[0], p)
    frames, with_particles, over, near, capacity, most, asked, vertices = numbers
    check(frames >= 60, "the cluster was stepped %d frames, not 60" % frames, p)
    check(with_particles >= frames - 1, "particles in only %d of %d frames" % (with_particles, frames), p)
    check(over == 0, "the live count passed the capacity in %d frames" % over, p)
    check(near == with_particles, "the bounds left the emitter in %d frames" % (with_particles - near), p)
    check(0 < most <= capacity, "most alive %d with a capacity of %d" % (most, capacity), p)
    check(asked > capacity, "only %d emissions asked: the capacity never limited the cluster" % asked, p)
    check(vertices > 0 and vertices % 4 == 0, "%d vertices in the last frame" % vertices, p)


def case_effect_hg_entities_step():
    # The run's own HG system core executes a recorded stream that creates an
    # FXHGParticleDrawEntity for the sample's billboard effect (103) and an
    # FXHGClusterDrawEntity for its cluster effect (104) over the sample definitions; 30
    # update records (0x802F) step each entity's draw body, and after every step the
    # entity's region is the body's bounds. The cluster's particles live and its region
    # moves with them.
    p = run(["--headless", "--frames", "500"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: effect HG entities: ")]
    check(len(found) == 1, "no effect HG entities line", p)
    numbers = [int(w.strip(",;")) for w in found[0].split() if w.strip(",;").isdigit()]
    check(len(numbers) == 8, "the line has not its eight figures: %s" % found[0], p)
    pmade, psteps, pfollows, cmade, csteps, cfollows, live, moves = numbers
    check(pmade == 1 and cmade == 1, "the entities were not made with draw groups: %s" % found[0], p)
    check(psteps == 30 and csteps == 30, "not 30 steps each: %s" % found[0], p)
    check(pfollows == psteps, "the particle's region left its body's bounds: %s" % found[0], p)
    check(cfollows == csteps, "the cluster's region left its body's bounds: %s" % found[0], p)
    check(live >= csteps - 1, "the cluster had live particles in only %d of %d steps" % (live, csteps), p)
    check(moves > 0, "the cluster's region never moved: %s" % found[0], p)


def case_game_effects_follow_and_end():
    # The game's effects manager runs in the program: from frame 20 of its run, once the
    # common effects have loaded and the system's own effects run has measured the
    # small-object heaps (about frame 280), the effect
    # of the sample set named f0000110 (a billboard and the effect sound s000000001; its
    # second state, at 2 s, deletes it) is spawned through an effect handle and moved
    # along a test path every frame. Its root follows the path while it lives, its sound
    # host starts the cue and stops it when the effect goes, and the handle is empty after
    # the effect's end.
    p = run(["--headless", "--frames", "400"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: game effects: ")]
    check(len(found) == 1, "no game effects line", p)
    words = found[0].replace(",", " ").replace(";", " ").split()
    numbers = [int(w) for w in words if w.lstrip("-").isdigit()]
    check(len(numbers) == 12, "the line has not its twelve figures: %s" % found[0], p)
    effect, spawned, at, alive, following, ended, empty, started, stopped, asked, made, live = numbers
    check(effect == 110 and spawned == 1 and at >= 20, "the probe effect was not spawned: %s" % found[0], p)
    # 2 s of its own time at 1/30 s a step: about 60 frames alive.
    check(55 <= alive <= 65, "the probe effect lived %d frames, not about 60: %s" % (alive, found[0]), p)
    check(following == alive, "its root left the test path: %s" % found[0], p)
    check(abs(ended - (at + alive)) <= 1, "it did not end by its own action: %s" % found[0], p)
    check(empty == 1, "the handle was not empty after the effect's end: %s" % found[0], p)
    check(started >= 1 and stopped >= started, "its sound was not started and stopped: %s" % found[0], p)
    check(made <= asked, "more attach effects made than asked: %s" % found[0], p)


def case_attach_effect_spawned():
    # In the sample world the attach slots' effects go through the game's effects manager:
    # a character holding a treasure asks for its shine (effect 99000, rarity 0), which the
    # sample set has (f0099000); it is made once and still runs at the end of the visit.
    p = run(["--headless", "--map", "m10_00_00_00", "--frames", "400"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: game effects: ")]
    check(len(found) == 1, "no game effects line", p)
    numbers = [int(w) for w in found[0].replace(",", " ").replace(";", " ").split() if w.lstrip("-").isdigit()]
    check(len(numbers) == 12, "the line has not its twelve figures: %s" % found[0], p)
    asked, made, live = numbers[9:]
    check(asked >= 1 and made == asked, "the attach effects were not made: %s" % found[0], p)
    check(live >= 1, "no attach effect runs at the end: %s" % found[0], p)
    ids = [l for l in p.stdout.splitlines() if l.startswith("gloamward: attach effect ids asked: ")]
    check(len(ids) == 1 and "99000" in ids[0].split(), "the treasure shine was not asked for: %s" % ids, p)


def case_effect_entities_reach_the_effect_collectors():
    # The game's effects reach the passes of the world's draw plan: the renderer draws the
    # effects manager's scene through its collector factory (and the ordering-table
    # collectors nest it), so on the graphics thread the passes ask the game effect
    # collector factory for collectors every frame, and the effect draw entities the game
    # adapter wrote (the treasure shine, the probe billboard), which now have draw groups
    # over the library's draw bodies, are collected into them.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "450"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    g = r["graphics"]
    check(g["effect_collectors_made"] > 200, "the passes asked for no effect collectors: %s" % g, p)
    check(g["effect_entities_collected"] > 0, "no effect draw entity was collected: %s" % g, p)
    # Before the world (the title's debug selection has no game renderer) no pass names them.
    p, r = run_with_report(["--headless", "--debug-menu", "--frames", "60"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    g = r["graphics"]
    check(g["effect_collectors_made"] == 0 and g["effect_entities_collected"] == 0,
          "effect collectors without a game renderer: %s" % g, p)


def probe_spawn_frame(p, required=True):
    """The frame at which the run's probe effect started (the game effects line); None when
    it had not started by the run's end and it is not `required`."""
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: game effects: probe effect ")]
    check(len(found) == 1, "no game effects line", p)
    words = found[0].replace(",", " ").split()
    spawned = "spawned" in words and words[words.index("spawned") + 1] == "1"
    if not spawned and not required:
        return None
    check(spawned, "the probe was not spawned: %s" % found[0], p)
    return int(words[words.index("frame") + 1])


def case_effect_billboard_pixels():
    # The game's effects reach the screen: the probe effect of the game effects manager
    # (f0000110, a 2 x 1 billboard of colour (1, 0.5, 0.25) with the sample's white texture
    # s00005, additive; alive from about frame 280 for 60 frames, ahead of the camera on the
    # right) is drawn by its draw object through the effect collector in the world's
    # translucent pass. Where it covers the scene's clear grey the pixel is the grey plus
    # its colour (additive blend, clamped at 255) within 2 per channel, the centre of the
    # covered rectangle within 4; after the effect's end the same pixels are the clear
    # grey again, and a pixel away from it is the clear grey in both frames.
    # One visit takes both pictures: one in the probe's life and one after its end. The
    # probe starts once the common effects have loaded (about frame 270 under the
    # fixed-step clock). Where the shots missed the probe's life or came before its end,
    # the visit is made again with the shots at the frames its run says (or 300 frames
    # later when the probe had not started by the run's end).
    frame, later = 300, 344
    for _ in range(4):
        p, r, (shown, gone) = visit_screenshots((frame, later), "effect-billboard")
        spawned = probe_spawn_frame(p, required=False)
        if spawned is not None and spawned + 10 <= frame <= spawned + 40 and later >= spawned + 70:
            break
        frame, later = (frame + 300, later + 300) if spawned is None else (spawned + 22, spawned + 76)
    spawned = probe_spawn_frame(p)
    check(spawned + 10 <= frame <= spawned + 40, "the shot missed the probe's life: spawned at %d" % spawned, p)
    check(r["graphics"]["effect_draws"] > 0, "no effect was drawn: %s" % r["graphics"], p)
    check(later >= spawned + 70, "the later shot is within the probe's life: spawned at %d" % spawned, p)
    width, height, rows = shown
    _, _, after = gone
    colour = (1.0, 0.5, 0.25)

    def over(background):
        return tuple(min(255, int(round(c + 255 * k))) for c, k in zip(background, colour))

    # The board lies over the clear grey and the far edge wall: over either the pixel is
    # that background plus its colour.
    expected = over(SCENE_CLEAR)
    covered = [(x, y) for y in range(height) for x in range(width)
               if (near(after[y][x], SCENE_CLEAR, 0) or is_wall(after[y][x])) and
               near(rows[y][x], over(after[y][x]), 2)]
    check(len(covered) > 2000, "the billboard covers %d pixels of the expected colour %s" % (len(covered), expected), p)
    # Its centre over the grey (below it the brighter part over the far wall blooms into
    # the rows nearest it).
    grey = [(x, y) for x, y in covered if near(after[y][x], SCENE_CLEAR, 0)]
    x0, x1 = min(x for x, _ in grey), max(x for x, _ in grey)
    y0, y1 = min(y for _, y in grey), max(y for _, y in grey)
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    # The board's shade drifts by a few levels from its top to its bottom (seen up to 7 in
    # green over 30 rows, depending on where along its path the shot finds it): the centre
    # of the pixels within 2 may itself lie a level or two beyond them.
    centre = after[cy][cx]
    check((near(centre, SCENE_CLEAR, 0) or is_wall(centre)) and near(rows[cy][cx], over(centre), 4),
          "the billboard's centre %s: %s, after its end %s (expected %s)" % ((cx, cy), rows[cy][cx], centre,
                                                                             over(centre)), p)
    ox, oy = min(width - 1, x1 + 300), max(0, y0 - 150)
    check(near(rows[oy][ox], SCENE_CLEAR, 0) and near(after[oy][ox], SCENE_CLEAR, 0),
          "a pixel away from the billboard %s: %s and %s" % ((ox, oy), rows[oy][ox], after[oy][ox]), p)


def case_placed_map_effect_spawns_under_its_block():
    # The first block's placed effect (effect 211000 of area 10's effect binder, loaded with
    # the area) is spawned by the field's effect backend through the effect spawning layer,
    # under the block's own effect scene, when the block becomes active; it keeps running
    # while the block is there, and at the end the spawning layer lets every handle go.
    p = run(["--headless", "--map", "m10_00_00_00", "--frames", "450"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: map effects: ")]
    check(len(found) == 1, "no map effects line", p)
    numbers = [int(w) for w in found[0].replace(",", " ").replace(";", " ").split() if w.lstrip("-").isdigit()]
    asked, made, under, most, live_at_end, last = numbers
    check(asked >= 1 and made == asked, "the placed effect was not made: %s" % found[0], p)
    check(under == made, "a placed effect went under no block scene: %s" % found[0], p)
    check(most >= 1 and live_at_end >= 1, "the placed effect did not keep running: %s" % found[0], p)
    check(last == 211000, "the placed effect's id is not the sample's: %s" % found[0], p)
    check("spawning layer normal, block scenes' parent made" in found[0], "the spawning layer: %s" % found[0], p)


def largest_patch(pixels):
    """The largest 8-connected patch among `pixels` (a list of (x, y)): where a colour is
    looked for, a few stray pixels of a similar shade elsewhere in the frame are not part
    of the thing drawn."""
    left = set(pixels)
    best = []
    while left:
        seed = left.pop()
        patch, todo = [seed], [seed]
        while todo:
            x, y = todo.pop()
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    n = (x + dx, y + dy)
                    if n in left:
                        left.remove(n)
                        patch.append(n)
                        todo.append(n)
        if len(patch) > len(best):
            best = patch
    return best


def case_placed_map_effect_drawn():
    # The first block's placed effect (a 0.6 m square billboard of colour (0.05, 0.2, 0.1),
    # additive, at (-5.5, 2.5, -1) ahead of the start view) is drawn through its block's
    # effect scene: 30 frames after the visit's world shows (its loads and its fade from
    # black go by the clock: about frame 310 on a fast machine, earlier on a slow or loaded
    # one) a patch of its colour over the clear grey stands above the horizon in the middle
    # of the screen (the depth of field softens its edges and the post chain lifts it a
    # little, hence the wider tolerance). The patch is the largest connected one of that
    # colour: where the world came in sooner, stray pixels of that shade appear elsewhere.
    _, (p, r, shot) = after_marks(lambda frame: visit_screenshot(frame, "placed-effect.png"), 360,
                                  [(WORLD_SHOWN_LINE, 30)])
    check(r["graphics"]["effect_draws"] > 0, "no effect was drawn: %s" % r["graphics"], p)
    width, height, rows = shot
    expected = tuple(min(255, int(round(c + 255 * k))) for c, k in zip(SCENE_CLEAR, (0.05, 0.2, 0.1)))
    matching = [(x, y) for y in range(height) for x in range(width) if near(rows[y][x], expected, 8)]
    covered = largest_patch(matching)
    check(len(covered) > 300, "the placed effect covers %d pixels of about %s (%d matching in all)"
          % (len(covered), expected, len(matching)), p)
    x0, x1 = min(x for x, _ in covered), max(x for x, _ in covered)
    y0, y1 = min(y for _, y in covered), max(y for _, y in covered)
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    check(width // 3 < cx < 2 * width // 3 and cy < height // 2,
          "the placed effect is not ahead above the horizon: %s..%s" % ((x0, y0), (x1, y1)), p)
    check(near(rows[cy][cx], expected, 2), "the placed effect's centre %s: %s" % ((cx, cy), rows[cy][cx]), p)


def attach_effect_ids(p, which):
    """The effect ids the attach effect backend was asked for ("asked") or made ("made")."""
    prefix = "gloamward: attach effect ids %s:" % which
    found = [l for l in p.stdout.splitlines() if l.startswith(prefix)]
    return [int(w) for w in found[0][len(prefix):].split()] if found else []


def model_appearances(p):
    """The model appearances' line: (queried, found, loaded, last model, stage mask, group mask)."""
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: model appearances: ")]
    check(len(found) == 1, "no model appearances line", p)
    w = found[0].replace(",", " ").split()
    return (int(w[4]), int(w[7]), int(w[9]), int(w[12]), int(w[15], 16), int(w[18]))


def model_animation_hosts(p):
    """The animation hosts' line: (asked, made, posed updates, bone blocks, last animation, its bones,
    farthest root travel)."""
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: model animation hosts: ")]
    check(len(found) == 1, "no model animation hosts line", p)
    w = found[0].replace(",", " ").split()
    return (int(w[5]), int(w[7]), int(w[10]), int(w[14]), int(w[17]), int(w[19]), float(w[25]))


def model_draws(p):
    """The model appearances' drawing line: (made, refused, particles drawn, bounds computed, last model)."""
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: model appearances drawn: ")]
    check(len(found) == 1, "no model appearances drawn line", p)
    w = found[0].replace(",", " ").split()
    return (int(w[5]), int(w[7]), int(w[10]), int(w[13]), int(w[16]))


def burst_pixels(image):
    """The pixels of the break burst's piece colour: (0.5, 0.4, 0.3) lifted a little by the
    post chain, red over green over blue."""
    width, height, rows = image
    out = []
    for y in range(height):
        for x in range(width):
            r, g, b = rows[y][x][:3]
            if near((r, g, b), (133, 107, 80), 10) and r > g > b:
                out.append((x, y))
    return out


def case_object_break_effect_spawns():
    # The breakable box's row names the common effects' break burst 211001: the blow after
    # frame 370 breaks the box, and the object's effect call reaches the effects manager
    # through the attach effect backend, which makes it. The burst is a particle drawn as
    # the effect model s211001 of the common binder: its draw entity's appearance record
    # names the loaded model, with the stage masks of the model's opaque and translucent
    # materials and group mask 8. Without the blow it is never asked for and no model
    # appearance is made. Both runs are drawn on Mesa (a picture is taken): the blow comes
    # 110 frames after the visit shows its world (frame 260 under the fixed-step clock).
    # Fixed step, both runs: the blow and the picture come at frames of the fixed step's
    # visit, the piece is pictured 12 steps into its flight, and the burst's second is
    # counted in its frames of a step each (20 posed and drawn).
    shot = os.path.join(SCRATCH, "break-burst.png")
    # The characters are hidden in both runs: the player's clothes are near the burst's colour.
    p = run([FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", "440", "--hit-at", "370", "o1000_0000",
             "--hide-characters", "--screenshot-at", "382", shot])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check("was not taken" not in p.stderr, "the blow on the box was not taken: %s" % p.stderr[-2000:], p)
    check(211001 in attach_effect_ids(p, "asked"), "the break effect was not asked for: %s" % p.stdout[-3000:], p)
    check(211001 in attach_effect_ids(p, "made"), "the break effect was not made: %s" % p.stdout[-3000:], p)
    queried, found, loaded, model, stage, group = model_appearances(p)
    check(queried == 1 and found == 1 and loaded == 1 and model == 211001,
          "the burst's model appearance: %s" % p.stdout[-3000:], p)
    check(stage != 0 and group == 8, "the model appearance's masks: %#x %d" % (stage, group), p)
    # The burst's piece plays animation 211003 of the common binder's effect animation
    # binder s211003 (a walk over the model's two bones): its animation host is made, poses
    # the bones and sends them to the draw entity every frame of the burst's second, and the
    # walk's root motion carries the piece away from where it was placed.
    asked, made, posed, sent, anim, bones, root = model_animation_hosts(p)
    check(asked == 1 and made == 1 and anim == 211003 and bones == 2,
          "the burst's animation host: %s" % p.stdout[-3000:], p)
    check(posed >= 20 and sent == posed, "the burst's posed frames %d, bone blocks %d" % (posed, sent), p)
    check(root > 0.9, "the burst's piece moved %.3f by its animation's root motion" % root, p)
    # The piece is drawn as its model: the appearance is made over the loaded model, its
    # model draw entity draws the piece in the passes of the burst's second, and the
    # bounds come from the model's box. In frame 382 the upright white square of the model,
    # 0.6 m at the burst's size, shows in the piece's colour (0.5, 0.4, 0.3; the post chain
    # lifts it a little) where the box stands, left of the middle below the horizon.
    made, refused, drawn, bounded, last = model_draws(p)
    check(made == 1 and refused == 0 and last == 211001, "the burst's model drawing: %s" % p.stdout[-3000:], p)
    check(drawn >= 20 and bounded >= 20, "the burst's piece drawn %d times, bounded %d" % (drawn, bounded), p)
    # (The box's own two wooden cubes stand before the lower part of the piece, which
    # starts inside them: the box is still drawn whole after the break, its pieces not
    # following their bodies yet.)
    burst = burst_pixels(read_png(shot))
    check(len(burst) > 100, "the burst's piece covers %d pixels of its colour" % len(burst), p)
    width, height, _ = read_png(shot)
    cx = sum(x for x, _ in burst) // len(burst)
    cy = sum(y for _, y in burst) // len(burst)
    check(cx < width // 2 and cy > height // 2, "the burst's piece is not where the box stands: %s" % ((cx, cy),), p)
    # The effects take the renderer's main camera view every frame of the visit.
    views = [l for l in p.stdout.splitlines() if l.startswith("gloamward: effects camera: views taken ")]
    check(views and int(views[0].split()[-1]) > 100, "the effects took no camera view: %s" % views, p)
    p = run([FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", "440", "--hide-characters", "--screenshot-at",
             "382", shot])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(211001 not in attach_effect_ids(p, "asked"), "a break effect without a blow: %s" % p.stdout[-3000:], p)
    check(model_draws(p)[:3] == (0, 0, 0), "a model drawn without a blow: %s" % p.stdout[-3000:], p)
    check(len(burst_pixels(read_png(shot))) == 0, "the burst's colour without a blow", p)
    check(model_appearances(p)[0] == 0, "a model appearance without a blow: %s" % p.stdout[-3000:], p)
    check(model_animation_hosts(p)[:2] == (0, 0), "an animation host without a blow: %s" % p.stdout[-3000:], p)


def case_box_blow_starts_its_hit_spark():
    # The blow on the sample box (as in object_break_effect_spawns) breaks it: the map
    # parts' hit reaction of the box's hit (kind 0, selector 0, the box's material 4)
    # starts its spark, effect 100000004 of block m10_00's effect binder, detached (nobody
    # holds it), beside the break burst 211001; the spark deletes itself after its 0.3 s.
    # Without the blow neither is asked for.
    p = run(["--headless", "--map", "m10_00_00_00", "--frames", "720", "--hit-at", "650", "o1000_0000"])
    check(p.returncode == 0 and "was not taken" not in p.stderr, "the blow on the box: %s" % p.stderr[-2000:], p)
    for effect in (100000004, 211001):
        check(effect in attach_effect_ids(p, "asked") and effect in attach_effect_ids(p, "made"),
              "effect %d was not made: %s" % (effect, p.stdout[-3000:]), p)
    tallies = effect_tallies(p)
    spark = tallies.get(100000004)
    check(spark is not None and spark["made"] == 1 and spark["ended"] == 1, "the spark: %s" % spark, p)
    check(tallies[211001]["made"] == 1, "the break burst: %s" % tallies[211001], p)
    p = run(["--headless", "--map", "m10_00_00_00", "--frames", "720"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(100000004 not in attach_effect_ids(p, "asked") and 100000004 not in effect_tallies(p),
          "a spark without a blow: %s" % p.stdout[-3000:], p)


def case_character_action_effect_spawns():
    # The sample enemy's event animation 7000 (which the sample region's handler plays on
    # it) has a time-act: a single effect (event 96) of effect 211002 at the enemy's
    # dummy polygon 990. The time-act reaches the enemy's single-effect slot, whose effect
    # the attach effect backend asks of the effects manager, which makes it. Standing at the
    # start (no region, no event animation) it is never asked for.
    stick = "600 axis pad.lx -0.24\n600 axis pad.ly 0.97\n700 axis pad.lx 0\n700 axis pad.ly 0\n"
    p = run(["--headless", "--map", "m10_00_00_00", "--frames", "760"], script=stick)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(211002 in attach_effect_ids(p, "asked"), "the time-act's effect was not asked for: %s" % p.stdout[-3000:], p)
    check(211002 in attach_effect_ids(p, "made"), "the time-act's effect was not made: %s" % p.stdout[-3000:], p)
    p = run(["--headless", "--map", "m10_00_00_00", "--frames", "760"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(211002 not in attach_effect_ids(p, "asked"), "the time-act's effect without the region: %s" % p.stdout[-3000:], p)


def case_effects_take_the_block_colour_and_give_back_their_entities():
    # In the sample map the field hands the effects the map-part colour blend of the block
    # under the player every frame: in the effects-black variant the first block's colour
    # wave has one colour at both ends, (0.25, 0.5, 0.75), which reaches the effects
    # adapter. At shutdown the world's renderer goes first (it held references on the
    # manager's scene and collector factory), then the running effects (the placed map
    # effects, the bonfire's attach effect) and every entity the spawning layer made are
    # given back: no effect draw entity and none of the layer's own entities is left, and
    # the HG handed-out count falls by exactly what the effects held, nothing else given
    # back or taken meanwhile. The visit's world comes in after its loads (about frame 240
    # to 300, later the faster the frames run); the run goes on 150 frames past that.
    frames = 450
    p = run(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], program=program_with_variant("effects-black"))
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    lines = p.stdout.splitlines()
    colour = [l for l in lines if l.startswith("gloamward: effects environment colour: ")]
    check(len(colour) == 1, "no environment colour line", p)
    w = colour[0].replace(",", " ").split()
    times, last = int(w[5]), [float(v) for v in w[8:12]]
    check(times >= 20, "the environment colour was set only %d times in %d frames" % (times, frames), p)
    check(last == [0.25, 0.5, 0.75, 0.0], "the effects' environment colour is %s" % last, p)
    # No debug viewer runs in the visit: no viewer renderer goes before the effects.
    check("gloamward: effects shutdown: viewer renderers destroyed first 0" in lines,
          "the viewer renderers' line: %s" % [l for l in lines if "viewer renderers" in l], p)
    shut = [l for l in lines if l.startswith("gloamward: effects shutdown: HG handed out ")]
    check(len(shut) == 1, "no effects shutdown line", p)
    n = [int(v) for v in shut[0].replace(",", " ").replace(";", " ").split() if v.isdigit()]
    before, after, own, live_before, live_after = n
    check(live_before >= 2, "the placed and attach effects were not running at the end: %s" % shut[0], p)
    check(live_after == 0, "effect draw entities left after the shutdown: %s" % shut[0], p)
    check(own == 6 and after < before, "the spawning layer's entities: %s" % shut[0], p)
    held = [l for l in lines if l.startswith("gloamward: effects shutdown: the effects held ")]
    check(len(held) == 1, "no line of what the effects held", p)
    h = [int(v) for v in held[0].replace(",", " ").replace(";", " ").replace("(", " ").replace(")", " ").split()
         if v.isdigit()]
    held_all, held_own, held_draw, given, others, taken, now = h
    check(held_own >= 5 and held_draw == live_before and held_all == held_own + held_draw,
          "what the effects held at the teardown: %s" % held[0], p)
    check(given == held_all and others == 0 and taken == 0, "the teardown's handles: %s" % held[0], p)
    check(now == after and before - after == held_all and held[0].endswith(", back at its start without the effects"),
          "the handed-out count is not back at its start: %s / %s" % (shut[0], held[0]), p)
    left = [l for l in lines if l.startswith("gloamward: effects shutdown: own entities left:")]
    check(len(left) == 1 and left[0].split(":")[-1].split() == [], "the spawning layer's entities left: %s" % left, p)


def case_spread_children_fall():
    # The sample's spreading effect (effect 106) spreads children of the falling effect (105)
    # about its axis; each child's movement action gives it a gravity movement, and after 30
    # steps every child is below the height it started at.
    p = run(["--headless", "--frames", "500"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: spread effect: ")]
    check(len(found) == 1, "no spread effect line", p)
    numbers = [int(w) for w in found[0].replace(",", " ").split() if w.isdigit()]
    check(len(numbers) == 4, "the spread line has not its figures: %s" % found[0], p)
    children, measured, steps, below = numbers
    check(children >= 5, "only %d children were spread" % children, p)
    check(steps == 30, "the line does not tell 30 steps: %s" % found[0], p)
    check(measured == children, "%d of %d children were measured" % (measured, children), p)
    check(below == measured, "only %d of %d children fell below their start" % (below, measured), p)


def case_tracer_effect_trail():
    # The sample's tracer effect (effect 108) moves its root along its axis under gravity
    # and draws it as a tracer: for 60 frames its history stays within its capacity, and
    # the ribbon the draw side builds (four-lane groups and a single-lane tail) equals the
    # single-lane builders run point by point.
    p = run(["--headless", "--frames", "600"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: tracer effect: ")]
    check(len(found) == 1, "no tracer effect line", p)
    numbers = [int(w) for w in found[0].replace(",", " ").replace(";", " ").split() if w.isdigit()]
    check(len(numbers) == 6, "the tracer line has not its figures: %s" % found[0], p)
    frames, within, matching, capacity, most, vertices = numbers
    check(frames >= 60, "the tracer ran %d frames, not 60" % frames, p)
    check(within == frames, "%d of %d frames kept the history within its capacity" % (within, frames), p)
    check(matching == frames, "%d of %d ribbons equalled the single-lane build" % (matching, frames), p)
    check(2 < most <= capacity, "most points %d against a capacity of %d" % (most, capacity), p)
    check(vertices >= 4 and vertices % 2 == 0, "%d vertices in the last frame" % vertices, p)


def case_streak_effect_draws():
    # The sample's streak effect (effect 109) emits a cluster drawn as quad lines: its
    # particles become four vertices and six indices each, and once their line vectors
    # hold their last velocities the streaks have a length.
    p = run(["--headless", "--frames", "600"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: streak effect: ")]
    check(len(found) == 1, "no streak effect line", p)
    numbers = [int(w) for w in found[0].replace(",", " ").replace(";", " ").split() if w.isdigit()]
    check(len(numbers) == 5, "the streak line has not its figures: %s" % found[0], p)
    frames, with_particles, longer, vertex_bytes, indices = numbers
    check(frames >= 60, "the streak cluster ran %d frames, not 60" % frames, p)
    check(with_particles > 0, "the streak cluster never had particles", p)
    check(0 < longer <= with_particles, "%d frames with streaks of a length of %d" % (longer, with_particles), p)
    check(vertex_bytes > 0 and vertex_bytes % 64 == 0, "%d vertex bytes in the last frame" % vertex_bytes, p)
    check(indices == vertex_bytes // 64 * 6, "%d indices for %d vertex bytes" % (indices, vertex_bytes), p)


def case_effect_budget_hides_the_oldest():
    # Forty roots of the sample's first effect registered with their group's budget at a
    # fraction of 0.5: after ten steps twenty show and the budget has hidden the twenty
    # oldest, in the order they were made; at 1.0 all forty show again, those hidden first
    # coming back first.
    p = run(["--headless", "--frames", "650"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: effect budget: ")]
    check(len(found) == 1, "no effect budget line", p)
    numbers = [int(w) for w in found[0].replace(",", " ").replace(";", " ").replace(":", " ").split() if w.isdigit()]
    check(len(numbers) == 8, "the budget line has not its figures: %s" % found[0], p)
    roots, shown_half, hidden_half, oldest, hides, shown_full, shows, in_order = numbers
    check(roots == 40, "%d roots made, not 40" % roots, p)
    check(shown_half == 20 and hidden_half == 20, "at 0.5: %d shown, %d hidden" % (shown_half, hidden_half), p)
    check(hides == 20 and oldest == 20, "%d hide calls, %d to the oldest in order" % (hides, oldest), p)
    check(shown_full == 40, "at 1.0 only %d shown" % shown_full, p)
    check(shows == 20 and in_order == 20, "%d show calls, %d in the order hidden" % (shows, in_order), p)


# The title road offline: the common menu step's systems run their scripts by frame 100
# and the title waits from then on; a fade asked for after FADE_FROM runs undisturbed.
FADE_FROM = 150
FADE_FRAMES = 15  # 0.5 s at 30 frames a second


def menu_screenshot_when(program, condition, after=10):
    """The rows of the picture `after` frames past the frame the report's `condition` (an
    input script's "when" test) first held, within the title road's start-up; the run ends
    just after the picture."""
    path = os.path.join(SCRATCH, "menu-when.png")
    if os.path.exists(path):
        os.remove(path)
    script = "1 when %s within 3000\n%d shot %s\n%d end\n" % (condition, 1 + after, path, 4 + after)
    p = run(["--headless", "--frames", "4000"], script=script, program=program, renderer="gl")
    check(p.returncode == 0 and os.path.exists(path), "no picture once %s" % condition, p)
    return read_png(path)[2]


def menu_screenshots(program, frames, args=()):
    """menu_screenshot for several frames of one run: the rows of each frame's picture."""
    paths = [os.path.join(SCRATCH, "menu-%d.png" % frame) for frame in frames]
    shots = []
    for frame, path in zip(frames, paths):
        shots += ["--screenshot-at", str(frame), path]
    p = run(["--headless", "--frames", str(max(frames) + 5)] + shots + list(args), program=program)
    check(p.returncode == 0 and all(os.path.exists(path) for path in paths), "no screenshots of frames %s" % (frames,), p)
    return [read_png(path)[2] for path in paths]


def case_menus_draw():
    # The menu-rectangle variant's common menus open a layout dialog of one filled
    # rectangle (100, 100, 300, 200) in 0xFF20C040 under the fade plate of the fade layout.
    # Its picture is taken once the variant's script stands in its ready state (it writes
    # 41000 into menu states 78 and 79 every frame from then on).
    program = program_with_variant("menu-rectangle")
    rows = menu_screenshot_when(program, "menu.states.78 = 41000")
    check(rows[150][200] == (0x20, 0xC0, 0x40), "the rectangle's colour at (200, 150): %s" % (rows[150][200],))
    check(rows[101][101] == (0x20, 0xC0, 0x40) and rows[199][299] == (0x20, 0xC0, 0x40),
          "the rectangle's corners: %s %s" % (rows[101][101], rows[199][299]))
    for x, y in ((50, 50), (99, 150), (301, 150), (200, 99), (200, 201)):
        check(rows[y][x] == (0, 0, 0), "the background at (%d, %d): %s" % (x, y, rows[y][x]))
    # Fade layer 0 to opaque black over 0.5 s: half-dark half-way, black at the end.
    # (The three frames of one run.) Fixed step: the fade's course is read at frames of a
    # step's game time each (half-way is 8 of its 15 steps), and it starts at a frame of
    # the fixed step's start-up, where the variant's dialogs stand.
    fade = [FIXED_STEP, "--fade-at", str(FADE_FROM), "0", "FF000000", "0.5"]
    before, half, end = menu_screenshots(program, (FADE_FROM, FADE_FROM + FADE_FRAMES // 2 + 1, FADE_FROM + FADE_FRAMES + 2),
                                         fade)
    before, half = before[150][200], half[150][200]
    check(before == (0x20, 0xC0, 0x40), "darkened before the fade: %s" % (before,))
    check(0.35 * 0xC0 <= half[1] <= 0.65 * 0xC0 and half[0] < 0x20 and half[2] < 0x40,
          "half-way through the fade (200, 150) is %s, not about half of (32, 192, 64)" % (half,))
    check(end[150][200] == (0, 0, 0) and end[360][640] == (0, 0, 0), "not black after the fade: %s" % (end[150][200],))
    # Without the variant's dialog the screen stays the background under the fade plate,
    # pictured once the common menus' general dialog has taken the first notice's answer.
    plain = menu_screenshot_when(None, "menu.states.102 = 1")
    check(plain[150][200] == (0, 0, 0), "a rectangle without the variant: %s" % (plain[150][200],))


def case_menu_buttons_decide():
    # The menu-rectangle variant's common menus open the 2 x 3 button group "buttons" of
    # the menu layout, made by class name, with its decisions going to menu state 480.
    program = program_with_variant("menu-rectangle")
    frames = 160
    # Fixed step: the presses come at frames of the fixed step's start-up (the title's menus
    # stand at frame 113 there).
    p, r = run_with_report([FIXED_STEP, "--headless", "--frames", str(frames)], program=program)
    check(p.returncode == 0 and r["frames"] == frames, "the run: %s" % r.get("exit_reason"), p)
    made = r["menu"]["made_by_name"]
    check(made == {"ZarnMenuDlgListbox": "ZarnMenuDialog", "ZarnMenuDlgButtonGroup": "ZarnMenuDialog",
                   "ZarnMenuDlgObjScrollBar": "EzMenuDlgObj", "ZarnMenuDlgCursor": "ZarnMenuDialog"},
          "the widget classes by name: %s" % made, p)
    check("480" not in r["menu"]["states"], "a decision without input: %s" % r["menu"]["states"], p)
    buttons = menu_dialog(r, "buttons")
    check(buttons is not None and buttons["class"] == "ZarnMenuDlgButtonGroup" and
          (buttons["row"], buttons["column"]) == (0, 0), "the button group without input: %s" % buttons, p)
    # Right from the first button, then decide: button 1. Left wraps round to button 2.
    # The presses come once the title's menus stand (they clear the menu states as they
    # become ready, at frame 113 on the fixed step).
    for presses, decided in ((["right"], 1), (["right", "right"], 2), (["left"], 2), (["down", "right"], 4)):
        script = "".join("%d tap pad.%s\n" % (130 + 6 * i, b) for i, b in enumerate(presses))
        script += "%d tap pad.a\n" % (130 + 6 * len(presses))
        p, r = run_with_report([FIXED_STEP, "--headless", "--frames", str(frames + 40)], script=script, program=program)
        states = r["menu"]["states"]
        check(p.returncode == 0 and states.get("480") == decided,
              "after %s and decide, state 480 is %s, not %d" % (presses, states.get("480"), decided), p)


def menu_dialog(report, name):
    for d in report["menu"]["dialogs"]:
        if d["name"] == name:
            return d
    return None


def case_menu_key_guide_yes_no():
    # The menu-rectangle variant's yes/no box under the key guide and the one-line help,
    # which show the sample banks' texts of id 41000; the box starts on yes and menu input
    # bit 3 (the pad's right) moves it to no. The lines too long for their boxes pan.
    program = program_with_variant("menu-rectangle")
    # After the title road's notices (the key guide hides while a general dialog is up).
    frames = 300
    p, r = run_with_report(["--headless", "--frames", str(frames)], program=program)
    check(p.returncode == 0 and r["frames"] == frames, "the run: %s" % r.get("exit_reason"), p)
    guide, help, box = (menu_dialog(r, n) for n in ("keyguide", "linehelp", "yesno"))
    # The key guide's line fits its box (measured with the sample's fonts): it stands.
    check(guide == {"name": "keyguide", "class": "ZarnMenuDlgKeyGuide", "visible": True, "text": "Choose: Yes or No",
                    "overflow": 0, "shift": 0, "offset": 0}, "the key guide: %s" % guide, p)
    check(help is not None and (help["class"], help["visible"], help["text"]) ==
          ("ZarnMenuDlgOneLineHelp", True, "Answer the question"), "the one-line help: %s" % help, p)
    # The help's line "Answer the question" in the 10-point font (the sample's 24-unit
    # font drawn from DejaVu Sans at 20 pixels an em: its letters' advances sum to 205
    # units, 85.42 at 10 points) runs 25.42 units past its 60-unit box and pans: the same
    # id each frame moves its scroll offset on by 1.5 an update, and the line is moved left
    # by that offset + 90 (held for the first 60 updates), never past its end.
    check(abs(help["overflow"] - (205 * 10 / 24 - 60)) < 0.01, "the help's overflow: %s" % help, p)
    check(-215.0 < help["offset"] <= 0.0, "the help's scroll is out of its cycle: %s" % help, p)
    check(abs(help["shift"] - max(-help["overflow"], min(0.0, help["offset"] + 90.0))) < 0.001,
          "the help's shift is not its scroll's: %s" % help, p)
    late_help = help
    # The environment-option system's news ticker, a scrolling text made by its layout's
    # control class: "Travellers_rest_at_the_bonfire" (300 units at 20 pixels an em, 125
    # at 10 points) in a 60-unit box at its scroll setting 10, one unit an update; it
    # stands for 60 updates, pans to its end (65 units), stands 60 more and starts over (a
    # 185-update cycle).
    ticker = menu_dialog(r, "ticker")
    check(ticker is not None and len(ticker["scroll_texts"]) == 1, "the ticker: %s" % ticker, p)
    news = ticker["scroll_texts"][0]
    overflow = 300 * 10 / 24 - 60
    check(news["speed"] == 1 and abs(news["overflow"] - overflow) < 0.01 and
          -(120.0 + overflow) < news["offset"] <= 0.0,
          "the ticker's scroll: %s" % news, p)
    check(abs(news["shift"] - max(-news["overflow"], min(0.0, news["offset"] + 60.0))) < 0.001,
          "the ticker's shift is not its scroll's: %s" % news, p)
    check(box is not None and box["class"] == "ZarnMenuDlgYesNoMsgbox" and box["choice"] == "yes",
          "the yes/no box without input: %s" % box, p)
    # The sample's menu colour table holds the rows the widgets name.
    check(r["menu"]["colours"] == {"60": "ffffc840", "65": "ff60a0ff", "66": "ffff5050"},
          "the menu colours: %s" % r["menu"]["colours"], p)
    # 20 frames earlier the help's scroll stood elsewhere in its cycle.
    p, r = run_with_report(["--headless", "--frames", str(frames - 20)], script="100 tap pad.right\n", program=program)
    box = menu_dialog(r, "yesno")
    check(p.returncode == 0 and box is not None and box["choice"] == "no", "after bit 3: %s" % box, p)
    help = menu_dialog(r, "linehelp")
    check(help is not None and help["offset"] != late_help["offset"],
          "the help's scroll at frames %d and %d: %s, %s" % (frames - 20, frames, help, late_help), p)


def case_menu_slider_arrows_and_icon():
    # The menu-rectangle variant's environment-option system: a slider made by name, whose
    # knob (20 wide on a track from 100 to 300) its menu script moves a third of the range
    # on at each fresh press of the pad's right; an arrow dialog whose arrows show the ways
    # left (right only at the start, both between, left only at the end); and an item-select
    # object given icon 7, 42, 3 and -1 in turn, which shows the atlas's cell of each icon
    # the icon atlas holds (7 and 42) and hides itself for the others.
    program = program_with_variant("menu-rectangle")
    # The presses come well after the menus have opened (before frame 100 as a rule).
    frames = 260
    cases = ((0, 0, 100, (False, True), (7, True, [64, 0, 96, 32])),
             (1, 33, 160, (True, True), (42, True, [0, 32, 32, 64])),
             (2, 66, 220, (True, True), (3, False, None)),
             (4, 99, 280, (True, False), (-1, False, None)))
    for taps, value, knob, arrows, icon in cases:
        script = "".join("%d tap pad.right\n" % (160 + 10 * i) for i in range(taps)) or None
        p, r = run_with_report(["--headless", "--frames", str(frames)], script=script, program=program)
        check(p.returncode == 0 and r["frames"] == frames, "the run: %s" % r.get("exit_reason"), p)
        slider, shown, icons = menu_dialog(r, "slider"), menu_dialog(r, "arrows"), menu_dialog(r, "icons")
        check(slider is not None and slider["class"] == "ZarnMenuDlgSlider" and
              (slider["value"], slider["knob_left"]) == (value, knob),
              "after %d presses the slider is %s, not at %d with its knob at %d" % (taps, slider, value, knob), p)
        check(shown is not None and shown["class"] == "ZarnMenuDlgArrowShow" and
              (shown["left"], shown["right"]) == arrows, "after %d presses the arrows: %s" % (taps, shown), p)
        check(icons is not None and len(icons["icons"]) == 1, "the icon dialog: %s" % icons, p)
        got = icons["icons"][0]
        check((got["id"], got["visible"]) == icon[:2] and (icon[2] is None or got["texture"] == icon[2]),
              "after %d presses the icon is %s, not %s" % (taps, got, icon), p)


def online_name():
    """The online name the local platform gives the process's user, signed in locally: the
    user's name, at most 15 characters."""
    return pwd.getpwuid(os.geteuid()).pw_name[:15]


def save_file():
    # The title names the save folder's user level after the online name (separators and
    # control characters as "_", a name of dots alone adds no level).
    level = "".join("_" if c in "/\\:" or ord(c) < 0x20 or ord(c) == 0x7F else c for c in online_name())
    if level.strip(".") == "":
        level = ""
    return os.path.join(SCRATCH, "documents", "OSTR", "Gloamward", level, "GLOAM0005.sl2")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


# The title polls the save library every 1.2 s of game time while the library writes in
# real time: runs that wait for it get frames enough for a loaded machine.
SAVE_FRAMES = 1500


def case_save_file_round_trip():
    # A first start creates the save file in the empty documents folder through the save
    # library: the icon and the eleven zeroed entries of 393216 bytes, each with its digest.
    p, r = run_with_report(["--headless", "--frames", str(SAVE_FRAMES)])
    data = r["game_data"]
    check(p.returncode == 0 and data is not None and data["save_library"] == 1, "no save library: %s" % data, p)
    check(data["last_save_result"] == 0, "the save file was not created: %s" % data, p)
    path = save_file()
    check(os.path.exists(path), "no save file at %s" % path, p)
    created = read_bytes(path)
    check(len(created) > 11 * 393216, "the save file holds %d bytes" % len(created), p)
    check(data["profile_slots_used"] == [0] * 10, "slots in use after creation: %s" % data, p)
    # The achievement manager made at start-up ran its worker's start-up steps.
    check(data["achievements"] is not None and data["achievements"]["status"] == 4 and
          data["achievements"]["progress"] == 1.0, "achievements: %s" % data.get("achievements"), p)
    # The next start reads the profile entry back (Done) and writes nothing.
    p, r = run_with_report(["--headless", "--frames", str(SAVE_FRAMES)])
    data = r["game_data"]
    check(data["last_load_result"] == 0, "the profile entry did not load: %s" % data, p)
    check(read_bytes(path) == created, "reading the save file changed it", p)
    # A file damaged by the save file tool is reported broken (2) and never loaded: the
    # title makes a new file, which the start after it loads.
    tool = os.environ.get("GW_SAVEFILE")
    check(tool and os.path.exists(tool), "the save file tool is not given (GW_SAVEFILE)")
    variants = os.path.join(SCRATCH, "variants")
    os.makedirs(variants)
    made = subprocess.run([tool, "variants", path, variants], capture_output=True, text=True, timeout=120)
    check(made.returncode == 0, "gw_savefile variants failed", made)
    for name in ("truncated", "bad-signature"):
        shutil.copyfile(os.path.join(variants, name + ".sl2"), path)
        p, r = run_with_report(["--headless", "--frames", str(SAVE_FRAMES)])
        data = r["game_data"]
        check(data["last_load_result"] == 2, "the %s file did not read as broken: %s" % (name, data), p)
        check(data["last_save_result"] == 0 and read_bytes(path) != read_bytes(os.path.join(variants, name + ".sl2")),
              "the %s file was not replaced: %s" % (name, data), p)
        p, r = run_with_report(["--headless", "--frames", str(SAVE_FRAMES)])
        check(r["game_data"]["last_load_result"] == 0, "the new file did not load: %s" % r["game_data"], p)


def case_saves_folder_cannot_be_made():
    # A file stands where the documents folder should be, so the saves folder cannot be
    # made. The start says so on the standard error with the level that could not be made
    # and why; the report says it too; the title asks whether to play on without saving
    # (answered yes here, as every dialog of the title road is), goes on to the title with
    # saving off, and nothing says a save was written.
    documents = os.path.join(SCRATCH, "documents")
    with open(documents, "w") as f:
        f.write("not a folder\n")
    p, r = run_with_report(["--headless", "--frames", "400"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    # The saves folder with its user level (the online name's).
    line = ("gloamward: the saves folder %s cannot be made (%s: a file of that name is in the way); "
            "the game cannot save" % (os.path.dirname(save_file()), documents))
    told = [l for l in p.stderr.splitlines() if "saves folder" in l]
    check(told == [line], "the start-up line: %s" % told, p)
    folders = r["known_folders"]
    check(folders["saves"]["made"] is False and folders["saves"]["not_made"] == documents and
          folders["saves"]["reason"] == "a file of that name is in the way" and folders["settings"]["made"] is True,
          "the report's folders: %s" % folders, p)
    data = r["game_data"]
    # (The question is answered as it is asked, before it shows: its words are read in
    # gloamward_road_check's saves_folder_missing_plays_on_without_saving.)
    created = [e["frame"] for e in r["title"]["events"] if e["what"] == "dialog_message" and e["value"] == 47112]
    check(not created and title_events(r, "title_open") and r["game"]["save_enabled"] == 0,
          "the title did not go on without saving: %s %s" % (r["title"]["events"], r["game"]), p)
    saves = data["slot_saves"]
    check(saves["written"] == 0 and not saves["image_kept"] and r["kept_aside"]["saves"] == [] and
          r["save_stop"] == {"kept_images_written": 0, "not_written": [], "session_thread_left": False}, "a save is claimed: %s %s" % (saves, r["save_stop"]), p)
    check("kept as" not in p.stderr and "saved" not in p.stdout, "a line claims a save", p)
    written = [os.path.join(d, n) for d, _, names in os.walk(SCRATCH) for n in names if n.endswith(".sl2")]
    check(not written and os.path.isfile(documents), "save files: %s" % written, p)


def case_damaged_save_kept_aside():
    # A save file cut short at 2 MB: the title asks its question, answered with its first
    # button (decide) as every dialog of the title road is here, and makes a new file. The
    # damaged one is kept first, byte for byte, beside it under a name of its own; the
    # program says where on its standard error and in the report.
    p, r = run_with_report(["--headless", "--frames", str(SAVE_FRAMES)])
    check(r["game_data"]["last_save_result"] == 0, "the save file was not created: %s" % r["game_data"], p)
    path = save_file()
    check(os.path.exists(path) and os.path.getsize(path) > 2 * 1024 * 1024, "no save file of more than 2 MB", p)
    with open(path, "r+b") as f:
        f.truncate(2 * 1024 * 1024)
    cut = read_bytes(path)
    p, r = run_with_report(["--headless", "--frames", str(SAVE_FRAMES)])
    data = r["game_data"]
    check(data["last_load_result"] == 2, "the cut file did not read as broken: %s" % data, p)
    folder = os.path.dirname(path)
    kept = [os.path.join(folder, n) for n in os.listdir(folder) if n.startswith("GLOAM0005.sl2.damaged-")]
    check(len(kept) == 1, "kept aside: %s (the folder holds %s)" % (kept, os.listdir(folder)), p)
    check(re.fullmatch(r"GLOAM0005\.sl2\.damaged-\d{8}-\d{6}", os.path.basename(kept[0])) is not None,
          "the kept file's name: %s" % kept[0], p)
    check(read_bytes(kept[0]) == cut, "the kept file is not the damaged file byte for byte", p)
    told = [line for line in p.stderr.splitlines() if "is kept as" in line]
    check(told == ["gloamward: save file %s is damaged; it is kept as %s before a new one is written" % (path, kept[0])],
          "the line that says where: %s" % told, p)
    check(r["kept_aside"] == {"saves": [{"file": path, "kept": kept[0]}], "settings": None},
          "the report: %s" % r.get("kept_aside"), p)
    # The new file is sound: the next start loads it and keeps nothing more.
    check(data["last_save_result"] == 0 and read_bytes(path) != cut, "the file was not made again: %s" % data, p)
    p, r = run_with_report(["--headless", "--frames", str(SAVE_FRAMES)])
    check(r["game_data"]["last_load_result"] == 0, "the new file did not load: %s" % r["game_data"], p)
    check(r["kept_aside"]["saves"] == [] and "is kept as" not in p.stderr, "a sound file was kept: %s" % r["kept_aside"], p)
    check(sorted(n for n in os.listdir(folder) if ".damaged-" in n) == [os.path.basename(kept[0])] and
          read_bytes(kept[0]) == cut, "the kept file changed", p)


def case_garbage_settings_kept_aside():
    # A settings file of garbage (no settings text: zero bytes among others) is renamed
    # aside, one line says so with both paths as the player knows them (no drive letter,
    # no backslashes), and the game starts with the defaults, which make a new file.
    p = run(["--headless", "--frames", "5"])
    check(p.returncode == 0, "the first start failed", p)
    path = settings_file(SCRATCH)
    check(path is not None, "no settings file after a start", p)
    defaults = ini_values(path)
    garbage = bytes((i * 37 + 11) % 256 for i in range(3000))
    with open(path, "wb") as f:
        f.write(garbage)
    p, r = run_with_report(["--headless", "--frames", "60"])
    check(p.returncode == 0 and r["frames"] == 60, "the game did not start: %s" % r.get("frames"), p)
    folder = os.path.dirname(path)
    kept = [os.path.join(folder, n) for n in os.listdir(folder) if n.startswith("Gloamward.ini.unreadable-")]
    check(len(kept) == 1 and read_bytes(kept[0]) == garbage, "kept aside: %s" % os.listdir(folder), p)
    lines = [line for line in p.stderr.splitlines() if "settings file" in line]
    check(lines == ["gloamward: settings file %s cannot be read as settings; it is kept as %s and the defaults are used"
                    % (path, kept[0])], "the line that says so: %s" % lines, p)
    check("Z:" not in lines[0] and "\\" not in lines[0], "the line's paths: %s" % lines[0], p)
    check(r["kept_aside"]["settings"] == kept[0], "the report: %s" % r.get("kept_aside"), p)
    check(ini_values(path) == defaults, "the new settings file: %s" % ini_values(path), p)


# The debug menu over the game: closed, it draws nothing; L3 held with Start opens it;
# the pad's directions move its cursor, A enters a page and B leaves it.
MENU_OPEN_AT = 530
# Where the character page's "[Draw](*)" entry and, on the draw page, the dummy-polygon
# switch stand (the test checks that it reached them).
DRAW_PAGE_ENTRY = 13
DUMMY_SWITCH_ENTRY = 16
# The skeleton switch on a character's "Animation" page (after the play speed and the id line).
SKELETON_SWITCH_ENTRY = 2


# The menu's modifier key: the entries labelled "□+○" act on the decide key (pad A) pressed
# while it (pad X) is held.
MENU_MODIFIER = "x"


def debug_menu_script(downs_to_chr_dbg, player_path, open_at=MENU_OPEN_AT, hold_last=None):
    """The input script that opens the menu at open_at, walks to CHR DBG and back, then
    decides down the page path; with hold_last naming a pad button, that button is held
    from the frame before the path's last decide to the frame after it."""
    lines = ["%d down pad.ls" % open_at, "%d tap pad.start" % (open_at + 1), "%d up pad.ls" % (open_at + 3)]
    frame = open_at + 6

    def tap(button, wait=3):
        nonlocal frame
        lines.append("%d tap pad.%s" % (frame, button))
        frame += wait

    for _ in range(downs_to_chr_dbg):
        tap("down")
    tap("a", 6)
    tap("b", 6)
    # From CHR DBG's line to the first step of the player's page path, then down it.
    at = downs_to_chr_dbg
    for n, index in enumerate(player_path):
        while at > index:
            tap("up")
            at -= 1
        while at < index:
            tap("down")
            at += 1
        held = hold_last is not None and n == len(player_path) - 1
        if held:
            lines.append("%d down pad.%s" % (frame, hold_last))
            frame += 1
        tap("a", 6 if not held else 2)
        if held:
            lines.append("%d up pad.%s" % (frame, hold_last))
            frame += 4
        at = 0
    return "\n".join(lines) + "\n", frame


class DebugMenuWalk:
    """One launch's walk through several debug menu pages. The script opens the menu at
    open_at and walks to CHR DBG and back (as debug_menu_script does); each visit() then
    goes from the shown page to the page at an index path (B up to the pages both paths
    share, then down with A, the cursor moved from where that page left it: every page
    keeps its cursor), moves the cursor and taps on it, stays `stay` frames and (unless
    told not to) leaves the page (B). The
    report's "page_visits" holds every page shown, as on its last frame; visit() gives
    the index of the visit its page is (each A into a page and each B starts one)."""

    def __init__(self, downs_to_chr_dbg, open_at=MENU_OPEN_AT):
        self.lines = ["%d down pad.ls" % open_at, "%d tap pad.start" % (open_at + 1), "%d up pad.ls" % (open_at + 3)]
        self.frame = open_at + 6
        self.cursors = {}
        self.shown = []
        self.visits = 1  # the root as the menu opens
        self.move_cursor((), downs_to_chr_dbg)
        self.tap("a", 6)
        self.visits += 1
        self.tap("b", 6)
        self.visits += 1

    def tap(self, button, wait=3):
        if button.endswith("+x"):
            self.lines += ["%d down pad.x" % self.frame, "%d tap pad.%s" % (self.frame + 1, button[:-2]),
                           "%d up pad.x" % (self.frame + 3)]
            self.frame += 6
            return
        self.lines.append("%d tap pad.%s" % (self.frame, button))
        self.frame += wait
        page = tuple(self.shown)
        if button == "down":
            self.cursors[page] = self.cursors.get(page, 0) + 1
        elif button == "up":
            self.cursors[page] = self.cursors.get(page, 0) - 1

    def move_cursor(self, page, index):
        at = self.cursors.get(tuple(page), 0)
        while at > index:
            self.tap("up")
            at -= 1
        while at < index:
            self.tap("down")
            at += 1

    def wait_until(self, frame):
        self.frame = max(self.frame, frame)

    def visit(self, path, cursor=None, taps=(), stay=10, leave=True):
        path = list(path)
        common = 0
        while common < min(len(path), len(self.shown)) and path[common] == self.shown[common]:
            common += 1
        while len(self.shown) > common:
            self.tap("b", 6)
            self.shown.pop()
            self.visits += 1
        while len(self.shown) < len(path):
            self.move_cursor(self.shown, path[len(self.shown)])
            self.tap("a", 6)
            self.shown.append(path[len(self.shown)])
            self.visits += 1
        if cursor is not None:
            self.move_cursor(self.shown, cursor)
        for button in taps:
            self.tap(button)
        self.frame += stay
        visit = self.visits - 1
        # Leaving the page at once keeps the visit as the page stood after the taps (the
        # next walk would move its cursor on it first).
        if leave and self.shown:
            self.tap("b", 6)
            self.shown.pop()
            self.visits += 1
        return visit

    def script(self):
        return "\n".join(self.lines) + "\n", self.frame


def page_visit(r, index, p=None):
    visits = r["debug_menu"]["page_visits"]
    check(index < len(visits), "the walk showed %d pages, not %d: %s" % (len(visits), index + 1,
                                                                       [v["page"] for v in visits]), p)
    return visits[index]


def case_debug_menu_over_the_game():
    # Without input the menu stays closed and draws nothing; the report shows the root.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(MENU_OPEN_AT - 10)])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    menu = r.get("debug_menu")
    check(menu is not None and not menu["open"] and menu["open_frames"] == 0 and not menu["screen_texts"],
          "the closed menu: %s" % menu, p)
    check(menu["page"] == "ROOT", "the closed menu shows %r" % menu["page"], p)
    entries = menu["entries"]
    for title in ("CHR DBG", "WORLD CHR MAN", "TASK MAN", "GAME MAN", "GAME REND", "GI MAP MAKER"):
        check(title in entries, "the root has no %r: %s" % (title, entries), p)
    check(entries.index("TASK MAN") < entries.index("GAME MAN") < entries.index("WORLD CHR MAN"),
          "the root's pages are not in the order they are made: %s" % entries, p)
    path = menu["player_page_path"]
    check(path and entries[path[0]] == "WORLD CHR MAN", "the player's page is not under WORLD CHR MAN: %s" % path, p)

    # One launch walks the player's page, its animation controller's page (the skeleton
    # switch turned on) and its draw page (the dummy-polygon switch turned on), each
    # checked as it stood when the walk left it. The skeleton comes before the dummy
    # polygon, whose axes are lines too.
    # The Animation node's place on the player's page, from the closed menu's tree.
    animation = node_path(menu, "Animation", path)
    check(len(animation) == len(path) + 1, "the Animation node is not on the player's page: %s" % animation, p)
    walk = DebugMenuWalk(entries.index("CHR DBG"))
    at_player = walk.visit(path)
    at_animation = walk.visit(animation + [0], SKELETON_SWITCH_ENTRY, ["right"])
    at_draw = walk.visit(path + [DRAW_PAGE_ENTRY], DUMMY_SWITCH_ENTRY, ["right"])
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(walk.frame + 10)],
                           script=walk.script()[0])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    menu = r["debug_menu"]
    check(menu["open"] and menu["open_frames"] > 0, "the menu did not open: %s" % menu, p)
    seen = menu["pages_seen"]
    check(seen[:3] == ["ROOT", "ROOT / CHR DBG", "ROOT"], "the walk to CHR DBG and back: %s" % seen, p)
    player_page = page_visit(r, at_player, p)
    check(player_page["page"].startswith("ROOT / WORLD CHR MAN / ") and player_page["page"] == seen[at_player],
          "the view is not on the player's page: %r (%s)" % (player_page["page"], seen), p)
    # The visit's last frame's screen layer holds the page's header lines and its first
    # lines, the player's live values among them.
    texts = player_page["screen_texts"]
    title = player_page["page"].split(" / ")[-1]
    check(["\u25a0" + title, "\u25a0WORLD CHR MAN", "\u25a0ROOT"] == texts[:3], "the header lines: %s" % texts[:4], p)
    shown = [e for e in player_page["entries"] if e in texts]
    check(len(shown) >= 4 and player_page["entries"][0] in texts, "the page's lines are not drawn: %s" % texts, p)
    hp = [t for t in texts if t.startswith("HP : [")]
    player_hp = r["player"]["hp"]
    check(hp and ("[%d / " % player_hp) in hp[0], "no live HP line of the player (hp %s): %s" % (player_hp, hp), p)

    # The player's "Animation" node opens with the animation controller's page: its skeleton
    # switch turned on draws a line from every bone to its parent through the world's debug
    # drawer (the player's page alone draws none).
    player_entries, baseline = player_page["entries"], player_page["world_drawing"]["lines"]
    check("Animation" in player_entries and player_entries.index("Animation") == animation[-1],
          "the player's page has no Animation entry at %d: %s" % (animation[-1], player_entries), p)
    menu = page_visit(r, at_animation, p)
    check(menu["page"].endswith(" / Animation / Animation"), "not on the player's animation controller page: %r (%s)" % (menu["page"], seen), p)
    switch = menu["entries"][menu["cursor"]] if menu["cursor"] >= 0 else ""
    check("Draw Skeleton" in switch, "the cursor is on %r, not the skeleton switch" % switch, p)
    lines = menu["world_drawing"]["lines"]
    check(lines > baseline, "the skeleton is not drawn: %d lines against %d without it" % (lines, baseline), p)

    # The player's "[Draw](*)" entry builds the draw page; its dummy-polygon switch turned
    # on (right) draws the axes and the reference id of the player's dummy polygon (990 in
    # the sample model) through the same drawer.
    menu = page_visit(r, at_draw, p)
    check(menu["page"].endswith(" / Draw"), "not on the player's draw page: %r (%s)" % (menu["page"], seen), p)
    switch = menu["entries"][menu["cursor"]] if menu["cursor"] >= 0 else ""
    check(switch.startswith("Draw Dummy Polygon : ON"), "the cursor is on %r, not the switch turned on" % switch, p)
    drawing = menu["world_drawing"]
    check("990" in drawing["texts"] and drawing["shapes"] >= 1, "the dummy polygon is not drawn: %s" % drawing, p)
    check(r["debug_menu"]["page_visits_dropped"] == 0, "the walk's pages were dropped: %s" % seen, p)


def enemy_think(r):
    thinks = [t for t in (r.get("ai") or {}).get("thinks", []) if t["character"] == "c2230_0000"]
    check(len(thinks) == 1, "no think for the sample enemy: %s" % r.get("ai"))
    return thinks[0]


def drawn_segments(menu):
    return [((e[0], e[1], e[2]), (e[3], e[4], e[5])) for e in menu["world_drawing"]["line_ends"]]


def has_segment(segments, a, b, tolerance=0.01):
    def near(p, q):
        return all(abs(p[i] - q[i]) <= tolerance for i in range(3))
    return any((near(s, a) and near(e, b)) or (near(s, b) and near(e, a)) for s, e in segments)


# The think page's route switch: the agent page "NvmAgentPath" follows the think's own rows
# on its page "AI" and holds the switch first; the move-point switch "draw all move pnt" is
# row 9 of the goal page's "Chr Param".
THINK_AGENT_PAGE_ENTRY = 15
THINK_CHR_PARAM_PATH = [0, 1, 9]


def case_debug_menu_think_draws_the_route():
    # With the debug menu open over the game (L3 held with Start), the sample enemy's think
    # page "AI" (under its character page in WORLD CHR MAN) is reached; its agent page's
    # route switch turned on draws the enemy's found route through the world's debug drawer:
    # a line between each two of its points (mesh nodes at their centroids). The enemy finds
    # a route over the meshes once it goes for the player, some 1300 updates into the
    # visit; the menu opens later and the run is repeated later still until the route is
    # there when the menu shows.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(MENU_OPEN_AT - 10)])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    entries = r["debug_menu"]["entries"]
    think = enemy_think(r)
    path = think["debug_menu_path"]
    check(path and entries[path[0]] == "WORLD CHR MAN", "the think's page is not under WORLD CHR MAN: %s" % path, p)
    # One launch turns on the think's "draw all move pnt" switch, then its agent page's
    # route switch and stays on that page to the end; the route's later tries (the enemy
    # found none yet) are launches of their own, each opened later.
    walk = DebugMenuWalk(entries.index("CHR DBG"), open_at=MENU_OPEN_AT + 400)
    at_param = walk.visit(path + THINK_CHR_PARAM_PATH[:-1], THINK_CHR_PARAM_PATH[-1], ["right"], stay=20)
    open_at = 1700
    walk.wait_until(open_at)
    walk.visit(path + [THINK_AGENT_PAGE_ENTRY], 0, ["right"], stay=23, leave=False)
    script, last = walk.script()
    for attempt in range(4):
        p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(last)], script=script)
        check(p.returncode == 0, "exit code %d" % p.returncode, p)
        if attempt == 0:
            walked = r
        menu = r["debug_menu"]
        check(menu["page"].endswith(" / AI / NvmAgentPath"), "not on the think's agent page: %r (%s)"
              % (menu["page"], menu["pages_seen"]), p)
        switch = menu["entries"][menu["cursor"]] if menu["cursor"] >= 0 else ""
        check(switch.startswith("検索パス描画　Draw Path Finding Result ") and not switch.endswith("Off"),
              "the cursor is on %r, not the route switch turned on" % switch, p)
        route = enemy_think(r)["movement"]["route"]
        check(route["draw_path"] == 1, "the agent's route switch is off: %s" % route, p)
        if route["drawn_routes"]:
            break
        open_at += 300
        script, last = debug_menu_script(entries.index("CHR DBG"), path + [THINK_AGENT_PAGE_ENTRY, 0], open_at=open_at)
        script = script.rsplit("\n", 2)[0] + "\n%d tap pad.right\n" % (last - 6)
        last += 20
    check(route["drawn_routes"], "the enemy found no route by frame %d: %s" % (open_at, route), p)
    segments = drawn_segments(menu)
    for points in route["drawn_routes"]:
        for a, b in zip(points, points[1:]):
            check(has_segment(segments, a, b), "no line from %s to %s among the %d drawn: %s"
                  % (a, b, len(segments), segments[:40]), p)
    # The think's "draw all move pnt" switch draws its patrol's move points joined in order.
    r = walked
    check(r["debug_menu"]["page_visits_dropped"] == 0, "the walk's pages were dropped: %s" % r["debug_menu"]["pages_seen"])
    menu = page_visit(r, at_param)
    check(menu["page"].endswith(" / AI / GOAL / Chr Param"), "not on Chr Param: %r (%s)" % (menu["page"], r["debug_menu"]["pages_seen"]))
    think = enemy_think(r)
    check(think["draw_switches"] & 0x40, "the move-point switch is off: %s (%s)" % (think["draw_switches"], menu["entries"]))
    points = think["movement"]["move_points"]
    check(len(points) == 4, "the patrol's move points: %s" % points)
    segments = drawn_segments(menu)
    for a, b in zip(points, points[1:]):
        check(has_segment(segments, a, b), "no line between move points %s and %s: %s" % (a, b, segments[:40]))
    dists = [t for t in menu["world_drawing"]["texts"] if t.startswith("Dist:")]
    check(len(dists) == 4, "the move points' distances: %s" % menu["world_drawing"]["texts"])


def debug_menu_closed(open_at=MENU_OPEN_AT):
    """The closed menu's report just before a menu opened at open_at (its root entries,
    its tree's node paths and the index path to the local player's page). The visit's
    pages join the root as the world comes in (after its loads, about frame 240 to 300):
    a menu opened earlier has another root."""
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(open_at - 10)])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    menu = r.get("debug_menu")
    check(menu is not None and menu["player_page_path"], "no debug menu root: %s" % menu, p)
    check("CHR DBG" in menu["entries"], "the world is not in by frame %d: the root %s" % (open_at - 10, menu["entries"]), p)
    return menu


def debug_menu_root(open_at=MENU_OPEN_AT):
    """The closed menu's root entries and the index path to the local player's page (see
    debug_menu_closed)."""
    menu = debug_menu_closed(open_at)
    return menu["entries"], menu["player_page_path"]


def case_debug_menu_network_page():
    # The session manager's page "Network" under the root: without a session its state is
    # None, the member limit 4, nothing bound; its "Recieve Paket Info" lists the 60 kinds,
    # none taken; the leave, auto-matching and event-test items follow.
    tree = debug_menu_closed()
    entries = tree["entries"]
    check("Network" in entries, "no Network page at the root: %s" % entries)
    # One launch shows the page, then its packet list (its place on the page from the
    # closed menu's tree).
    network = [entries.index("Network")]
    packets = node_path(tree, "Recieve Paket Info", network)
    walk = DebugMenuWalk(entries.index("CHR DBG"))
    at_network = walk.visit(network)
    at_kinds = walk.visit(packets)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(walk.frame + 10)],
                           script=walk.script()[0])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(r["debug_menu"]["page_visits_dropped"] == 0, "the walk's pages were dropped: %s" % r["debug_menu"]["pages_seen"], p)
    menu = page_visit(r, at_network, p)
    check(menu["page"] == "ROOT / Network", "not on the Network page: %r (%s)" % (menu["page"], r["debug_menu"]["pages_seen"]), p)
    lines = menu["entries"]
    check(any(e.startswith("State : None(0)  Member Limit : 4") for e in lines), "the state line: %s" % lines, p)
    check("Recieve Paket Info" in lines and "Leave Session" in lines and "Debug AutoMatching \u3010OFF\u3011" in lines,
          "the page's items: %s" % lines, p)
    check(len(packets) == 2 and lines.index("Recieve Paket Info") == packets[-1],
          "the packet list is not the page's line %s: %s" % (packets, lines), p)
    menu = page_visit(r, at_kinds, p)
    check(menu["page"] == "ROOT / Network / Recieve Paket Info", "not on the packet list: %r" % menu["page"], p)
    kinds = menu["entries"]
    check(len(kinds) == 60 and kinds[32] == "PacketType[32] :  Count[ 0]  TotalSize[       0]Byte",
          "the packet kinds: %s" % kinds[:3], p)


def node_path(menu, title, under=None):
    """The index path of the first page titled so (below the page whose path is under)."""
    for n in menu["node_paths"]:
        if n["title"] == title and (under is None or n["path"][:len(under)] == under):
            return n["path"]
    check(False, "no page %r%s in the tree: %s" % (title, "" if under is None else " under %s" % under,
                                                  [n["title"] for n in menu["node_paths"]][:80]))


def case_debug_menu_ai_navigation_renderer_and_movie_pages():
    # With the debug menu open over the game (L3 held with Start), the pages of the AI,
    # navigation, renderer and movie are reached through the tree and act on the running
    # game: the block AI's sound page lists the sources, its switch turns their drawing on
    # and its action makes a test sound at the player (type 0, key 4: 10 m, 2 s), drawn as a
    # sphere; the team page shows the influence totals; the navigation page holds the hint
    # switches and the loaded area's node; the block navmesh page its matrix test; the
    # renderer's depth-of-field page its Gaussian weight lines; and the movie page's
    # two-button item reloads the movie list.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(MENU_OPEN_AT - 10)])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    root = r["debug_menu"]["entries"]
    tree = r["debug_menu"]
    block_ai = node_path(tree, "WorldBlockAi\u226am10_00\u226b")
    sound = node_path(tree, "\u901a\u5e38AI\u97f3", block_ai)
    team = node_path(tree, "TeamAi", block_ai)
    navi = node_path(tree, "WorldNvmMan")
    block = node_path(tree, "Block 00", navi)
    dof = node_path(tree, "\u88ab\u5199\u754c\u6df1\u5ea6")
    movie = node_path(tree, "Movie", [root.index("HG MAN")])
    # One launch walks the pages, each checked as it stood when the walk left it; the
    # movie page comes last, its reload read from the end-of-run report.
    walk = DebugMenuWalk(root.index("CHR DBG"))
    at_sound = walk.visit(sound, 0, ["right", "down", "down", "down", "a"])
    at_team = walk.visit(team, 0)
    at_navi = walk.visit(navi, 0, ["down"] * 5 + ["right"])
    at_block = walk.visit(block, 0, ["down", "down", "down", "right", "right", "right"])
    at_dof = walk.visit(dof, 0)
    at_movie = walk.visit(movie, 0, ["down"] * 6 + ["a+x"], stay=150)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(walk.frame + 10)],
                           script=walk.script()[0])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    seen = r["debug_menu"]["pages_seen"]
    check(r["debug_menu"]["page_visits_dropped"] == 0, "the walk's pages were dropped: %s" % seen, p)

    menu = page_visit(r, at_sound, p)
    check(menu["page"].endswith(" / \u901a\u5e38AI\u97f3"), "not on the sound page: %r (%s)" % (menu["page"], seen), p)
    lines = menu["entries"]
    check(len(lines) == 4 and lines[0] == "\u97f3\u6e90\u63cf\u753b: On" and lines[3] == "Create Sound[push enter]",
          "the sound page: %s" % lines, p)
    check(lines[1].startswith("\u30a2\u30af\u30c6\u30a3\u30d6\u306a\u97f3\u6570:") and int(lines[1].split(":")[1]) >= 1,
          "no active sound after the test sound: %s" % lines, p)
    check(any(l.startswith("Type:0 ") and " Range:" in l for l in lines[2].split("\n")), "the entry list: %r" % lines[2], p)
    check(menu["world_drawing"]["shapes"] >= 1, "the sources are not drawn: %s" % menu["world_drawing"], p)

    lines = page_visit(r, at_team, p)["entries"]
    check(len(lines) >= 8 and lines[5].startswith("\u7dcf\u653b\u6483\u5f71\u97ff\u529b ")
          and lines[6].startswith("\u7dcf\u53d6\u308a\u5dfb\u304d ") and lines[7].startswith("\u30c1\u30fc\u30e0\u5408\u8a08:"),
          "the team page's totals: %s" % lines, p)

    lines = page_visit(r, at_navi, p)["entries"]
    # (these switches say yes and no: "\u306f\u3044" and "\u3044\u3044\u3048")
    check(len(lines) > 6 and lines[5] == "<NAVI>\u691c\u7d22\u30d2\u30f3\u30c8\u30d1\u30fc\u30c4\u3092\u4f7f\u7528\u3059\u308b\uff1f \u3044\u3044\u3048"
          and lines[6] == "<NAVI>\u66f4\u65b0\u6642\u3001\u691c\u7d22\u30d2\u30f3\u30c8\u30d1\u30fc\u30c4\u3092\u4f7f\u7528\u3059\u308b\uff1f \u306f\u3044",
          "the hint switches (the first turned off): %s" % lines, p)
    check("World Area Nvm[AreaNo:10]" in lines, "no area node on the navigation page: %s" % lines, p)

    lines = page_visit(r, at_block, p)["entries"]
    check(lines[2:6] == ["Over write nvm mtx[push]", "Test Offset X:0.3", "Test Offset Y:0.0", "Test Offset Z:0.0"],
          "the block page's matrix test: %s" % lines, p)

    lines = page_visit(r, at_dof, p)["entries"]
    weights = {}
    for line in lines:
        for name in ("2nd Img Gauss Weight ", "Fin Img Gauss Weight "):
            if line.startswith(name):
                weights[name] = [float(x.split("[")[1].rstrip("]")) for x in line[len(name):].split()]
    check(len(weights) == 2 and all(len(w) == 8 for w in weights.values()), "the weight lines: %s" % lines, p)
    for name, w in weights.items():
        check(w[5:] == [0.0, 0.0, 0.0], "%s: the last three are not zero: %s" % (name, w), p)
        if any(w):  # with the image filter's depth of field: normalised over both sides
            check(abs(w[0] + 2 * sum(w[1:5]) - 1.0) < 0.002, "%s: not normalised: %s" % (name, w), p)

    lines = page_visit(r, at_movie, p)["entries"]
    check(len(lines) == 7 and lines[6] == "\u203bPush\u3010\u25a1+\u25cb\u3011\u30c7\u30d0\u30c3\u30b0movtae\u30ea\u30ed\u30fc\u30c9",
          "the movie page: %s" % lines, p)
    m = r["movie"]
    check(m["list_reloads"] == 1 and m["list_loaded"] and not m["list_reloading"] and m["list"] == 4,
          "the movie list was not taken again: %s" % m, p)


def write_replay_file(folder, number, text):
    """rcdwrite (GW_RCDWRITE) writes the description as folder/recordNN.rcd."""
    tool = os.environ.get("GW_RCDWRITE")
    check(tool and os.path.exists(tool), "the replay file writer is not given (GW_RCDWRITE)")
    description = os.path.join(SCRATCH, "record%02d.txt" % number)
    with open(description, "w") as f:
        f.write(text)
    made = subprocess.run([tool, description, os.path.join(folder, "record%02d.rcd" % number)],
                          capture_output=True, text=True, timeout=60)
    check(made.returncode == 0, "rcdwrite failed", made)


def write_replay_ghost_file(look=""):
    """The debug ghost's replay file, "replay:/record00.rcd" in a folder of the scratch
    folder, and the property file that gives the replay alias that folder (its path is
    returned): player 7 walking 24 samples from x = -1.5 by 0.2 a sample along z = 6, in
    arm style 3, gender 0, weapon 100000 in slot 0, an unknown id in slot 1 and the
    further `look` lines ("equip N id")."""
    folder = os.path.join(SCRATCH, "replay")
    os.makedirs(folder)
    samples = "".join("sample %d 0 %d 0 64 4294967295 4294967295\n" % (-150 + 20 * i, 600) for i in range(24))
    write_replay_file(folder, 0, "player 7\nstate 0x40000003\ngender 0\nequip 0 %d\nequip 1 424242\n%sname Wanderer\n%s"
                      % (100000, look, samples))
    properties = os.path.join(SCRATCH, "replay.properties")
    with open(properties, "w") as f:
        f.write("Core.IO.Alias.replay=%s/\n" % folder)
    return properties


def case_replay_file_ghost_plays():
    # A replay file the tools' writer made, in the folder the replay alias names (a
    # property file sets it), is played as the debug ghost: the online step's page "Create
    # Replay Ghost" under "GAME MAN" makes it from "replay:/record00.rcd". The ghost is of
    # type 3 without the fade, wears the file's look (its unknown weapon emptied), walks the
    # file's samples beside the player and is held off the fall; a file number without a
    # file makes none.
    properties = write_replay_ghost_file()
    tree = debug_menu_closed()
    entries = tree["entries"]
    game_man = [entries.index("GAME MAN")]
    page = node_path(tree, "Create Replay Ghost", game_man)

    def choose(record, stay):
        # GAME MAN shown, then on the page the file number stepped from -1 to the record's
        # and the item decided.
        walk = DebugMenuWalk(entries.index("CHR DBG"))
        at_game = walk.visit(game_man)
        walk.visit(page, 0, ["right"] * (record + 1) + ["down", "a"], stay=stay, leave=False)
        script, last = walk.script()
        p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(last), "--TLsysprop", properties],
                               script=script)
        check(p.returncode == 0, "exit code %d" % p.returncode, p)
        game_entries = page_visit(r, at_game, p)["entries"]
        check("Create Replay Ghost" in game_entries and len(page) == 2 and game_entries.index("Create Replay Ghost") == page[-1],
              "GAME MAN has no Create Replay Ghost page at %s: %s" % (page, game_entries), p)
        return p, r

    # File 0 made into a ghost, then about a hundred frames of play: ten samples of the 24.
    p, r = choose(0, 100)
    menu = r["debug_menu"]
    check(menu["page"] == "ROOT / GAME MAN / Create Replay Ghost" and
          menu["entries"] == ["Record Ctrl File# : 0", "Create Replay Ghost"] and menu["cursor"] == 1,
          "not on the page's item: %r %s" % (menu["page"], menu["entries"]), p)
    ghosts = r["session"]["ghosts"]
    check(ghosts["file_ghosts"] == 1 and ghosts["seen"] == 1, "no replay-file ghost was made: %s" % ghosts, p)
    check([(g["type"], g["samples"], g["player_no"]) for g in ghosts["list"]] == [(3, 24, 7)],
          "the ghost was not made as the file's: %s" % ghosts, p)
    check(len(ghosts["list"]) == 1, "the ghost list: %s" % ghosts["list"], p)
    ghost = ghosts["list"][0]
    check(ghost["type"] == 3 and not ghost["fade"] and ghost["samples"] == 24 and ghost["player_no"] == 7,
          "the ghost is not the file's: %s" % ghost, p)
    check(ghost["gender"] == 0 and ghost["equip_weapon"] == 100000, "the ghost does not wear the file's look: %s" % ghost, p)
    check(ghost["no_gravity"] and not ghost["finished"], "the ghost's state: %s" % ghost, p)
    check(ghost["model_drawn"] and ghost["in_scene"], "the ghost's models are in no scene: %s" % ghost, p)
    check(4 <= ghost["frames_played"] < 24, "the ghost did not play its samples: %s" % ghost, p)
    # It walks the file's line (x from -1.5 by 0.2 a sample, z 6) beside the player.
    x, y, z = ghost["position"]
    check(-1.6 <= x <= 3.3 and abs(z - 6.0) < 0.5 and abs(y) < 1.0, "the ghost is not on its samples: %s" % ghost, p)
    # File 1 does not exist: deciding the item makes no ghost.
    p, r = choose(1, 40)
    check(r["debug_menu"]["entries"][0] == "Record Ctrl File# : 1", "the file number: %s" % r["debug_menu"]["entries"], p)
    ghosts = r["session"]["ghosts"]
    check(ghosts["seen"] == 0 and ghosts["file_ghosts"] == 0 and ghosts["list"] == [],
          "a ghost was made without its file: %s" % ghosts, p)


# The words of the bonfire rest's event animation (7000) as the recorder keeps them: the
# event form (12 in the top four bits) and the id below.
REST_EVENT_WORD = 0xC0000000 | 7000
GHOST_OPEN_AT = 100
# The own recording goes up 25 s after the start (the first try finds the recorder empty),
# then every 8 s while the switch is on: two uploads and the second ghost's playback.
GHOST_FRAMES = 1300


def case_own_ghost_plays_the_recorded_rest():
    # The wandering-ghost database's page "徘徊幻影 DB" under the online manager's page
    # "ZarnNet" holds the three switches, the own recording's lifetime and tickets. Its
    # switch "自分の徘徊ゴースト常時表示するか" turned on, each upload of the player's own
    # recording also shows it as a wandering ghost (type 3). The player walks to the
    # bonfire and rests (its handler plays the sit-down event animation 7000 on the player):
    # the recorder keeps the rest in event form beside the player-state word (the arm
    # style one-hand) and the animation words, the uploaded record carries it, and the
    # player's own ghost plays it back as its own event animation.
    tree = debug_menu_closed()
    entries = tree["entries"]
    check("ZarnNet" in entries, "no ZarnNet page at the root: %s" % entries)
    page = node_path(tree, "徘徊幻影 DB", [entries.index("ZarnNet")])
    # Without the switch the rest is recorded all the same, and no own ghost walks. The
    # same run shows the online manager's page and the database's page before the walk
    # (the menu closed again, L3 held with Start, as in the run with the switch).
    # Fixed step: the debug menu's presses, the walk and the rest come at frames of the fixed
    # step's visit (the menu walk's frames are laid out from GHOST_OPEN_AT on).
    rest = BONFIRE_WALK + "720 tap pad.a\n"
    walk = DebugMenuWalk(entries.index("CHR DBG"), open_at=GHOST_OPEN_AT)
    at_online = walk.visit([entries.index("ZarnNet")])
    at_page = walk.visit(page, leave=False)
    script, last = walk.script()
    script += "%d down pad.ls\n%d tap pad.start\n%d up pad.ls\n" % (last, last + 1, last + 3)
    check(last + 3 < 600, "the menu is still open when the walk begins (frame %d)" % (last + 3))
    p, r = run_with_report([FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", str(GHOST_FRAMES)], script=script + rest)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(r["debug_menu"]["page_visits_dropped"] == 0, "the walk's pages were dropped: %s" % r["debug_menu"]["pages_seen"], p)
    online = page_visit(r, at_online, p)["entries"]
    check("徘徊幻影 DB" in online and len(page) == 2 and online.index("徘徊幻影 DB") == page[-1],
          "the online manager's page has no wandering-ghost page at %s: %s" % (page, online), p)
    menu = page_visit(r, at_page, p)
    check(menu["page"] == "ROOT / ZarnNet / 徘徊幻影 DB", "not on the wandering-ghost page: %r" % menu["page"], p)
    lines = menu["entries"]
    switch = [i for i, e in enumerate(lines) if e.endswith("<自分の徘徊ゴースト常時表示するか")]
    check(len(switch) == 1 and lines[switch[0]] == "【いいえ】<自分の徘徊ゴースト常時表示するか" and
          lines[:2] == ["【いいえ】<徘徊ゴースト送信禁止", "【いいえ】<徘徊ゴースト受信禁止"],
          "the page's switches: %s" % lines, p)
    check("【40.000[sec]】<自分の徘徊幻影初期寿命" in lines and "【8】<自分の徘徊幻影初期チケット枚数" in lines,
          "the page's tweakers: %s" % lines, p)
    ghosts = r["session"]["ghosts"]
    check(REST_EVENT_WORD in ghosts["recorded_form_words"], "the rest was not recorded: %s" % ghosts, p)
    check(ghosts["wandering_uploaded"] >= 1 and ghosts["wandering_spawned"] == 0 and ghosts["seen"] == 0,
          "an own ghost without the switch: %s" % ghosts, p)
    # Down to the switch, right turns it on, then the menu closes (L3 held with Start).
    script, last = debug_menu_script(entries.index("CHR DBG"), page + [switch[0]], open_at=GHOST_OPEN_AT)
    last = last - 6
    script = script.rsplit("\n", 2)[0] + "\n%d tap pad.right\n" % last
    script += "%d down pad.ls\n%d tap pad.start\n%d up pad.ls\n" % (last + 6, last + 7, last + 9)
    check(last + 9 < 600, "the menu is still open when the walk begins (frame %d)" % (last + 9))
    p, r = run_with_report([FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", str(GHOST_FRAMES)], script=script + rest)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    menu = r["debug_menu"]
    check(not menu["open"] and "ROOT / ZarnNet / 徘徊幻影 DB" in menu["pages_seen"], "the menu: %s" % menu["pages_seen"], p)
    # The menu's chords leave the lock-on alone, so the walk reaches the bonfire.
    check(r["hud"]["lock_changes"] == [], "the menu's chords worked the lock-on: %s" % r["hud"]["lock_changes"], p)
    ghosts = r["session"]["ghosts"]
    # The recorder: the rest in event form; every sample's player-state word is the game
    # data's arm style one-hand (1) with no second set chosen; the animation words name
    # where the lower body's animation stands in the character's package (0 the idle, 1 the
    # first walk, 9 the sit-down 7000 after the four walks, the back step 705, the guard 706,
    # the light attack 3244 and the death 6000).
    check(REST_EVENT_WORD in ghosts["recorded_form_words"], "the rest was not recorded: %s" % ghosts, p)
    recorder = ghosts["recorder"]
    check(recorder and all(sample[2] == 1 for sample in recorder), "the player-state words: %s" % recorder, p)
    # Every sample was taken in the sample block, m10_00_00_00.
    check(all(sample[4] == 10 << 24 for sample in recorder), "the samples' blocks: %s" % recorder, p)
    check({0, 1, 9} <= set(ghosts["recorded_anim_words"]), "the animation words: %s" % ghosts["recorded_anim_words"], p)
    # Each upload shows the own ghost: type 3 of the player's own record, which carries the
    # same player-state word and plays the rest as its own event animation.
    check(ghosts["wandering_uploaded"] >= 2 and ghosts["wandering_spawned"] == ghosts["wandering_uploaded"] and
          ghosts["wandering_ghosts"] == ghosts["seen"] >= 2, "the own ghosts: %s" % ghosts, p)
    check("replay ghost of type 3 made playing" in p.stdout and "player-state word 00000001" in p.stdout,
          "the own ghost's record: %s" % ghosts, p)
    check(ghosts["played_form_words"] == [REST_EVENT_WORD] and ghosts["ghost_event_anims"] == [7000],
          "the ghost did not play the rest: %s" % ghosts, p)


def case_debug_menu_close_leaves_the_lock_on():
    # The debug menu over the game has the pad: the chord that closes it (the left stick
    # pressed in, then Start) neither locks on nor opens the start menu; the lock-on
    # switch is the right stick pressed in.
    # The menu opens before the world plays (frame 100) and closes after the walk and the
    # camera turn that bring the sample enemy into view (as the HUD's lock-on case does);
    # only the later press of the switch with the menu closed locks on.
    close, lock, frames = 698, 720, 740
    script = "100 down pad.ls\n101 tap pad.start\n103 up pad.ls\n"
    script += "600 down W\n680 up W\n682 axis pad.rx -1\n694 axis pad.rx 0\n"
    script += "%d down pad.ls\n%d tap pad.start\n%d up pad.ls\n" % (close, close + 1, close + 3)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(lock - 5)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    menu, hud = r["debug_menu"], r["hud"]
    check(not menu["open"] and menu["open_frames"] > 0, "the menu did not open and close: %s" % menu, p)
    check(hud["lock_changes"] == [] and not hud["lock_on"], "the closing chord locked on: %s" % hud["lock_changes"], p)
    check(not (r.get("ingame_menu") or {}).get("changes", {}).get("8"),
          "the closing chord opened the start menu: %s" % r.get("ingame_menu"), p)
    script += "%d tap pad.rs\n" % lock
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    changes = r["hud"]["lock_changes"]
    check(len(changes) == 1 and changes[0][1] and lock <= changes[0][0] <= lock + 3,
          "the switch with the menu closed: %s" % changes, p)


def case_debug_menu_event_and_navigation_pages():
    tree = debug_menu_closed()
    entries = tree["entries"]
    game_man = [entries.index("GAME MAN")]
    event, nvm = node_path(tree, "EVENT", game_man), node_path(tree, "WorldNvmMan", game_man)
    nav_path = nvm + [3]
    # One launch walks GAME MAN, the region holder and the navigation manager's pages,
    # each checked as it stood when the walk left it.
    walk = DebugMenuWalk(entries.index("CHR DBG"))
    at_game = walk.visit(game_man)
    at_region = walk.visit(event + [2, 1])
    at_parts = walk.visit(nav_path)
    at_part = walk.visit(nav_path + [0], 0, ["right"])
    at_block = walk.visit(nvm + [4, 0])
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(walk.frame + 10)],
                           script=walk.script()[0])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    seen = r["debug_menu"]["pages_seen"]
    check(r["debug_menu"]["page_visits_dropped"] == 0, "the walk's pages were dropped: %s" % seen, p)
    # The event pages (under "GAME MAN") hold the region holder, "EVENT" / "Draw" /
    # "RegionDraw", with the page of the sample block's region, which the region built as
    # the block's layout came in.
    game_entries = page_visit(r, at_game, p)["entries"]
    check("EVENT" in game_entries and game_entries.index("EVENT") == event[-1],
          "GAME MAN has no EVENT page at %d: %s" % (event[-1], game_entries), p)
    menu = page_visit(r, at_region, p)
    check(menu["page"] == "ROOT / GAME MAN / EVENT / Draw / RegionDraw", "not on the region holder: %r (%s)"
          % (menu["page"], seen), p)
    check(any(e.endswith(shape) for e in menu["entries"] for shape in (":Sphere", ":Box", ":Cylinder", ":Circle", ":Rect")),
          "no region page under the holder: %s" % menu["entries"], p)

    # The navigation manager's page lists the sample blocks' mesh parts under "Parts"; a
    # part's "Draw Parts" switch turned on (right) fills its triangles and draws its root
    # box through the world's debug drawer.
    check("WorldNvmMan" in game_entries and game_entries.index("WorldNvmMan") == nvm[-1],
          "GAME MAN has no WorldNvmMan page at %d: %s" % (nvm[-1], game_entries), p)
    menu = page_visit(r, at_parts, p)
    check(menu["page"] == "ROOT / GAME MAN / WorldNvmMan / Parts" and menu["entries"],
          "no mesh part pages: %r %s" % (menu["page"], menu["entries"]), p)
    untouched = menu["world_drawing"]
    menu = page_visit(r, at_part, p)
    switch = menu["entries"][menu["cursor"]] if menu["cursor"] >= 0 else ""
    check(switch.startswith("\u30d1\u30fc\u30c4\u63cf\u753b\u3059\u308b\u304b Draw Parts \u306f\u3044"),
          "the cursor is on %r, not the part's draw switch turned on" % switch, p)
    drawing = menu["world_drawing"]
    check(drawing["triangles"] > untouched["triangles"] and drawing["shapes"] > untouched["shapes"],
          "the part's triangles are not drawn: %s against %s" % (drawing, untouched), p)

    # "Blocks" holds each built block's part connections and gate graph pages.
    menu = page_visit(r, at_block, p)
    check(menu["page"].startswith("ROOT / GAME MAN / WorldNvmMan / Blocks / Block ")
          and menu["entries"] == ["Parts Connection", "Gate Connection", "Over write nvm mtx[push]",
                                  "Test Offset X:0.0", "Test Offset Y:0.0", "Test Offset Z:0.0"],
          "the block's graph pages: %r %s" % (menu["page"], menu["entries"]), p)


def case_debug_menu_views():
    # Back hands the focus to view 1, which opens on view 0's page (the player's) in a window
    # of its own: B there leaves only view 1's page, and both windows draw, view 0's as the
    # inactive one.
    entries, path = debug_menu_root()
    script, last = debug_menu_script(entries.index("CHR DBG"), path)
    script += "%d tap pad.back\n%d tap pad.b\n" % (last, last + 6)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(last + 20)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    menu = r["debug_menu"]
    check(menu["focus_view"] == 1, "the focus did not move to view 1: %s" % menu["focus_view"], p)
    pages = menu["view_pages"]
    check(pages[0] == menu["page"] and pages[0].startswith("ROOT / WORLD CHR MAN / ") and pages[2] is None
          and pages[3] is None, "the views' pages: %s" % pages, p)
    check(pages[1] == pages[0].rsplit(" / ", 1)[0], "view 1 did not leave the player's page: %s" % pages, p)
    texts = menu["screen_texts"]
    title = pages[0].split(" / ")[-1]
    check("\u25a1" + title in texts and "\u25a0" + pages[1].split(" / ")[-1] in texts,
          "the two windows' headers are not drawn: %s" % texts[:8], p)


def case_info_stack_debug_tests_fill_requests():
    # The menu manager's page (MENU MAN) holds the information stack's page "Info Data":
    # the current index, a page for each of the five requests and the test actions, the
    # terms test and four information tests. Deciding "Info Test3" pushes a request: slot
    # 0 comes into use with button type 2, the first flag (the terms box's) and the text
    # "B0B0B0" and a line feed in two lines; the menu manager hands it to the terms box
    # (state 57 at 1). Nothing is requested before the press.
    tree = debug_menu_closed()
    entries = tree["entries"]
    check("MENU MAN" in entries, "no MENU MAN page at the root: %s" % entries)
    menu_man = entries.index("MENU MAN")
    info = node_path(tree, "Info Data", [menu_man])
    # One launch shows MENU MAN, then enters Info Data and decides its Info Test3.
    test3 = 9  # after the index, the five request pages, the terms test and two tests
    walk = DebugMenuWalk(entries.index("CHR DBG"))
    at_menu_man = walk.visit([menu_man])
    walk.visit(info, test3, stay=3, leave=False)
    press = walk.frame
    walk.tap("a")
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(press + 30)], script=walk.script()[0])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    menu = page_visit(r, at_menu_man, p)
    lines = menu["entries"]
    check(menu["page"] == "ROOT / MENU MAN" and "Info Data" in lines, "the MENU MAN page: %s" % lines, p)
    check(len(info) == 2 and lines.index("Info Data") == info[-1], "Info Data is not the page's line %s: %s" % (info, lines), p)
    page = r["debug_menu"]["entries"]
    check(r["debug_menu"]["page"] == "ROOT / MENU MAN / Info Data" and len(page) == 11 and
          page[0].startswith("Current Stack Idx : ") and page[1:6] == ["Info Data"] * 5 and
          page[6:] == ["Tos Test[push enter]"] + ["Info Test%d[push enter]" % k for k in range(1, 5)] and
          page[test3] == "Info Test3[push enter]",
          "the Info Data page: %s" % page, p)
    m = r["messages"]
    requests = m["info_requests"]
    check(len(requests) == 1 and requests[0]["slot"] == 0 and requests[0]["button_type"] == 2 and
          requests[0]["tos"] == 1 and requests[0]["lines"] == ["B0B0B0", "\n"] and press <= requests[0]["frame"] <= press + 3,
          "the requests filled: %s (pressed at %d)" % (requests, press), p)
    tos = m["tos_states"]
    check(tos and tos[0][1] == 1 and requests[0]["frame"] <= tos[0][0] <= requests[0]["frame"] + 3,
          "the terms box's state went %s" % tos, p)


# The in-play save and the title's load: the visit begins after the title has made the save
# file (about frame 240), the entry autosave runs on its fourth frame, and from then on the
# in-world step saves slot 0 whenever it is idle. The system menu's quit (QUIT_KEYS: the
# menu key opens the start menu, left and Return the system menu, up and Return its quit,
# whose question --answer-dialogs answers yes) returns to the title. After a --map visit
# the title's dialog does not open again, so its load game and profile list are stood in
# for by --load-slot there; a fresh start loads slot 0 through them (title_load_lines).
# The quit's keys go in from QUIT_AT frames after the world shows (the script waits for
# that line).
QUIT_AT = 300
QUIT_KEYS = [(0, "End"), (40, "Left"), (70, "Return"), (110, "Up"), (130, "Return")]
LOAD_FRAMES = 1800


def quit_script(after=QUIT_AT):
    """An input script that quits to the title through the system menu `after` frames past
    the world's showing, with the marks that let its wait go on (run's `marks`)."""
    path = os.path.join(SCRATCH, "world-shown")
    if os.path.exists(path):
        os.remove(path)
    lines = ["1 wait %s" % path] + ["%d tap %s" % (1 + after + at, key) for at, key in QUIT_KEYS]
    return "\n".join(lines) + "\n", [(WORLD_SHOWN_LINE, 1, path)]
# The saved map: the block the player stood on (its floor is open ground, so the in-world
# step keeps the player's resume position there).
SAVED_MAP = "m10_00_00_00"
START = (-1.5, 6.0)  # where the debug start places the player, on the floor
PLAYER_FIELDS = ("chr_type", "soul_lv", "soul", "total_get_soul", "hp", "max_hp", "vitality", "weapon_right",
                 "inventory_entries")


TITLE_OPEN_LINE = "gloamward: title open at frame"


def title_load_lines(at, opens=1, name="title-open"):
    """The script lines that load slot 0 as a player does at the title: at frame `at` a wait
    for the title's `opens`-th opening, then from TITLE_KEYS frames after it the title's
    press, its load game (where the cursor stands once there are saves) and the profile
    list's first row, each decided with pad A. Returns the lines and the mark that lets the
    wait go on (run's `marks`)."""
    path = os.path.join(SCRATCH, name)
    if os.path.exists(path):
        os.remove(path)
    load = at + TITLE_KEYS
    lines = ["%d wait %s" % (at, path)] + ["%d tap pad.a" % f for f in (load, load + 12, load + 90)]
    return lines, (TITLE_OPEN_LINE, opens, path)


def title_load_script(frames):
    """A fresh start's run that loads slot 0 through the title and the profile list."""
    lines, mark = title_load_lines(1)
    return run_with_report(["--headless", "--frames", str(frames)], script="\n".join(lines) + "\n", marks=[mark],
                           timeout=1200)


def case_save_in_play_load_from_title():
    save = ["--headless", "--map", "m10_00_00_00", "--load-slot", "0", "--frames", str(LOAD_FRAMES)]
    script, marks = quit_script()
    p, r = run_with_report(save, script=script, marks=marks, timeout=1200)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    system = [v for _, v in r["ingame_menu"]["changes"].get("42", [])]
    check(system[:3] == [1, 2, 4], "the system menu's quit row: %s" % system, p)
    quit_at = script_shift(p.stdout, 1) + QUIT_AT
    data = r["game_data"]
    game = r["game"]
    check(game["completed_saves"] >= 1 and data["profile_slots_used"][0] == 1,
          "slot 0 was never saved in play: %s %s" % (game, data), p)
    # The title's load of slot 0 (the first start's profile load found no file: 3).
    check(data["last_load_result"] == 0, "slot 0 did not load at the title: %s" % data, p)
    check(r["map"] is not None and r["map"]["name"] == SAVED_MAP and r["map"]["in_world"],
          "the loaded character does not play on the saved map: %s" % r.get("map"), p)
    # The play time went on from what was saved: the visit before the quit and the one after.
    check(data["play_time_ms"] > QUIT_AT * 1000 // 30, "play time %d ms (the quit from frame %d)"
          % (data["play_time_ms"], quit_at), p)
    saved = data
    path = save_file()
    # A fresh start loads slot 0 from the title: every block of the character compares
    # equal with what the first run saved (a block the reader did not take in would keep
    # the defaults of a start without a character, which differ).
    p, r = title_load_script(1100)
    loaded = r["game_data"]
    check(loaded["last_load_result"] == 0, "the fresh start did not load slot 0: %s" % loaded, p)
    check(r["map"] is not None and r["map"]["name"] == SAVED_MAP, "the fresh start's map: %s" % r.get("map"), p)
    # It plays on where the player stood (the first run's player never moved).
    player = r["player"]
    check(player is not None and math.hypot(player["position"][0] - START[0], player["position"][2] - START[1]) < 0.5,
          "the loaded player is not at its saved place: %s" % player, p)
    check(loaded["block_digests"] == saved["block_digests"],
          "the loaded blocks differ from the saved ones:\n  saved  %s\n  loaded %s"
          % (saved["block_digests"], loaded["block_digests"]), p)
    for name in PLAYER_FIELDS:
        check(loaded["player"][name] == saved["player"][name],
              "%s: saved %s, loaded %s" % (name, saved["player"][name], loaded["player"][name]), p)
    check(loaded["play_time_ms"] >= saved["play_time_ms"] - 60000, "play time %d ms after the load of %d ms"
          % (loaded["play_time_ms"], saved["play_time_ms"]), p)
    p, r = run_with_report(["--headless", "--frames", "300"])
    fresh = r["game_data"]
    check(fresh["block_digests"] != saved["block_digests"], "a start without a load has the saved blocks", p)
    # Slot 0 damaged by the save file tool (its entry's digest) reads as broken: it is never
    # loaded, no visit starts and the file stays as it was.
    tool = os.environ.get("GW_SAVEFILE")
    check(tool and os.path.exists(tool), "the save file tool is not given (GW_SAVEFILE)")
    damaged = os.path.join(SCRATCH, "damaged.sl2")
    made = subprocess.run([tool, "damage-entry", path, "USER_DATA000", damaged], capture_output=True, text=True,
                          timeout=120)
    check(made.returncode == 0, "gw_savefile damage-entry failed", made)
    shutil.copyfile(damaged, path)
    p, r = title_load_script(1100)
    data = r["game_data"]
    check(data["last_load_result"] == 2, "the damaged slot did not read as broken: %s" % data, p)
    check(r["map"] is None or not (r["map"]["in_world"] or r["map"]["playing"]),
          "a visit started from the damaged slot: %s" % r.get("map"), p)
    check(data["block_digests"] == fresh["block_digests"], "the damaged slot changed the game data: %s" % data, p)
    check(read_bytes(path) == read_bytes(damaged), "the damaged file was changed on disk", p)



# The autosave: the in-world step asks for a save of slot 0 whenever it is idle and the
# clock moved on (every few frames); the save side writes a slot at most once an interval
# (SAVE_INTERVAL seconds after its last completed write) with the newest image asked for,
# writes the saves that come with an option save (the entry save, a block change, a rest,
# the quit) at once, and writes a kept image before the program stops.
SAVE_INTERVAL = 6


def slot_saves(r, p):
    saves = r["game_data"].get("slot_saves")
    check(saves is not None, "no slot save counts: %s" % r["game_data"], p)
    return saves


def case_autosave_coalesces_and_keeps_the_latest_state():
    # Runs of 1000 and 3000 frames in the world with a walk: the writes are one an
    # interval, and what the longer run wrote beyond the shorter one (the kernel's count of
    # the bytes the process handed to write calls, everything included; the file is 4.3 MB)
    # is at most 60 MB a minute of the time it ran longer.
    # The runs go by the fixed-step clock: their time is the game's, a thirtieth of a second
    # a frame (a player's minute of walking), however fast the machine runs them.
    runs = []
    for frames in (1000, 3000):
        p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)],
                               script="600 down W\n680 up W\n", timeout=1200)
        seconds = r["frames"] / 30.0
        check(p.returncode == 0 and r["map"]["in_world"], "the run: %s" % r.get("map"), p)
        saves = slot_saves(r, p)
        check(saves["coalesced"] >= 10 and saves["written"] >= 2, "the autosaves: %s in %.1f s" % (saves, seconds), p)
        check(saves["written"] <= seconds / SAVE_INTERVAL + 4, "written more than once an interval: %s in %.1f s"
              % (saves, seconds), p)
        written = r["game_data"]["process_writes"]["wchar"]
        check(written > 0, "no count of the process's writes: %s" % r["game_data"]["process_writes"], p)
        runs.append((seconds, written, saves))
    (short_s, short_w, _), (long_s, long_w, saves) = runs
    check(long_s > short_s + 10, "the longer run took %.1f s, the shorter %.1f s" % (long_s, short_s))
    per_minute = max(0, long_w - short_w) * 60.0 / (long_s - short_s)
    print("autosave: %d slot writes, %d coalesced in %.1f s; %.1f MB written a minute in the world (%d bytes in %.1f s, %d in %.1f s)"
          % (saves["written"], saves["coalesced"], long_s, per_minute / 1e6, long_w, long_s, short_w, short_s))
    check(per_minute <= 60e6, "%.1f MB written a minute: %s" % (per_minute / 1e6, runs), p)
    # After a quit: the run ends a moment after the walk, the newest image still kept (the
    # last write came earlier); the stop writes it, and a new start loads the player where
    # the run left it.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "780"],
                           script="600 down W\n700 up W\n", timeout=1200)
    check(p.returncode == 0 and r["player"] is not None and r["player"]["landed"], "the walk: %s" % r.get("player"), p)
    saves = slot_saves(r, p)
    at_end = r["player"]["position"]
    check(math.hypot(at_end[0] - START[0], at_end[2] - START[1]) > 1.0, "the walk moved the player to %s" % at_end, p)
    p, r = run_with_report(["--headless", "--load-slot", "0", "--frames", "600"], timeout=1200)
    check(r["game_data"]["last_load_result"] == 0 and r["player"] is not None, "the load: %s" % r["game_data"], p)
    loaded = r["player"]["track"]["start_position"]
    check(math.dist(loaded, at_end) < 0.05, "the load placed the player at %s, not where the run left it (%s; %s)"
          % (loaded, at_end, saves), p)
    # At a forced save: the block change writes slot 0 at once whatever the interval, and
    # the kept image of the block left is never written after it. Loaded, the character
    # stands in the second block at its warp point.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1000"],
                           script="600 axis pad.lx 1\n660 axis pad.lx 0\n", timeout=1200)
    check(p.returncode == 0 and len(r["map_changes"]) == 1 and r["map"]["name"] == "m10_01_00_00",
          "the block change: %s %s" % (r["map_changes"], r.get("map")), p)
    saves = slot_saves(r, p)
    # The entry save of each block and its option save, and the first write of slot 0.
    check(saves["written_at_once"] >= 4, "the forced saves were not written at once: %s" % saves, p)
    at_end = r["player"]["position"]
    p, r = run_with_report(["--headless", "--load-slot", "0", "--frames", "600"], timeout=1200)
    check(r["game_data"]["last_load_result"] == 0 and r["map"]["name"] == "m10_01_00_00",
          "the load after the block change: %s %s" % (r["game_data"]["last_load_result"], r.get("map")), p)
    check(math.dist(r["player"]["track"]["start_position"], at_end) < 0.05,
          "loaded at %s, left at %s" % (r["player"]["track"]["start_position"], at_end), p)


def case_autosave_survives_a_kill():
    # The power cut: the program killed (SIGKILL) in the world at two moments leaves a save
    # file that loads, written at most an interval (with room for a loaded machine) before
    # the kill.
    for after in (7.0, 10.5):
        env = renderer_env(dict(os.environ), [])
        env["XDG_DOCUMENTS_DIR"] = os.path.join(SCRATCH, "documents")
        env["XDG_DATA_HOME"] = os.path.join(SCRATCH, "local-data")
        for name in ("documents", "local-data"):
            shutil.rmtree(os.path.join(SCRATCH, name), ignore_errors=True)
        script = os.path.join(SCRATCH, "walk.txt")
        with open(script, "w") as f:
            f.write("600 down W\n680 up W\n")
        out_path = os.path.join(SCRATCH, "out.txt")
        with open(out_path, "w") as out:
            process = subprocess.Popen([PROGRAM, "--verbose", "--probe", "all", "--skip-logos", "--answer-dialogs",
                                        "--headless", "--map", "m10_00_00_00", "--frames", "1000000",
                                        "--input-script", script],
                                       stdout=out, stderr=subprocess.STDOUT, cwd=SCRATCH, env=env)
            try:
                deadline = time.time() + 300
                landed = False
                while time.time() < deadline and process.poll() is None and not landed:
                    with open(out_path) as f:
                        landed = "gloamward: player landed at frame" in f.read()
                    time.sleep(0.05)
                check(landed, "the player never landed")
                time.sleep(after)
                check(process.poll() is None, "the program ended before the kill")
                process.kill()
                killed = time.time()
                process.wait(timeout=60)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
        path = save_file()
        check(os.path.exists(path), "no save file after the kill")
        age = killed - os.path.getmtime(path)
        check(age <= SAVE_INTERVAL + 5, "the save file was %.1f s old at the kill" % age)
        p, r = run_with_report(["--headless", "--load-slot", "0", "--frames", "500"], timeout=1200)
        check(r["game_data"]["last_load_result"] == 0 and r["map"]["name"] == "m10_00_00_00",
              "the file the kill left does not load: %s %s" % (r["game_data"]["last_load_result"], r.get("map")), p)
        print("killed %.1f s after the landing: the file was %.1f s old and loads" % (after, age))

# The title's load game over the real profile selection: a character saved in play shows
# in the first row of the list (its level, and its play time in the row's three time texts);
# deciding on it (pad A, the menu's decide) leaves the list with reason 1 and profile 0,
# the scene closes (menu state 29: 3 asked, 4 listed, 6 left, 0 closed) and the load step
# loads slot 0: the character plays on with what was saved.
def case_profile_list_loads_a_saved_character():
    p, r = run_with_report(["--headless", "--map", SAVED_MAP, "--frames", "600"], timeout=1200)
    check(p.returncode == 0 and r["game_data"]["profile_slots_used"][0] == 1, "slot 0 was not saved: %s"
          % r["game_data"].get("profile_slots_used"), p)
    saved = r["game_data"]
    p, r = run_with_report(["--headless", "--frames", "300"])
    opened = title_events(r, "title_open")
    check(p.returncode == 0 and len(opened) == 1, "the title did not open: %s" % r["title"]["events"], p)
    check(r["title"]["dialog"]["has_saves"] and r["title"]["dialog"]["cursor"] == 3,
          "the title does not offer the load game: %s" % r["title"]["dialog"], p)
    check(r["profile_list"]["rows"] == [], "the list showed without the load game: %s" % r["profile_list"], p)
    at = opened[0]["frame"] + TITLE_KEYS
    decide = at + 90
    script = "%d tap pad.a\n%d tap pad.a\n%d tap pad.a\n" % (at, at + 12, decide)
    p, r = run_with_report(["--headless", "--frames", str(decide + 700)], script=script, timeout=1200)
    check(p.returncode == 0, "the run with the pad: %s" % r.get("exit_reason"), p)
    listed = r["profile_list"]
    rows = listed["rows"]
    check(len(rows) == 1 and rows[0]["profile"] == 0 and rows[0]["level"] == str(saved["player"]["soul_lv"]),
          "the list's rows: %s" % listed, p)
    # The summary's play time is the one of the profile entry's save (the visit's first).
    check(rows[0]["hours"] == "0" and len(rows[0]["minutes"]) == 2 and len(rows[0]["seconds"]) == 2 and
          int(rows[0]["minutes"]) * 60 + int(rows[0]["seconds"]) <= 20, "the row's play time: %s" % rows[0], p)
    # The row's face preview builds its model over the body base, becomes ready once its
    # parts are in, and its black plate fades (0.1 a frame).
    preview = rows[0]["preview"]
    check(preview["model_built"] and preview["ready_frame"] >= 0 and preview["lowest_alpha"] < 0.5,
          "the row's preview: %s" % preview, p)
    states = [v for f, v in listed["scene_states"]]
    check(states[:4] == [3, 4, 6, 0] and [f for f, v in listed["scene_states"] if v == 6][0] >= decide,
          "the scene's states: %s" % listed["scene_states"], p)
    check(listed["leave_reason"] == 1 and listed["chosen"] == 0, "the list's choice: %s" % listed, p)
    # The load game filled the menu manager's slot list from the summary: slot 0 alone.
    slots = listed["slot_list"]
    check(len(slots) == 1 and slots[0]["slot"] == 0 and slots[0]["soul_lv"] == saved["player"]["soul_lv"] and
          slots[0]["name"] == rows[0]["name"], "the menu's slot list: %s" % slots, p)
    loaded = r["game_data"]
    check(loaded["last_load_result"] == 0, "slot 0 did not load: %s" % loaded, p)
    check(r["map"] is not None and r["map"]["name"] == SAVED_MAP, "the loaded character's map: %s" % r.get("map"), p)
    for name in PLAYER_FIELDS:
        check(loaded["player"][name] == saved["player"][name],
              "%s: saved %s, loaded %s" % (name, saved["player"][name], loaded["player"][name]), p)


# The title's new game through character creation: with a character saved the new game
# goes straight to the sheet (menu state 30 at 1, then 2 once it is up). On the pad and
# the keyboard's text the sheet's rows are taken in turn: the name "Wren" typed into the
# entry (phase 5), gender row 0 of its list (Gender 1), archetype 1 (class row 3001), the
# gift, body, base face 2 (two down in its list; its face row brings hairstyle 2),
# hairstyle and colour lists decided as they open (phase 3 and back to 2 each time). Then
# the face editor's row (right from "done"): the sheet fades out (0) and the face editor
# opens (state 37: 1 asked, 2 up), its base face row goes one on (3) and cancel finishes
# it (5, then 0 after its fade); the sheet comes back (1, 2) with the editor's items set,
# and "done" (left, then decide: 9) fades it out (0). The new game plays on with the
# character as confirmed, its face block that of the base face's face row (103) and the
# face model attached while it was made.

def sheet_presses(at):
    """The pad's presses from the title's keys (frame `at`) through the character sheet up to
    its face editor's row: the new game, the name typed ("Wren") and rows 1 to 7 with their
    lists. Returns the script's lines, `tap(button, gap=15)` that adds a press, the next
    press's frame (a one-item list `tap` moves on) and (lines, frame) after the gender row."""
    lines = ["%d tap pad.a" % at, "%d tap pad.up" % (at + 12), "%d tap pad.a" % (at + 24)]
    frame = [at + 98]

    def tap(button, gap=15):
        lines.append("%d tap pad.%s" % (frame[0], button))
        frame[0] += gap

    tap("a")  # the name
    for c in "Wren":
        lines.append("%d char %d" % (frame[0], ord(c)))
        frame[0] += 4
    lines.append("%d tap Return" % frame[0])
    frame[0] += 15
    after_gender = None
    for moves in ([], ["down"], [], [], ["down", "down"], [], []):  # rows 1..7 and their lists
        tap("a")
        for m in moves:
            tap(m)
        tap("a")
        after_gender = after_gender or (len(lines), frame[0])
    return lines, tap, frame, after_gender

def case_character_creation_new_game():
    p, r = run_with_report(["--headless", "--map", SAVED_MAP, "--frames", "600"], timeout=1200)
    check(p.returncode == 0 and r["game_data"]["profile_slots_used"][0] == 1, "slot 0 was not saved: %s"
          % r["game_data"].get("profile_slots_used"), p)
    p, r = run_with_report(["--headless", "--frames", "300"])
    opened = title_events(r, "title_open")
    check(p.returncode == 0 and len(opened) == 1, "the title did not open: %s" % r["title"]["events"], p)
    check(r["character_creation"]["confirmed"] is None and r["character_creation"]["phases"] == [],
          "the sheet showed without a new game: %s" % r["character_creation"], p)
    at = opened[0]["frame"] + TITLE_KEYS
    lines, tap, frame, after_gender = sheet_presses(at)
    before_editor = len(lines)
    tap("right")
    tap("a", 60)  # the face editor
    tap("right")  # its base face one on
    tap("b", 60)  # cancel: finished
    tap("left")
    tap("a")  # done
    done = frame[0]
    p, r = run_with_report(["--headless", "--frames", str(done + 300)], script="\n".join(lines) + "\n", timeout=1200)
    check(p.returncode == 0, "the run with the pad: %s" % r.get("exit_reason"), p)
    made = r["character_creation"]
    phases = [v for f, v in made["phases"]]
    check(phases[:3] == [1, 2, 5] and phases.count(3) == 7 and phases[-6:] == [2, 0, 1, 2, 9, 0],
          "the sheet's phases: %s" % made["phases"], p)
    items = [v for f, v in made["items"] if v != -1]
    check(items[:9] == [0, 1, 2, 3, 4, 5, 6, 7, 8] and items[-2:] == [9, 0], "the sheet's items: %s" % made["items"], p)
    check([v for f, v in made["face_edit_phases"]] == [1, 2, 5, 0],
          "the face editor's phases: %s" % made["face_edit_phases"], p)
    confirmed = made["confirmed"]
    check(confirmed is not None, "the sheet was never confirmed: %s" % made, p)
    check(confirmed["name"] == "Wren" and confirmed["gender"] == 1 and confirmed["class_row"] == 3001 and
          confirmed["archetype"] == 1, "the confirmed character: %s" % confirmed, p)
    check(confirmed["face_type"] == 3 and confirmed["face_row"] == 103 and
          confirmed["face_shape"] == confirmed["row_shape"] and confirmed["face_texture"] == confirmed["row_texture"]
          and confirmed["row_shape"][0] == 111, "the face is not the chosen face row's: %s" % confirmed, p)
    check(confirmed["face_model"] and made["face_model_seen"], "no face model was attached: %s" % made, p)
    # The creation steps set the menu's character and face models up: both build their
    # models over the body base while the sheet is up.
    check(made["body_model_built"] and made["head_model_built"], "the menu models were not built: %s" % made, p)
    check(made["body_animation"] == 9990 and made["body_animation_played"],
          "the character model's pose did not play: %s" % made, p)
    # The name came through the keyboard (its limit 14) and shows as typed.
    check(made["name_keyboard"] == {"max_length": 14, "text": "Wren"} and confirmed["name_tag"] == "Wren",
          "the name's keyboard and tag: %s %s" % (made["name_keyboard"], confirmed["name_tag"]), p)
    # The sheet's equipment list: an icon a slot but the hair's, each showing its slot's
    # item with the category bits of its slot.
    icons = confirmed["equip_icons"]

    def category(slot):
        return 0 if slot < 8 else 0x10000000 if slot < 13 else 0x20000000 if slot < 15 else 0x40000000

    def signed(v):
        return v - (1 << 32) if v >= 1 << 31 else v

    check([i[0] for i in icons] == [s for s in range(20) if s != 12] and
          all(code == signed((item & 0xFFFFFFFF) | category(slot)) for slot, code, item in icons),
          "the equipment icons: %s" % icons, p)
    # The list's base face 2 brought its row's hairstyle (2); the editor keeps the hairstyle.
    check(confirmed["hair_type"] == 2 and confirmed["hair_item"] == 1200, "the hairstyle: %s" % confirmed, p)
    end = made["at_end"]
    check(end is not None and end["name"] == "Wren" and end["gender"] == 1 and end["archetype"] == 1 and
          end["face_shape"] == confirmed["face_shape"], "the new game did not keep the character: %s" % end, p)
    check("MoveMapStep" in steps(r, 3), "the new game did not go on into the world: %s" % r.get("task_lines"), p)
    # The gender chosen again asks first (phase 8; the harness answers the question), then
    # its list opens (3): row 1 makes a woman, with the female base face (row 2310's face
    # row 110) and the female hairstyle table.
    count, at_row = after_gender
    lines2 = lines[:count] + ["%d tap pad.up" % at_row, "%d tap pad.a" % (at_row + 15),
                              "%d tap pad.down" % (at_row + 75), "%d tap pad.a" % (at_row + 90)]
    p, r = run_with_report(["--headless", "--frames", str(at_row + 200)], script="\n".join(lines2) + "\n",
                           timeout=1200)
    made = r["character_creation"]
    phases = [v for f, v in made["phases"]]
    check(p.returncode == 0 and phases[-4:] == [2, 8, 3, 2], "the gender chosen again: %s" % made["phases"], p)
    end = made["at_end"]
    check(end["gender"] == 0 and end["face_row"] == 110 and end["face_shape"] == end["row_shape"] and
          end["hair_item"] == 3000, "the woman's face and hair: %s" % end, p)
    # The woman goes on through the rest of the sheet to done: the class rows applied at
    # the confirmation (their gender byte says male) leave her a woman in the new game.
    shift = 105
    rest = []
    for line in lines[count:]:
        at, what = line.split(" ", 1)
        rest.append("%d %s" % (int(at) + shift, what))
    p, r = run_with_report(["--headless", "--frames", str(done + shift + 300)],
                           script="\n".join(lines2 + rest) + "\n", timeout=1200)
    made = r["character_creation"]
    confirmed, end = made["confirmed"], made["at_end"]
    check(p.returncode == 0 and confirmed is not None and confirmed["gender"] == 0 and confirmed["name"] == "Wren",
          "the woman was not confirmed: %s" % made, p)
    check(end is not None and end["gender"] == 0 and end["name"] == "Wren" and end["class_row"] == 3001,
          "the new game did not keep the woman: %s" % end, p)
    check("MoveMapStep" in steps(r, 3), "the woman's new game did not go on into the world: %s"
          % r.get("task_lines"), p)
    # Without the typed name the sheet refuses done: the run ends on the sheet, unconfirmed.
    unnamed = [l for l in lines[:before_editor] if " char " not in l] + ["%d tap pad.a" % (frame[0] + 20)]
    p, r = run_with_report(["--headless", "--frames", str(done + 100)], script="\n".join(unnamed) + "\n",
                           timeout=1200)
    check(p.returncode == 0 and r["character_creation"]["confirmed"] is None,
          "a character without a name was confirmed: %s" % r["character_creation"], p)


def camera_yaw(camera):
    """The view camera's heading in degrees: its viewing axis (the third row of its frame)
    about the vertical."""
    rows = camera["world_rows"]
    return math.degrees(math.atan2(rows[8], rows[10]))


def case_camera_speed_option_turns_the_camera():
    # The option properties set the option block's camera speed (0 slow, 10 fast); the
    # player camera takes it every update as its rotation-speed rate, so the same
    # right-stick turn, once the player has landed, turns the camera by different amounts:
    # the fast one turns it further than the slow one, and both further than a visit
    # without the turn. (Each visit starts without a save: the option block saved by one
    # would be loaded by the next.)
    turn = "1 when player.landed = true\n20 axis pad.rx 1\n32 axis pad.rx 0\n"
    yaws, rates = {}, {}
    for name, speed, script in (("slow", 0, turn), ("fast", 10, turn), ("still", 10, "1 when player.landed = true\n")):
        for folder in ("documents", "local-data"):
            shutil.rmtree(os.path.join(SCRATCH, folder), ignore_errors=True)
        properties = os.path.join(SCRATCH, "camera-speed-%s.properties" % name)
        with open(properties, "w") as f:
            f.write("Game.Option.Control.RotSpeed=%d\n" % speed)
        p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700", "--TLsysprop", properties],
                               script=script)
        check(p.returncode == 0 and "still not true" not in p.stdout, "the %s visit did not land its player" % name, p)
        camera = r["camera"]
        check(camera is not None and camera["option_rot_speed_rate"] is not None,
              "the %s visit has no player camera: %s" % (name, camera), p)
        yaws[name], rates[name] = camera_yaw(camera), camera["option_rot_speed_rate"]
    check(rates == {"slow": 0.0, "fast": 1.0, "still": 1.0}, "the option speed did not reach the camera: %s" % rates)

    def turned(name):
        return abs((yaws[name] - yaws["still"] + 180.0) % 360.0 - 180.0)

    slow, fast = turned("slow"), turned("fast")
    check(slow > 3.0 and fast > slow * 1.5, "the turn went %.1f degrees slow and %.1f fast (headings %s)" %
          (slow, fast, yaws))


def case_achievement_reaches_the_stats_store():
    # The user is signed in locally (status 1); the title's storage step reads the online
    # name, which names the save folder's level and lets the achievement worker mirror into
    # the local statistics store. The option properties reverse both camera axes, and the
    # option block's bytes reach the pad query: the right stick held turns the camera the
    # other way. Nothing was unlocked.
    properties = os.path.join(SCRATCH, "camera.properties")
    with open(properties, "w") as f:
        f.write("Game.Option.Control.RotLR=0\nGame.Option.Control.RotUD=0\n")
    stick = "100 axis pad.rx 1\n100 axis pad.ry 1\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "300", "--TLsysprop", properties],
                           script=stick)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    trophies = r["game_data"]["achievements"]
    check(trophies["sign_in_status"] == 1 and trophies["online_name"] == online_name() and
          trophies["import_allowed"], "the signed-in user's name was not read: %s" % trophies, p)
    check(os.path.exists(save_file()), "no save file in the user's folder %s" % save_file(), p)
    check(trophies["stats_stored"] == [] and 3 not in trophies["platform_achieved"],
          "achievements without an unlock: %s" % trophies, p)
    pad = r["pad_query"]
    check(pad["has_option_data"] and pad["camera_x_direction"] == 0 and pad["camera_y_direction"] == 0,
          "the properties did not reach the option block: %s" % pad, p)
    check(pad["turn_x_raw"] > 0.5 and pad["turn_x"] == -pad["turn_x_raw"] and
          abs(pad["turn_y_raw"]) > 0.5 and pad["turn_y"] == -pad["turn_y_raw"], "the turn is not reversed: %s" % pad, p)
    # A fresh start without the properties: the defaults (1, 1) keep the stick's turn. The
    # pick-up of the sample treasure completes achievement 3's condition; the worker's next
    # pass records it on the platform and sets "ACH_03" in the statistics store.
    for name in ("documents", "local-data"):
        shutil.rmtree(os.path.join(SCRATCH, name), ignore_errors=True)
    script = PICK_UP_STICK + "727 tap pad.a\n1100 tap pad.a\n1150 axis pad.rx 1\n1150 axis pad.ry 1\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1200"], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    trophies = r["game_data"]["achievements"]
    check(trophies["playing"] == 1, "the visit does not mark the user playing: %s" % trophies, p)
    check(3 in trophies["platform_achieved"] and "ACH_03" in trophies["stats_stored"],
          "achievement 3 did not reach the statistics store: %s" % trophies, p)
    check(trophies["stats_stored"] == ["ACH_%02d" % i for i in sorted(trophies["platform_achieved"])],
          "the store does not mirror the platform: %s" % trophies, p)
    pad = r["pad_query"]
    check(pad["has_option_data"] and pad["camera_x_direction"] == 1 and pad["camera_y_direction"] == 1,
          "the option block's defaults: %s" % pad, p)
    check(pad["turn_x_raw"] > 0.5 and pad["turn_x"] == pad["turn_x_raw"] and
          abs(pad["turn_y_raw"]) > 0.5 and pad["turn_y"] == pad["turn_y_raw"], "the turn is changed: %s" % pad, p)
    # With the debug menu the two managers have their pages (made as the boot's loads end).
    p, r = run_with_report(["--headless", "--debug-menu", "--frames", "200"])
    entries = r["debug_menu"]["entries"]
    check(p.returncode == 0 and entries.index("USER MAN") < entries.index("TROPHY MAN"),
          "the user and achievement pages: %s" % entries, p)
    check(r["game_data"]["achievements"]["playing"] == 0, "playing without a visit: %s" % r["game_data"], p)


def case_world_services_wired():
    # The visit's objects over the real services: the breakable box o1000_0000 has its model
    # and its two pieces in the physics world, with its ObjectParam row's 10 hit points; the
    # door o1001_0000 its model, its leaf and its animation control. The rumble manager the
    # game renderer made found the common rumble binder of the in-game step's resident list:
    # rumbles 1 and 10, each with its vibration curve. The virtual pad is plugged in from
    # the start (a pad that is not connected takes no vibration, so without one the pad's
    # speeds stay 0 whatever runs); the sample enemy's blow on the player after frame 450
    # (the harness's hit through the damage dispatch; the world comes in after its loads,
    # about frame 240 to 300) starts the pad rumble 1, whose curve drives the large motor
    # from full and the small one from half: the pad vibrates from the hit on, never before
    # it. Without a visit there is neither.
    hit = 450
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(hit + 100),
                            "--hit-player-at", str(hit), "c2230_0000", "223300"], script="1 axis pad.lt 0\n")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    objects = {o["name"]: o for o in (r.get("objects") or [])}
    box = objects.get("o1000_0000")
    check(box is not None and box["instance_state"] == 2 and box["model"] and box["bodies"] == 2,
          "the breakable box has no model or physics: %s" % r.get("objects"), p)
    check(box["breakable"] and not box["broken"] and box["hp"] == 10 and box["variant"] == 0,
          "the breakable box's row: %s" % box, p)
    door = objects.get("o1001_0000")
    check(door is not None and door["model"] and door["anim"] and door["bodies"] == 1,
          "the door has no model, leaf or animation: %s" % door, p)
    rumble = r.get("rumble")
    check(rumble is not None and rumble["bank"] and rumble["entries"] == [1, 10] and rumble["curves"] == 2,
          "the rumble manager has not the sample bank: %s" % rumble, p)
    check("was not taken" not in p.stderr, "the blow: %s" % p.stderr[-2000:], p)
    check(hit < rumble["first_vibration_frame"] <= hit + 5 and rumble["running"] == 1,
          "the hit's rumble did not reach the pad, or something vibrated before it: %s" % rumble, p)
    # Speeds as the pad device sends them: large 257 a step of 255, small 128.5.
    check(200 * 257 <= rumble["peak_large_motor"] <= 65535 and 100 * 128 <= rumble["peak_small_motor"] < 129 * 128,
          "the pad's speeds are not the curve's: %s" % rumble, p)
    p, r = run_with_report(["--headless", "--frames", "30"])
    check(r.get("objects") is None and r.get("rumble") is None,
          "objects or a rumble manager without a visit: %s %s" % (r.get("objects"), r.get("rumble")), p)


def case_sample_box_breaks_into_debris():
    # The player's blow on the breakable box o1000_0000 after frame 650 goes through the
    # damage dispatch into the object's damage and break: its row has no break animation,
    # so the box falls apart as physics debris. In the next frame its behaviour is Debris,
    # with its two pieces loose (dynamic) in the world. The physics manager's step tells
    # the object manager, which counts the debris bodies of each step: the first step after
    # the break counts the two pieces the break released and the two the object's update
    # found moving; then the two moving pieces a step until they come to rest. Once none
    # moves the box turns Fix, its physics system is released and its model keeps the
    # pieces' last pose; the count is back at 0. Without the blow the box stays whole and
    # no debris is ever counted.
    hit = 650
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1100", "--hit-at", str(hit),
                            "o1000_0000"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check("was not taken" not in p.stderr, "the blow on the box was not taken: %s" % p.stderr[-2000:], p)
    debris = r.get("object_debris")
    check(debris is not None, "no object debris in the report: %s" % r.keys(), p)
    box = [c for c in debris["behaviors"] if c["name"] == "o1000_0000" and c["frame"] > hit]
    check(len(box) == 2, "the box's behaviour after the blow: %s" % debris["behaviors"], p)
    broke, rested = box
    check(broke["frame"] == hit + 1 and broke["behavior"] == 4 and broke["broken"] and broke["bodies"] == 2
          and broke["dynamic_bodies"], "the box did not fall apart into loose pieces: %s" % broke, p)
    counts = debris["counts"]
    check(counts and counts[0] == [hit + 2, 4] and counts[1] == [hit + 3, 2],
          "the debris counted in the steps after the break: %s" % counts, p)
    check(all(0 <= n <= 2 for _, n in counts[1:]) and counts[-1][1] == 0 and debris["peak_count"] == 4
          and debris["peak_level"] == 0, "the debris count while the pieces fall: %s" % debris, p)
    check(rested["behavior"] == 0 and rested["broken"] and rested["bodies"] == -1 and rested["frame"] > hit + 30
          and rested["frame"] == counts[-1][0], "the pieces did not come to rest: %s (counts %s)" % (rested, counts), p)
    check(any(v > 0 for v in rested["half"]), "the box's model lost its pieces' pose: %s" % rested, p)
    objects = {o["name"]: o for o in r["objects"]}
    check(objects["o1000_0000"]["behavior"] == 0 and objects["o1000_0000"]["bodies"] == -1,
          "the box at the end: %s" % objects["o1000_0000"], p)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    debris = r["object_debris"]
    check(debris["counts"] == [] and debris["peak_count"] == 0 and
          not any(c["broken"] for c in debris["behaviors"]), "debris without a blow: %s" % debris, p)


def case_broken_box_falls_apart_on_screen():
    # The blow on the sample box (as in sample_box_breaks_into_debris) makes its two pieces
    # loose bodies, and the model's bones named after them follow them: the box's wood
    # (its two cubes, the only wood about it) stands where it stood before the blow, and 2 s
    # after the break its outline has changed, the pieces thrown apart. The shots' reports
    # give the camera and the box's state.
    hit = 650
    shots = [os.path.join(SCRATCH, "box-%s.png" % name) for name in ("whole", "broken")]
    script = ("%d shot %s\n%d when objects.0.behavior = 4 within 300\n%d shot %s\n"
              % (hit - 10, shots[0], hit + 5, hit + 65, shots[1]))
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "800", "--hide-characters",
                            "--hit-at", str(hit), "o1000_0000"], script=script, renderer="gl")
    check(p.returncode == 0 and all(os.path.exists(x) and os.path.exists(x + ".json") for x in shots),
          "no shots of the box", p)
    check("was not taken" not in p.stderr, "the blow on the box was not taken: %s" % p.stderr[-2000:], p)
    masks = []
    for path, broken in zip(shots, (False, True)):
        with open(path + ".json") as f:
            shot = json.load(f)
        box = shot["objects"][0]
        check(box["name"] == "o1000_0000" and box["broken"] == broken,
              "the box in the shot %s: %s" % (os.path.basename(path), box), p)
        width, height, rows = read_png(path)
        at = box["position"]
        # The screen rectangle of the ground about the box (1.5 m round its pieces), cut
        # to the picture: its corners' projections wherever they fall (before the camera).
        camera = shot["camera"]
        corners = []
        for x in (-1.5, 3.0):
            for y in (0.0, 1.2):
                for z in (-1.5, 1.5):
                    rel = [v - c for v, c in zip((at[0] + x, at[1] + y, at[2] + z), camera["position"])]
                    side, up, ahead = (sum(rel[i] * camera["world_rows"][k * 4 + i] for i in range(3)) for k in range(3))
                    if ahead > 0.5:
                        t = math.tan(camera["fov"] / 2)
                        corners.append(((1 + side / (ahead * t * camera["aspect"])) * width / 2,
                                        (1 - up / (ahead * t)) * height / 2))
        check(len(corners) >= 4, "the box's place is behind the camera: %s" % corners, p)
        x0, x1 = max(0, int(min(c[0] for c in corners))), min(width - 1, int(max(c[0] for c in corners)))
        y0, y1 = max(0, int(min(c[1] for c in corners))), min(height - 1, int(max(c[1] for c in corners)))
        masks.append({(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if is_wood(rows[y][x])})
    whole, broken = masks
    check(len(whole) >= 150, "the whole box shows %d pixels of its wood" % len(whole), p)
    moved = len(whole ^ broken)
    check(moved * 4 >= len(whole), "the broken box keeps its outline: %d of its %d wood pixels changed"
          % (moved, len(whole)), p)


def case_player_footsteps_play_their_cues_through_the_chunk_cache():
    # The player's walk animator plays the walk cycles 200-203 through the player's own
    # animation mediator, and their time-act puts a foot down twice a second: the player's
    # own footstep cue s100000003 (the area bank's third) through the character time-act
    # events and the game sound system, as the enemy's footsteps do. Standing at the start
    # the player sounds none; the first comes with the first walk frame, and once the stick
    # is let go no more follow over the next 4.3 s.
    # The stick is held from frame 200 (or from the player's landing in the world, when a
    # loaded machine brings the world later) to frame 420.
    walk_from, walk_to, frames = 200, 420, 550
    walk = "1 axis pad.lt 0\n%d axis pad.ly 1\n%d axis pad.ly 0\n" % (walk_from, walk_to)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=walk)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    track = r["player"]["track"]
    entered = frames - track["frames_in_world"]
    start = max(walk_from, entered + track["first_landed_frame"])
    check(start < walk_to - 60, "the player came into the world too late to walk (frame %d)" % entered, p)
    steps = [c for c in r["cues_played"] if c["cue"] == "s100000003"]
    check(len(steps) == 1 and steps[0]["handled"] == steps[0]["count"],
          "the player's footsteps did not play through the sound system: %s" % r["cues_played"], p)
    check(start <= steps[0]["first_frame"] <= start + 3,
          "the first footstep: %s (walking from %d)" % (steps[0], start), p)
    seconds = (walk_to - start) / 30.0
    check(2 * seconds - 1 <= steps[0]["count"] <= 2 * seconds + 1.5,
          "footsteps over %.1f s of walking (two a second): %s" % (seconds, steps[0]), p)
    # The walk cycles are stored in four chunks of frames each: the animation layer samples
    # them through the physics manager's cache of decompressed chunks, which decompresses
    # each chunk of the forward walk once and serves every later frame of the walk from it.
    cache = r.get("animation_chunk_cache")
    check(cache is not None and cache["animation_layer"], "the animation layer has no chunk cache: %s" % cache, p)
    check(4 <= cache["misses"] <= 32 and cache["chunks"] == cache["misses"] and
          cache["hits"] >= (walk_to - start) - 10, "the walk's samples through the chunk cache: %s" % cache, p)
    # At start-up, before any character walks, the cache is handed over and still empty.
    p, r = run_with_report(["--headless", "--frames", "30"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    cache = r.get("animation_chunk_cache")
    check(cache is not None and cache["animation_layer"] and cache["hits"] == cache["misses"] == 0,
          "the chunk cache at start-up: %s" % cache, p)


def case_weapon_part_physics_follows_the_player():
    # The debug start's weapon names the part model WP_A_1010, whose part binder carries a
    # collision entry: the physics data kind loads it with the binder, and the player's
    # assembled model gives the weapon's part (a hand, 7 or 8) a physics instance of the
    # entry's two bodies, running and written back into the part's bones in world space.
    # The player walks forward for a while; the part's root bone stands at the body's hand
    # dummy (the right hand's grip, some 0.8 m up at the body's side), so it ends beside the
    # player where it stopped, not at the start. The second bone is where the instance's second body is (1 m across from
    # the first, as in the entry), not the model's own 0.1 m above it: the bones are the
    # bodies written back.
    # The stick is held for 130 frames from frame 300, once the world is in (after its
    # loads, about frame 240 to 300).
    walk = "300 axis pad.ly 1\n430 axis pad.ly 0\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "500"], script=walk)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    player = r.get("player")
    check(player is not None, "no player in the report", p)
    track = player.get("track") or {}
    parts = player.get("part_physics")
    check(parts is not None and len(parts) == 1 and parts[0]["part"] in (7, 8),
          "the weapon part has no physics (or another part has): %s" % parts, p)
    part = parts[0]
    check(part["running"] and part["mode"] == 2 and len(part["bones"]) == 2,
          "the weapon part's physics does not run in world space: %s" % part, p)
    at = player["position"]
    start = track.get("start_position")
    check(start is not None and math.hypot(at[0] - start[0], at[2] - start[2]) > 1.5,
          "the player did not walk away from the start: %s -> %s" % (start, at), p)
    root, second = part["bones"]
    check(math.hypot(root[0] - at[0], root[2] - at[2]) < 1.0 and 0.5 < root[1] - at[1] < 2.5,
          "the weapon's root bone is not at the player's hand (player at %s): %s" % (at, part), p)
    check(abs(math.hypot(second[0] - root[0], second[2] - root[2]) - 1.0) < 0.05 and abs(second[1] - root[1]) < 0.05,
          "the weapon's second bone is not its body's place: %s" % part, p)


def case_sample_enemy_actions_fire_their_time_acts():
    # The sample enemy plays its own animations through its animation mediator: its walk
    # animator the walk cycles 200-203 while it patrols, its action script "c2230" (the
    # area's character script binder) the attack 3000 when its AI asks for action 3000.
    # The time-acts of those animations fire: each walk cycle puts a foot down twice a
    # second (cue s100000002, the area bank's second, through the game sound system), and
    # the attack's behaviour event 0.4 s in launches behaviour 200000100's bullet 223400
    # through one bullet emitter, which fires one volley of one bullet. The talker of the
    # same model has the same action machines but is never asked to attack: it walks and
    # shoots nothing. See case_sample_enemy_patrols_and_attacks for the walk and attack
    # (some 1200 updates of its think after it comes in with the world).
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1800"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    actions = {a["character"]: a for a in r.get("character_actions") or []}
    enemy, talker = actions.get("c2230_0000"), actions.get("c2230_0010")
    check(enemy is not None and enemy["action_machines"], "the enemy runs no action machines: %s" % actions, p)
    check(talker is not None and talker["action_machines"] and talker["action_anims"] == [] and
          talker["first_walk_frame"] == -1, "the talker acted: %s" % talker, p)
    walked = enemy["first_walk_frame"]
    check(walked > 0, "the enemy never walked: %s" % enemy, p)
    steps = [c for c in r["cues_played"] if c["cue"] == "s100000002"]
    check(len(steps) == 1 and steps[0]["handled"] == steps[0]["count"],
          "the footsteps did not play through the sound system: %s" % r["cues_played"], p)
    # The first foot comes with the first walk frame; then two a second while walking.
    check(walked - 1 <= steps[0]["first_frame"] <= walked + 1 and steps[0]["count"] >= 10,
          "the footsteps: %s (walking from %d)" % (steps[0], walked), p)
    attacks = [frame for anim, frame in enemy["action_anims"] if anim == 3000]
    check(len(attacks) == 1, "the enemy's action script played no attack: %s" % enemy, p)
    emitters = r["bullet_emitters"]
    check(emitters and all(e["shooter"] == "c2230_0000" and e["behavior"] == 200000100 and e["bullet"] == 223400
                           and e["bullets"] == 1 for e in emitters),
          "the attack's bullet emitters: %s" % emitters, p)
    # 0.4 s (12 frames) into the attack; the report sees an emitter the frame after it is made.
    check(attacks[0] + 11 <= emitters[0]["first_frame"] <= attacks[0] + 14,
          "the first emitter came at frame %d, the attack at %d" % (emitters[0]["first_frame"], attacks[0]), p)


def case_enemy_bullet_carries_its_effect():
    # The sample enemy's shot (bullet 223400, as in sample_enemy_actions_fire_their_time_acts)
    # names its effect 211010 (block m10_00's effect binder): every bullet its attacks fire
    # starts it at the bullet through the attach effect backend, and the bullet lets it go
    # when its 2 s of flight end; the bullets still flying at the end of the run keep theirs.
    frames = 1800
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    emitters = r["bullet_emitters"]
    fired = sum(e["bullets"] for e in emitters if e["bullet"] == 223400)
    check(fired >= 1, "the enemy fired no bullet: %s" % emitters, p)
    check(211010 in attach_effect_ids(p, "asked") and 211010 in attach_effect_ids(p, "made"),
          "the bullet's effect was not made: %s" % p.stdout[-3000:], p)
    shot = effect_tallies(p).get(211010)
    # The report lists an emitter the frame after it is made: a bullet fired in the run's
    # last frame has its effect but not yet its emitter.
    check(shot is not None and fired <= shot["made"] <= fired + 1,
          "%d bullets fired, their effects: %s" % (fired, shot), p)
    # 2 s of flight and a frame or two to let go: those fired 70 frames before the end have ended.
    landed = sum(e["bullets"] for e in emitters if e["bullet"] == 223400 and e["first_frame"] <= frames - 70)
    check(landed <= shot["ended"] <= shot["made"], "%d bullets landed, effects ended: %s" % (landed, shot), p)


def case_sample_npc_talks():
    # The sample block's talking character (talk id 100000, 2 m in front of the start and
    # facing it) offers its talk prompt once the player stands there; without a press it
    # only offers. The world comes in on the loading threads' clock, some 300 frames into a
    # run drawn in memory (sooner on slow drawn frames): the runs give it room.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "450"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    talk = r.get("talk")
    check(talk is not None, "no talk manager in the visit: %s" % r.keys(), p)
    units = talk["blocks"][0]["units"]
    # The block's second talk is the bonfire keeper's.
    check(talk["blocks"][0]["state"] == 2 and [u["talk_id"] for u in units] == [100000, 101960]
          and all(u["machine"] for u in units), "block 0's talk units: %s" % talk["blocks"], p)
    check(talk["prompt_talk_id"] == 100000, "the talk prompt is not offered: %s" % talk, p)
    check(talk["messages"] == [] and talk["first_talk_frame"] == -1, "a talk began without a press: %s" % talk, p)
    # The action button on the prompt starts the conversation: its two pages (talk messages
    # 10100 and 10101, 3 s each) show in turn, reading the second sets the first page's
    # pass flag, and the talk ends.
    press = 450
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(press + 350)],
                           script="%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    talk = r["talk"]
    check(talk["first_talk_frame"] >= press, "the talk began before the press: %s" % talk, p)
    check(talk["messages"] == [10100, 10101] and talk["talkers"] == [100000], "the pages shown: %s" % talk, p)
    check(talk["pass_flags_set"] == [11000120], "the pass flag was not set: %s" % talk, p)
    check(not talk["talking"] and talk["now_talking_id"] == -1 and talk["previous_talking_id"] == 100000,
          "the talk did not end: %s" % talk, p)


def case_voiced_talk_page_waits_for_its_voice():
    # The talker's first page carries a voice of the sample's own (cue "v000100000", 2.5 s,
    # in the main sound bank); the second has none. Pressed on the prompt, the first page
    # stands while its voice plays and ends with it, before its 3 s; the second shows for
    # its 3 s. A headless run has no sound device: its mixer counts the fixed step's clock.
    # FIXED_STEP: the voice is measured against the pages' time, and a headless run on the
    # wall clock counts a thirtieth of a second a frame while its frames last 12 ms or more,
    # so its game time and the mixer's wall seconds part (a window's paced frames keep them
    # together).
    press = TALK_PRESS
    p, r = run_with_report([FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", str(press + 350)],
                           script="%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    talk = r["talk"]
    check(talk["voice_available"], "voices were not available (the sound library ran): %s" % talk, p)
    pages = talk["pages"]
    check([(g["row"], g["message"]) for g in pages[:2]] == [(1000, 10100), (1001, 10101)],
          "the pages shown: %s" % pages, p)
    voiced, plain = pages[0], pages[1]
    check(voiced["begin"] >= press, "the talk began before the press: %s" % voiced, p)
    check(voiced["voiced"] and voiced["voice_heard"] >= voiced["begin"] and voiced["voice_ended"] > voiced["voice_heard"],
          "the first page's voice was not heard to its end: %s" % voiced, p)
    # The page ends with its voice (the report's look may find it stopped a frame before
    # the talk does).
    check(voiced["voice_ended"] <= voiced["end"] <= voiced["voice_ended"] + 1,
          "the first page did not end with its voice: %s" % voiced, p)
    check(2.45 <= voiced["shown_seconds"] < 2.65, "the first page stood %.2f s, not its voice's 2.5 s: %s"
          % (voiced["shown_seconds"], voiced), p)
    check(not plain["voiced"] and plain["voice_heard"] == -1 and plain["begin"] == voiced["end"],
          "the second page: %s" % plain, p)
    check(plain["end"] > plain["begin"] and plain["shown_seconds"] >= 2.9,
          "the second page did not stand for its 3 s: %s" % plain, p)
    check(talk["messages"] == [10100, 10101] and not talk["talking"], "the talk did not end: %s" % talk, p)


def case_sample_talk_choice():
    # The talk of the sample block's character on screen. The press on its prompt starts
    # the conversation: the talk window shows the first page's text while menu state 9 is
    # at 4; 0.1 s (three frames) after the last page the window's background closes and
    # state 9 is back at 0. The talk then offers three choices (menu state 9 at 1, the
    # choice menu opening, 2 once open): down and decide answer the second choice's value,
    # 2, which the talk answers with its reply page.
    first_line = "Well met, traveller. The bell has not rung for an age."
    press = TALK_PRESS
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(press + 410)], script="%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    m = r.get("messages")
    check(m is not None, "no messages in the report: %s" % r.keys(), p)
    lines = m["talk_lines"]
    check(lines and lines[0]["text"] == first_line and lines[0]["frame"] >= press,
          "the talk window's first line: %s" % lines, p)
    check([l["text"] for l in lines[:2]] == [first_line, "Will you hear me out?"], "the pages: %s" % lines, p)
    states = m["talk_states"]
    fours = [i for i, (frame, value) in enumerate(states) if value == 4]
    check(fours, "state 9 was never 4: %s" % states, p)
    ended = states[fours[0] + 1] if fours[0] + 1 < len(states) else None
    check(ended is not None and ended[1] == 0, "state 9 after the pages: %s" % states, p)
    # The window's background closes 0.1 s after the last page: three frames of delay, then
    # the closing, then state 9 at 0.
    ends = m["line_ends"]
    check(ends and 3 <= ended[0] - ends[0] <= 6, "the close delay: lines ended %s, state 9 %s" % (ends, states), p)
    talk = r["talk"]
    check(talk["messages"] == [10100, 10101], "the talk's pages: %s" % talk, p)
    asked = [(frame, value) for frame, value in states if value in (1, 2)]
    check(len(asked) >= 2 and asked[0][1] == 1 and asked[1][1] == 2, "the choice menu did not open: %s" % states, p)
    check(m["choices"][:4] == ["Tell me of the bell", "Tell me of the road", "Farewell", "Show me your wares"],
          "the choice rows: %s" % m["choices"], p)
    check(m["chosen_value"] == -1, "a choice without a press: %s" % m, p)
    # Entering the area announced its name once: the part under the player names no map name,
    # so its block m10_00 gives code 1000, the graphic "mapname_10_00_0" and place name 11000.
    effects = m["text_effects"]
    check([value for frame, value in effects] == [8] and effects[0][0] < press,
          "the map-name announcement (text effect 8): %s" % effects, p)
    check(m["map_names"] == ["mapname_10_00_0"] and m["place_name"] == "The Gloaming Vale",
          "the announced map name: %s, %r" % (m["map_names"], m["place_name"]), p)
    player = r["game_data"]["player"]
    check(talk["soul_cost_tag"] == 0, "a soul cost named without the reply: %s" % talk, p)
    # Once the menu is open: down, then decide.
    open_frame = asked[1][0]
    script = "%d tap pad.a\n%d tap pad.down\n%d tap pad.a\n" % (press, open_frame + 10, open_frame + 20)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(open_frame + 300)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    m = r["messages"]
    check(m["chosen_value"] == 2 and m["talk_list_result"] == 2 and m["chosen_frame"] > open_frame + 10,
          "the answer: %s" % m, p)
    # The reply's gift reaches the local player's game data: one more of goods 200, 50
    # souls, and the soul-cost tag names twice the soul level by 1.5.
    after = r["game_data"]["player"]
    def goods(data):
        return sum(e["count"] for e in data["inventory"] if (e["item_id"], e["category"]) == (200, 0x40000000))
    check(goods(after) == goods(player) + 1, "goods 200: %d before, %d after" % (goods(player), goods(after)), p)
    check(after["soul"] == player["soul"] + 50, "souls: %d before, %d after" % (player["soul"], after["soul"]), p)
    check(r["talk"]["soul_cost_tag"] == int(after["soul_lv"] * 2 * 1.5),
          "the soul-cost tag %d at soul level %d" % (r["talk"]["soul_cost_tag"], after["soul_lv"]), p)
    # Its command reaches the event scripts as a script call (kind 12) of event 11000270.
    command = script_message(r["event_info"], 12, 11000270)
    check(command is not None and command["count"] == 1 and command["first_frame"] > m["chosen_frame"],
          "the talk's command to the event scripts: %s" % command, p)
    states = m["talk_states"]
    chosen = [i for i, (frame, value) in enumerate(states) if frame >= m["chosen_frame"] and value == 0]
    check(chosen, "state 9 after the answer: %s" % states, p)
    check(r["talk"]["messages"][:3] == [10100, 10101, 10102], "the reply page: %s" % r["talk"], p)
    check(m["talk_lines"][-1]["text"] == "The road climbs to the tower. Mind the gate.",
          "the reply in the window: %s" % m["talk_lines"], p)
    check(states[-1][1] == 0, "state 9 at the end: %s" % states, p)
    # The reply's end: state 9 at 0 again after the close delay.
    last_four = [i for i, (frame, value) in enumerate(states) if value == 4][-1]
    gone = states[last_four + 1]
    ends = m["line_ends"]
    check(gone[1] == 0 and ends and 3 <= gone[0] - ends[-1] <= 6, "the reply's end: %s %s" % (ends, states), p)


# The sample block's breakable box (at the origin) holds a treasure: three of goods 200
# (sort id 15; getting them unlocks achievement 3) and weapon 100000 (sort id 7). The stick
# walks the player from the start past the region, whose simple talk takes the first
# press of the action button, to stand beside the box; the second press, once the talk's
# lines are gone, picks the treasure up through the event observer's item prompt. Three
# of the four runs go through the visit's first 1300 frames.
PICK_UP_STICK = "600 axis pad.lx -0.4\n600 axis pad.ly 1\n712 axis pad.lx 0\n712 axis pad.ly 0\n"
TREASURE = {"goods": (200, 0x40000000, 3, 15), "weapon": (100000, 0, 1, 7)}


# The walk to the box (the pad's stick, as treasure_picked_up_in_play walks it), then keys
# alone. Where the box's offer (its lying treasure's "Pick up", text 10010101) meets
# the offer standing there (the region's simple talk, "Listen", text 10010120, first by
# priority) the prompt shows the key guide
# "Switch between actions"; the switch key (the arm-style key, Left Alt: the pad's Y)
# moves the prompt to the second offer, and the action key (Q) takes the treasure at once.
# Without the switch the same press takes the first offer and the treasure stays.
def case_prompt_switch_takes_the_second_offer():
    def carried(r):
        return {(e["item_id"], e["category"]): e for e in r["game_data"]["player"]["inventory"]}
    meet = ["713 when hud_notices.map_action.offers = 2 within 300",
            "714 when hud_notices.map_action.current_message = 10010120 within 30"]
    for switched in (False, True):
        keys = ["720 tap Left_Alt", "721 when hud_notices.map_action.current_message = 10010101 within 10"] \
            if switched else []
        script = PICK_UP_STICK + "\n".join(meet + keys + ["730 tap Q"]) + "\n"
        p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "900"], script=script)
        check(p.returncode == 0, "exit code %d (switched: %s)" % (p.returncode, switched), p)
        action = r["hud_notices"]["map_action"]
        check(action["key_guide"] == "Switch between actions", "the two offers' key guide: %s" % action, p)
        held = carried(r)
        for name, (item, category, count, _) in TREASURE.items():
            entry = held.get((item, category))
            if switched:
                check(entry is not None and entry["count"] == count, "the %s is not carried: %s" % (name, held), p)
            else:
                check(entry is None, "the %s was taken by the first offer's press: %s" % (name, held), p)
        shown = r["item_get"]["shown"]
        check(shown == (1 if switched else 0), "the item-get display (switched: %s): %s" % (switched, r["item_get"]), p)


def case_treasure_picked_up_in_play():
    def carried(r):
        return {(e["item_id"], e["category"]): e for e in r["game_data"]["player"]["inventory"]}
    # Standing beside the box without the second press: nothing is taken.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1200"],
                           script=PICK_UP_STICK + "727 tap pad.a\n")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    player = r["player"]["position"]
    check(math.hypot(player[0], player[2]) < 1.4, "the player does not stand beside the box: %s" % player, p)
    held = carried(r)
    check(all((item, category) not in held for item, category, _, _ in TREASURE.values()),
          "the treasure was taken without a press: %s" % held, p)
    check(3 not in r["game_data"]["achievements"]["platform_achieved"], "achievement 3 without the goods", p)
    before = r["game_data"]["player"]["inventory_entries"]
    # The second press takes it: each line in the inventory at its row's display index
    # (sort id << 12 | entry index; a weapon's sort id counts in hundreds).
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1200"],
                           script=PICK_UP_STICK + "727 tap pad.a\n1100 tap pad.a\n")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    held = carried(r)
    for name, (item, category, count, sort_id) in TREASURE.items():
        entry = held.get((item, category))
        check(entry is not None and entry["count"] == count, "the %s is not carried: %s" % (name, held), p)
        weight = 100 if category == 0 else 1
        check(entry["display_index"] == (sort_id * weight) << 12 | entry["index"],
              "the %s's display index: %s" % (name, entry), p)
    check(r["game_data"]["player"]["inventory_entries"] == before + 2,
          "inventory entries %d, before %d" % (r["game_data"]["player"]["inventory_entries"], before), p)
    # Getting the goods unlocked achievement 3 on the platform's record.
    check(3 in r["game_data"]["achievements"]["platform_achieved"],
          "achievement 3 is not recorded: %s" % r["game_data"]["achievements"], p)
    # After the pick-up the debug menu (opened over the game) walks to the player's page,
    # whose use-item line names the goods; deciding on it uses one, and the goods, used up
    # by a use, leave two in the inventory.
    root = r["debug_menu"]["entries"]
    menu_at = 1150
    script, last = debug_menu_script(root.index("CHR DBG"), r["debug_menu"]["player_page_path"], menu_at)
    frames = ["--headless", "--map", "m10_00_00_00", "--frames", str(last + 10)]
    picked_up = PICK_UP_STICK + "727 tap pad.a\n1100 tap pad.a\n"
    p, r = run_with_report(frames, script=picked_up + script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(r["debug_menu"]["page"].startswith("ROOT / WORLD CHR MAN / "), "not on the player's page: %s"
          % r["debug_menu"]["page"], p)
    goods = carried(r).get(TREASURE["goods"][:2])
    check(goods is not None and goods["count"] == TREASURE["goods"][2], "the goods before the use: %s" % goods, p)
    entries = r["debug_menu"]["entries"]
    use = [i for i, e in enumerate(entries) if e.startswith("UseItem [ ID %d ]" % TREASURE["goods"][0])]
    check(use, "the player's page has no use-item line for the goods: %s" % entries, p)
    decide = "".join("%d tap pad.down\n" % (last + 3 * k) for k in range(use[0]))
    decide += "%d tap pad.a\n" % (last + 3 * use[0] + 3)
    frames[-1] = str(last + 3 * use[0] + 60)
    p, r = run_with_report(frames, script=picked_up + script + decide)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    goods = carried(r).get(TREASURE["goods"][:2])
    check(goods is not None and goods["count"] == TREASURE["goods"][2] - 1, "the goods after a use: %s" % goods, p)


def case_hud_item_get_plate():
    # The sample treasure picked up (the second press beside the box): the in-world step's
    # item-get queue takes its two lines, newest first; the "ItemGet" system's dialog shows
    # the newest on plate 0 with its name text and menu state 63 goes up. Confirming with
    # the action button on the item-get prompt empties the queue; state 63 goes down on a
    # following manager update and the plates hide.
    pick_up = PICK_UP_STICK + "727 tap pad.a\n1100 tap pad.a\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1180"], script=pick_up)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    got = r.get("item_get")
    check(got is not None and got["manager"] and got["dialog"], "no item-get display: %s" % got, p)
    queue = [(q["category"], q["item_id"], q["count"]) for q in got["queue"]]
    expected = [(category, item, count) for item, category, count, _ in TREASURE.values()]
    check(sorted(queue) == sorted(expected) and len(queue) == 2, "the queue: %s" % queue, p)
    names = {0x40000000: "Sample moss", 0: "Sample sword"}
    plates = got["plates"]
    check(len(plates) == 8 and all(pl["plate_class"] for pl in plates), "the plates: %s" % plates, p)
    check(plates[0]["visible"] and plates[0]["name"] == names[queue[0][0]] and plates[0]["count"] == str(queue[0][2]),
          "plate 0 for %s: %s" % (queue[0], plates[0]), p)
    check(plates[1]["visible"] and plates[1]["name"] == names[queue[1][0]], "plate 1: %s" % plates[1], p)
    check(not any(pl["visible"] for pl in plates[2:]), "plates beyond the queue: %s" % plates, p)
    check(got["shown"] == 1 and got["state_changes"] and got["state_changes"][0][1] == 1 and
          got["state_changes"][0][0] > 1100, "state 63: %s" % got, p)
    # The confirmation.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1260"], script=pick_up + "1200 tap pad.a\n")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    got = r["item_get"]
    check(got["queue"] == [] and got["shown"] == 0, "not confirmed: %s" % got, p)
    changes = got["state_changes"]
    check(len(changes) == 2 and changes[1][1] == 0 and 1200 <= changes[1][0] <= 1206, "state 63: %s" % changes, p)
    check(not any(pl["visible"] for pl in got["plates"]), "plates after the confirmation: %s" % got["plates"], p)
    # Without the pick-up nothing shows.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    got = r["item_get"]
    check(got["manager"] and got["queue"] == [] and got["state_changes"] == [], "an item-get without a pick-up: %s" % got, p)


def notice_at(changes, frame):
    """The item notice's (507, 508) as the frame saw them, from the report's changes."""
    shown = (0, 0)
    for f, v1, v2 in changes:
        if f <= frame:
            shown = (v1, v2)
    return shown


def case_sample_item_notice():
    # The stick takes the player through the sample region (a sphere of 1 m at (-1.5, 0, 2));
    # its handler hands over the sample goods with "GetItem" (goods 200 and the goods'
    # category word): the item
    # notice carries them in the menu states 507 and 508 from the next frame on for 2 s (60
    # frames), then -1 and 0. Standing still, no notice shows.
    stick = "600 axis pad.lx -0.24\n600 axis pad.ly 0.97\n700 axis pad.lx 0\n700 axis pad.ly 0\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "800"], script=stick)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    info = r.get("event_info")
    check(info is not None and info["item_notice"], "no item notice: %s" % info, p)
    changes = info["item_notice"]
    first = changes[0][0]
    goods = (200, 0x40000000)
    check(first > 600 and notice_at(changes, first) == goods, "the notice's values: %s" % changes, p)
    check(notice_at(changes, first + 59) == goods, "the notice went before 2 s: %s" % changes, p)
    check(notice_at(changes, first + 60) == (-1, 0), "the notice did not end after 2 s: %s" % changes, p)
    check(not info["notice_running"] and len(changes) == 2, "the notice's course: %s" % info, p)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    check(r["event_info"]["item_notice"] == [], "a notice without the region: %s" % r["event_info"], p)


def script_message(info, kind, event):
    """The report's record of the script message (kind, event id), or None."""
    found = [m for m in info["script_messages"] if m["kind"] == kind and m["event"] == event]
    return found[0] if found else None


def case_sample_object_destroy_event():
    # The sample event script watches the first block's breakable box (1000100, part
    # o1000_0000) with "OnObjectDestroy" (event 1112, once). After frame 650 the player's
    # blow breaks the box through the damage dispatch; in the next frame (651) the destroy
    # condition sees the box broken and fires kind 18 keyed on the box, once, and its
    # handler sets flag 1112 in that frame (the report notes both at the start of the frame
    # after, 652). Nothing fired before the blow. The handler also opens the briefing of
    # action-event text 10120 (menu state 56 at 1, then 2 once the briefing shows its text);
    # the pad's decide dismisses it (3) and it closes (0), the menu flags back at 0.
    destroy_event, box_id, hit_frame, press = 1112, 1000100, 650, 680
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "720", "--hit-at", str(hit_frame),
                            "o1000_0000"], script="%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check("was not taken" not in p.stderr, "the blow on the box was not taken: %s" % p.stderr[-2000:], p)
    objects = {o["name"]: o for o in (r.get("objects") or [])}
    box = objects.get("o1000_0000")
    check(box is not None and box["broken"] and box["hp"] == 0, "the box is not broken: %s" % box, p)
    fired = script_message(r["event_info"], 18, destroy_event)
    check(fired is not None and (fired["param2"], fired["param3"]) == (box_id, 0),
          "the destroy handler did not run: %s" % r["event_info"]["script_messages"], p)
    check(fired["first_frame"] == hit_frame + 2 and fired["count"] == 1 and fired["handlers"] == 1,
          "the destroy condition's firing: %s" % fired, p)
    check(fired["flag_frame"] == fired["first_frame"], "the destroy handler's flag: %s" % fired, p)
    m = r["messages"]
    states = m["briefing_states"]
    check([value for frame, value in states] == [1, 2, 3, 0] and states[0][0] == fired["first_frame"],
          "the briefing's course: %s" % states, p)
    check(states[1][0] < press < states[2][0] <= press + 2, "the briefing's dismissal: %s" % states, p)
    check(m["briefing"] and m["briefing_text"] == "Ring the bell to open the gate.", "the briefing's text: %s" % m, p)
    check(m["menu_flags"][-1][1] == 0 and m["menu_flags"][-1][0] >= states[3][0], "the menu flags: %s" % m["menu_flags"], p)


def case_sample_region_talk_and_distance():
    # The sample event script's region, simple-talk and distance conditions. Standing at the
    # start nothing fires and no subtitle shows. The stick takes the player into the sample
    # region (a sphere of 1 m at (-1.5, 0, 2)): its "OnRegionJustIn" fires (kind 4 keyed on
    # the player and the region) and the handler sets flag 1110 in the same frame and starts
    # the simple talk of TalkParam rows 10100 and 10101 at the player. On the way the player
    # comes within 6.5 m of the sample enemy (1000200): "OnDistanceJustIn" fires once (kind
    # 61) and its handler sets flag 1114. The next press of the action button shows the first
    # line through the subtitle words (502 the message, 503's low byte 0, 9 at 4) in the
    # next frame; with no voice headless each line lasts 5 s (150 frames), then the words go
    # back to -1, 0 and 0.
    region_event, region_id, near_event, enemy_id = 1110, 1000500, 1114, 1000200
    first_line = 10100100
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "760"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    info = r["event_info"]
    check(info["subtitle"] == [], "a subtitle without a press: %s" % info["subtitle"], p)
    check(script_message(info, 4, region_event) is None and script_message(info, 61, near_event) is None,
          "the region or distance fired with the player standing at the start: %s" % info["script_messages"], p)
    press = 740
    stick = "600 axis pad.lx -0.24\n600 axis pad.ly 0.97\n700 axis pad.lx 0\n700 axis pad.ly 0\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1100"],
                           script=stick + "%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    info = r["event_info"]
    region = script_message(info, 4, region_event)
    check(region is not None and (region["param2"], region["param3"]) == (10000, region_id),
          "the region's handler did not run: %s" % info["script_messages"], p)
    check(600 < region["first_frame"] < press and region["count"] == 1 and region["handlers"] == 1,
          "the region's firing: %s" % region, p)
    check(region["flag_frame"] == region["first_frame"], "the region handler's flag: %s" % region, p)
    near = script_message(info, 61, near_event)
    check(near is not None and near["param2"] == enemy_id and near["count"] == 1 and near["first_frame"] > 600,
          "the distance to the enemy did not fire once on the walk: %s" % info["script_messages"], p)
    check(near["flag_frame"] == near["first_frame"], "the distance handler's flag: %s" % near, p)
    subtitle = info["subtitle"]
    check(len(subtitle) == 3, "the subtitle's course: %s" % subtitle, p)
    shown, second, gone = subtitle
    check(press < shown[0] <= press + 2 and shown[1:] == [first_line, 0, 4], "the first line: %s" % subtitle, p)
    check(abs(second[0] - shown[0] - 150) <= 2 and second[1:] == [first_line + 1, 0, 4],
          "the second line: %s" % subtitle, p)
    check(abs(gone[0] - second[0] - 150) <= 2 and gone[1:] == [-1, 0, 0], "the end of the talk: %s" % subtitle, p)


BONFIRE_WALK = "600 axis pad.lx -0.45\n600 axis pad.ly -0.89\n685 axis pad.lx 0\n685 axis pad.ly 0\n"


def case_sample_bonfire_rest():
    # The first block's bonfire (object 1001960, 4.6 m behind the start) under its bonfire
    # condition: at level 0 it burns flame 90000, it is published usable at level 0, and its
    # reach comes from the parameters (BehaviorParam row 50's bullet: 2.5 m). Standing at
    # the start the player is not in its reach and nothing sets the return point to it.
    bonfire, rest_event = 1001960, 1117
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    info = r["bonfires"]
    found = [c for c in info["conditions"] if c["entity"] == bonfire]
    check(len(found) == 1, "no bonfire condition for the sample bonfire: %s" % info, p)
    c = found[0]
    check(c["effect_states"] and c["effect_states"][-1][1] == 90000 and c["level"] == 0,
          "the bonfire's flame at level 0: %s" % c, p)
    # The flame burns: the condition's effect was made by the game's effects manager (the
    # attach backend), once; the embers of a blocked bonfire were never asked for.
    made = attach_effect_ids(p, "made")
    check(made.count(90000) == 1 and 90005 not in attach_effect_ids(p, "asked"),
          "the bonfire's flame made by the effects manager: made %s" % made, p)
    check(abs(c["reach_sq"] - 6.25) < 1e-4, "the reach from the parameters: %s" % c, p)
    check(c["usable"] and c["published_level"] == 0, "what the bonfire database publishes: %s" % c, p)
    check(all(v != bonfire for _, v in info["player_in_reach"]), "in reach at the start: %s" % info, p)
    check(all(v != bonfire + 1000 for _, v in info["return_point"]), "a return point without a rest: %s" % info, p)
    check(script_message(r["event_info"], 6, rest_event) is None, "the rest fired without a press", p)
    check(r["messages"]["recall_texts"] == [], "a recall text without a rest: %s" % r["messages"], p)
    # Without a rest the world is not reloaded: no event reload, the block's event 11000150
    # ended at once (its flag was off) and its reload event 1000000000 was never made.
    events = r["event_files"]
    check(events["reload_frames"] == [] and events["reset_states"] == [], "a reload without a rest: %s" % events, p)
    came_back = event_completion(events, 11000150)
    check(came_back is not None and came_back["flag_frame"] >= 0 and came_back["return_frames"] == [],
          "the restarting event: %s" % came_back, p)
    check(not [i for i in events["running"] if i["event"] in (11000150, 1000000000)],
          "a reload's events run without a reload: %s" % events["running"], p)
    check(r["player"]["net_update_mask"] == 0, "the player's network updates before a rest: %s" % r["player"], p)
    # The block's lamp (placed point light 1001770, type 3) holds its light beside the
    # player's own (its lantern, type 0) and the burning bonfire's (its flame's, type 1).
    check(sorted(l["type"] for l in r["graphics"]["point_light_places"]) == [0, 1, 3],
          "the point lights before a rest: %s" % r["graphics"], p)
    # Walking there puts the player in its reach; the rest prompt's press asks for the
    # respawn, and 4/3 s (40 frames) later the return point is the bonfire's (id + 1000).
    press = 720
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "820"],
                           script=BONFIRE_WALK + "%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    info = r["bonfires"]
    entered = [f for f, v in info["player_in_reach"] if v == bonfire]
    check(entered and 600 < entered[0] < press and info["player_in_reach"][-1][1] == bonfire,
          "the player's bonfire in reach on the walk: %s (at %s)" % (info["player_in_reach"], r["player"]["position"]), p)
    rest = script_message(r["event_info"], 6, rest_event)
    check(rest is not None and rest["param2"] == bonfire and press < rest["first_frame"] <= press + 2,
          "the rest prompt's press: %s" % r["event_info"]["script_messages"], p)
    returned = [f for f, v in info["return_point"] if v == bonfire + 1000]
    check(returned and 38 <= returned[0] - rest["first_frame"] <= 42,
          "the return point after the rest: %s (rest at %d)" % (info["return_point"], rest["first_frame"]), p)
    c = [c for c in info["conditions"] if c["entity"] == bonfire][0]
    check(c["effect_states"][-1][1] == 90000, "the flame after the rest: %s" % c, p)
    # The rest respawns the world's characters: the reset holds them out (1), re-creates
    # them (3) and waits for the events, whose next update runs their reload (4); the
    # update after it lets the reset finish (5, and 0 in the same frame). The reload brings
    # 11000150 back (restart digit 1), which now finds its flag on and waits, and makes the
    # block's reload event 1000000000, which waits too.
    events = r["event_files"]
    states = events["reset_states"]
    check([s for _, s in states] == [1, 3, 4, 0] and returned[0] - 2 <= states[0][0] <= returned[0] + 2,
          "the world's reset after the rest: %s (return point at %d)" % (states, returned[0]), p)
    reload = states[2][0]
    check(events["reload_frames"] == [reload] and states[3][0] == reload + 1,
          "the events' reload: %s, reset %s" % (events["reload_frames"], states), p)
    came_back = event_completion(events, 11000150)
    check(came_back is not None and came_back["return_frames"] == [reload] and came_back["flag_frame"] < reload,
          "the restarting event after the reload: %s" % came_back, p)
    running = {(i["event"], i["map"]): i["counter"] for i in events["running"]}
    check(running.get((11000150, 0x0A000000)) == 2 and running.get((1000000000, 0x0A000000)) == 1,
          "the reload's events are not waiting: %s" % events["running"], p)
    # The rest's handler renews the player's tendency effects (the script method finds the
    # player) and then asks for every part of its network update each update.
    check(r["player"]["net_update_mask"] == 0xFFF, "the player's network updates after the rest: %s" % r["player"], p)
    # The rest's handler tells the player in an information box: the event buffer's message
    # goes to the menu's info requests, the menu shows it as text (mode 1 of menu state 35)
    # with its title and one body line per line of the text. The pad's decide answers it
    # (5) and the box closes and releases the request (0).
    m = r["messages"]
    states = m["info_states"]
    check([value for _, value in states][:1] == [1] and rest["first_frame"] < states[0][0] <= rest["first_frame"] + 3,
          "the information box after the rest: %s (rest at %d)" % (states, rest["first_frame"]), p)
    check(m["info_title"] == "Bonfire lit", "the information box's title: %s" % m, p)
    check(m["info_lines"] == ["You rest by the bonfire.", "Here you will return.", ""],
          "the information box's lines: %s" % m["info_lines"], p)
    # Its menu-event call puts the title's action-event text into the recall window's first
    # channel, whose panel shows it within a few frames.
    recalls = m["recall_texts"]
    check(len(recalls) == 1 and recalls[0]["channel"] == 0 and recalls[0]["text"] == "Bonfire lit"
          and rest["first_frame"] <= recalls[0]["frame"] <= rest["first_frame"] + 3,
          "the recall window after the rest: %s (rest at %d)" % (recalls, rest["first_frame"]), p)
    answer = press + 40
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "820"],
                           script=BONFIRE_WALK + "%d tap pad.a\n%d tap pad.a\n" % (press, answer))
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = r["messages"]["info_states"]
    check([value for _, value in states] == [1, 5, 0] and answer <= states[1][0] <= answer + 2,
          "the information box's answer: %s (decide at %d)" % (states, answer), p)
    check(states[2][0] - states[1][0] <= 2, "the box did not close after the answer: %s" % states, p)
    # The rest also gives one of the sample goods (200) through the map items' gift, with
    # its item-get notice.
    held = {(e["item_id"], e["category"]): e for e in r["game_data"]["player"]["inventory"]}
    goods = held.get((200, 0x40000000))
    check(goods is not None and goods["count"] == 1, "the rest's goods are not carried: %s" % held, p)
    check(any(v != 0 for f, v in r["item_get"]["state_changes"] if f > rest["first_frame"]),
          "no item-get notice after the rest: %s" % r["item_get"], p)
    # It puts out the block's lamp by its entity id: the lamp gives its light back and only
    # the player's own and the bonfire's flame's are left.
    check(sorted(l["type"] for l in r["graphics"]["point_light_places"]) == [0, 1],
          "the lamp after the rest: %s" % r["graphics"], p)


def event_actor(report, entity):
    """The report's record of the event actor with the entity id, or None."""
    found = [a for a in report["event_actors"] if a["entity"] == entity]
    return found[0] if found else None


def case_sample_region_moves_the_enemy():
    # The sample region's handler also makes the sample enemy (1000200) play its event
    # animation 7000 (a still pose of 3 s) and take the special effect of behaviour 223100
    # (SpEffectParam 223200, 30 s), and sends 2.5 to event request slot 1 of the enemy's
    # AI think, forces its update level to 2, raises its event-generate bit, and spawns
    # effect 110 at the region. The frame after the handler ran the enemy holds the
    # animation and the effect; 3 s later the animation has ended and the effect stays; the
    # think keeps the request. Standing at the start, none of it happens.
    region_event, enemy_id, anim_id, effect_id = 1110, 1000200, 7000, 223200
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "760"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    enemy = event_actor(r, enemy_id)
    check(enemy is not None, "the sample enemy is not among the event actors: %s" % r["event_actors"], p)
    check(enemy["event_animation_frame"] == -1 and enemy["effects"] == [],
          "the enemy was moved without the region: %s" % enemy, p)
    check(enemy["event_requests"] == [-1.0, -1.0, -1.0, -1.0],
          "the enemy's think without the region: %s" % enemy, p)
    check(enemy["skip_level"] == 0 and not enemy["omission_lock"] and not enemy["event_generate"],
          "the enemy's update level and generate bit without the region: %s" % enemy, p)
    check(not [c for c in r["cues_played"] if c["cue"] == "s100000001"],
          "the event animation's cue without the region: %s" % r["cues_played"], p)
    ids = [l for l in p.stdout.splitlines() if l.startswith("gloamward: attach effect ids asked: ")]
    check(not ids or "110" not in ids[0].split(), "the region's effect without the region: %s" % ids, p)
    stick = "600 axis pad.lx -0.24\n600 axis pad.ly 0.97\n700 axis pad.lx 0\n700 axis pad.ly 0\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "760"], script=stick)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    region = script_message(r["event_info"], 4, region_event)
    check(region is not None and 600 < region["first_frame"] < 700, "the region's handler did not run: %s" % region, p)
    handled = region["first_frame"]
    enemy = event_actor(r, enemy_id)
    check(enemy is not None and handled <= enemy["event_animation_frame"] <= handled + 1
          and enemy["event_animation"] == anim_id, "the enemy's event animation: %s (handler at %d)" % (enemy, handled), p)
    taken = [f for e, f in enemy["effects"] if e == effect_id]
    check(taken and handled <= taken[0] <= handled + 1, "the effect's frame: %s (handler at %d)" % (enemy, handled), p)
    # The enemy's time-act of the event animation sounds its cue 0.1 s in (a type-128
    # event: type 5, number 100000001, "s100000001" of the area bank): once, through the
    # game sound system, which gives it a handle.
    cue = [c for c in r["cues_played"] if c["cue"] == "s100000001"]
    started = enemy["event_animation_frame"]
    check(len(cue) == 1 and cue[0]["count"] == 1 and cue[0]["handled"] == 1 and
          started <= cue[0]["first_frame"] <= started + 6,
          "the event animation's time-act cue: %s (animation from %d)" % (r["cues_played"], started), p)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "900"], script=stick)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    enemy = event_actor(r, enemy_id)
    check(enemy is not None and not enemy["event_animation_at_end"] and effect_id in [e for e, f in enemy["effects"]],
          "3 s on: %s" % enemy, p)
    check(enemy["event_requests"] == [-1.0, 2.5, -1.0, -1.0], "the think's event requests: %s" % enemy, p)
    # "ForceSetOmissionLevel(1000200, true, 2)": the enemy keeps update level 2 under its
    # omission lock (the manager would give it 0 beside the player).
    check(enemy["skip_level"] == 2 and enemy["omission_lock"], "the enemy's forced update level: %s" % enemy, p)
    # "SetEventGenerate(1000200, true)": the bit a death reads to leave it waiting to generate.
    check(enemy["event_generate"], "the enemy's event-generate bit: %s" % enemy, p)
    # The handler also spawns effect 110 at the region through the effects manager.
    ids = [l for l in p.stdout.splitlines() if l.startswith("gloamward: attach effect ids asked: ")]
    check(len(ids) == 1 and "110" in ids[0].split(), "the region's effect was not asked for: %s" % ids, p)
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: game effects: ")]
    numbers = [int(w) for w in found[0].replace(",", " ").replace(";", " ").split() if w.lstrip("-").isdigit()] \
        if len(found) == 1 else []
    check(len(numbers) == 12 and numbers[9] == numbers[10], "an attach effect was not made: %s" % found, p)


def case_sample_region_sets_object_effects():
    # The sample region's handler also sets effect 99000 on dummy polygon 192 of the first
    # block's bonfire (1001960; "SetObjSfx"): the event manager's set spawns it once on the
    # one polygon of that id through the game's effects, and at the end the set still holds
    # its living effect. Standing at the start, no set is made.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(r["event_info"]["obj_sfx"] == [], "a set without the region: %s" % r["event_info"], p)
    stick = "600 axis pad.lx -0.24\n600 axis pad.ly 0.97\n700 axis pad.lx 0\n700 axis pad.ly 0\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "760"], script=stick)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(script_message(r["event_info"], 4, 1110) is not None, "the region's handler did not run", p)
    sets = r["event_info"]["obj_sfx"]
    check(sets == [{"object": 1001960, "dummy_poly": 192, "effect": 99000, "count": 1, "held": 1}],
          "the bonfire's effect set: %s" % sets, p)
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: game effects: ")]
    numbers = [int(w) for w in found[0].replace(",", " ").replace(";", " ").split() if w.lstrip("-").isdigit()] \
        if len(found) == 1 else []
    check(len(numbers) == 12 and numbers[9] == numbers[10], "an attach effect was not made: %s" % found, p)


def case_sample_pick_up_shows_the_item_notice():
    # Picking up the sample box's treasure (the second press of the action button beside it, as in
    # treasure_picked_up_in_play) runs the pick-up handler of event 4010, whose "GetItem"
    # (goods 200 with the goods category word) starts the item notice: the menu states 507
    # and 508 carry 200 and 0x40000000 from the frame after the press for 2 s (60 frames),
    # then -1 and 0.
    press = 1100
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1200"],
                           script=PICK_UP_STICK + "727 tap pad.a\n%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    changes = [c for c in r["event_info"]["item_notice"] if c[0] > press]
    check(changes and changes[0][1:] == [200, 0x40000000], "no notice after the pick-up: %s" % r["event_info"], p)
    first = changes[0][0]
    check(first <= press + 3, "the notice came late (press at %d): %s" % (press, changes), p)
    check(notice_at(changes, first + 59) == (200, 0x40000000), "the notice went before 2 s: %s" % changes, p)
    check(notice_at(changes, first + 60) == (-1, 0), "the notice did not end after 2 s: %s" % changes, p)


def case_sample_item_list_box_in_play():
    # The second block's region (1010500, 1 m ahead of the block's start) runs the handler
    # of event 11000220: "InfomationMenu" and three "AddInfomationListItem" calls put three
    # of the sample goods (200), two of the inventory screen's goods (270) and the sample
    # ring (1357) into the inventory, and the information box lists them, one line each:
    # the name from the item's bank, the count, the icon of the item's row (2201 for both
    # goods, none set for the ring) and the total weight (0.5 each). The pad's decide
    # answers the box (5) and it closes (0). Standing at the start, nothing of it.
    p, r = run_with_report(["--headless", "--map", "m10_01_00_00", "--frames", "700"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(script_message(r["event_info"], 4, 11000220) is None, "the handler ran without the region", p)
    check(r["messages"]["info_items"] == [] and r["messages"]["info_states"] == [],
          "an item box without the region: %s" % r["messages"], p)
    held = {(e["item_id"], e["category"]): e["count"] for e in r["game_data"]["player"]["inventory"]}
    herbs = held.get((270, 0x40000000), 0)
    check((200, 0x40000000) not in held, "the sample goods without the region: %s" % held, p)
    stick = "600 axis pad.lx -0.24\n600 axis pad.ly 0.97\n700 axis pad.lx 0\n700 axis pad.ly 0\n"
    answer = 720
    p, r = run_with_report(["--headless", "--map", "m10_01_00_00", "--frames", "760"],
                           script=stick + "%d tap pad.a\n" % answer)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    handler = script_message(r["event_info"], 4, 11000220)
    check(handler is not None and 600 < handler["first_frame"] < answer, "the region's handler: %s" % handler, p)
    m = r["messages"]
    lines = [(i["name"], i["item"], i["bank"], i["icon"], i["count"], i["weight_text"]) for i in m["info_items"]]
    check(lines == [("Sample moss", 200, 10, 2201, 3, "1.5"), ("Sample herb", 270, 10, 2201, 2, "1.0"),
                    ("Sample ring", 1357, 13, 2401, 1, "0.0")], "the box's item lines: %s" % m["info_items"], p)
    shown = m["info_items"][0]["frame"]
    check(handler["first_frame"] <= shown <= handler["first_frame"] + 3, "the box came late: %s" % m["info_items"], p)
    states = m["info_states"]
    check([v for _, v in states] == [1, 5, 0] and answer <= states[1][0] <= answer + 2 and states[2][0] - states[1][0] <= 2,
          "the box's answer: %s (decide at %d)" % (states, answer), p)
    held = {(e["item_id"], e["category"]): e["count"] for e in r["game_data"]["player"]["inventory"]}
    check(held.get((200, 0x40000000)) == 3 and held.get((270, 0x40000000)) == herbs + 2,
          "the listed goods are not carried: %s (herbs before %d)" % (held, herbs), p)


def case_sample_region_warps_to_the_second_block():
    # The first block's second region (a sphere of 1 m at (-3.6, 0, 8), where the stick
    # pushed right takes the player from the start): the sample event script's handler
    # calls "WarpNextStage(10, 1, 0, 0, 1010980)", which raises the game manager's
    # map-change request for block m10_01_00_00 and its warp point 1010980; the game flow
    # ends the visit and starts one of that block, whose player stands at the warp point's
    # place (2, 0, 0). Standing at the start, no change is asked for.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(r["map_changes"] == [], "a map change without the region: %s" % r["map_changes"], p)
    check(r["map"]["name"] == "m10_00_00_00", "not in the first block: %s" % r["map"], p)
    # The in-world step told the player the packed id of the block it stands in.
    check(r["player"]["map_id"] == 10 << 24, "the player's block: %s" % r["player"]["map_id"], p)
    stick = "600 axis pad.lx 1\n660 axis pad.lx 0\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1000"], script=stick)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    changes = r["map_changes"]
    check(len(changes) == 1, "one map change was not asked for: %s" % changes, p)
    change = changes[0]
    m10_01 = (10 << 24) | (1 << 16)
    check(600 < change["frame"] < 660 and change["map"] == m10_01 and change["point"] == 1010980,
          "the map-change request: %s" % change, p)
    check(change["arrival_frame"] > change["frame"], "the player did not arrive in the second block: %s" % change, p)
    at = change["arrival_position"]
    check(abs(at[0] - 2.0) < 0.05 and abs(at[2]) < 0.05 and abs(at[1]) < 0.3,
          "the player did not arrive at the warp point: %s" % change, p)
    check(r["map"]["name"] == "m10_01_00_00" and r["map"]["in_world"], "the visit at the end: %s" % r["map"], p)
    pos = r["player"]["position"]
    check(abs(pos[0] - 2.0) < 0.05 and abs(pos[2]) < 0.05, "the player left the warp point: %s" % pos, p)
    check(r["player"]["map_id"] == m10_01, "the player's block in the second visit: %s" % r["player"]["map_id"], p)
    # The second block's event file starts with its block: its event 11010100 sets its flag
    # within a few frames of being made, after the arrival; the first block's file is no
    # longer started and its waiting events no longer run.
    events = r["event_files"]
    check(m10_01 in events["started_files"] and (10 << 24) not in events["started_files"],
          "the started files after the warp: %s" % events["started_files"], p)
    second = event_completion(events, 11010100)
    check(second is not None and second["map"] == m10_01 and change["frame"] < second["first_seen_frame"]
          and 0 <= second["flag_frame"] - second["first_seen_frame"] <= 10 and not second["flag_before_seen"],
          "the second block's event: %s" % second, p)
    check(not [i for i in events["running"] if i["map"] == (10 << 24)],
          "the first block's events still run: %s" % events["running"], p)


def event_completion(events, flag):
    found = [c for c in events["completions"] if c["flag"] == flag]
    return found[0] if found else None


def case_sample_region_event():
    # The event files in the running game: the common file (map id -1), the sample area's
    # (its map id with the low 24 bits set) and the first block's are started. The block's
    # event 11000100 ends in the first frames of play and sets its flag; its event 11000110
    # files "the player is in region 1000500" into group 1 and waits on that group (its
    # counter past the second instruction) while the player stands at the start, 4 m from
    # the region; the common event 0 waits past its first.
    region_id, waiting_flag = 1000500, 11000110
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    events = r.get("event_files")
    check(events is not None, "no event instance list in the visit: %s" % r.keys(), p)
    check({-1, 0x0A000000, 0x0AFFFFFF} <= set(events["started_files"]), "started files: %s" % events["started_files"], p)
    entered = event_completion(events, 11000100)
    check(entered is not None and 0 <= entered["flag_frame"] - events["first_update_frame"] <= 10
          and not entered["flag_before_seen"], "the block's first event: %s" % events, p)
    common = [i for i in events["running"] if i["event"] == 0 and i["map"] == -1]
    check(common and common[0]["counter"] == 1, "the common file's event 0 is not waiting: %s" % events["running"], p)
    waiting = [i for i in events["running"] if i["event"] == waiting_flag]
    check(waiting and waiting[0]["counter"] == 2 and waiting[0]["map"] == 0x0A000000,
          "the region event is not waiting on its group: %s" % events["running"], p)
    regions = {g["id"]: g["player_inside_frame"] for g in events["regions"]}
    check(regions.get(region_id) == -1, "the player was in the region without walking: %s" % regions, p)
    check(event_completion(events, waiting_flag)["flag_frame"] == -1, "the region flag was set: %s" % events, p)
    # Alone the block's event 11000170 waits for a session host with a guest (counter past
    # its wait, no wait message taken); the session check shows it going on at a guest.
    alone = [i for i in events["running"] if i["event"] == 11000170]
    check(alone and alone[0]["counter"] == 3 and events["sync_messages_taken"] == 0,
          "the session event does not wait alone: %s" % events, p)
    # Its event 11000140 waits for the player standing on the block's floor (map hit
    # 1000300): the player lands on it at the start, so the flag goes on in the first frames
    # of play.
    floor = event_completion(events, 11000140)
    check(floor is not None and 0 <= floor["flag_frame"] - events["first_update_frame"] <= 10
          and not floor["flag_before_seen"], "the floor event: %s" % floor, p)
    # The stick walks the player from the start into the region: the event's wait ends on
    # the latched group, it ends on the latched bit (not waiting its 1000 s) and its flag
    # is on within a few frames of the player's first frame inside, not before.
    walk = "600 axis pad.ly 0.87\n600 axis pad.lx -0.4\n680 axis pad.ly 0\n680 axis pad.lx 0\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "720"], script=walk)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    events = r["event_files"]
    inside = {g["id"]: g["player_inside_frame"] for g in events["regions"]}.get(region_id, -1)
    check(inside >= 600, "the player never stood in the region: %s, player at %s" % (events["regions"], r["player"]["position"]), p)
    done = event_completion(events, waiting_flag)
    check(done is not None and inside <= done["flag_frame"] <= inside + 5 and not done["flag_before_seen"],
          "the region flag (player inside from frame %d): %s" % (inside, done), p)
    check(not [i for i in events["running"] if i["event"] == waiting_flag],
          "the region event still runs: %s" % events["running"], p)


def event_action_rows(events, event):
    return {(a["bank"], a["index"]): a for a in events["action_rows"] if a["event"] == event}


def case_sample_event_file_actions():
    # The sample block's event 11000180 acts once the region event's flag (11000110) is on:
    # 2003[22] sets flags 11000181-11000183 and 2009[5] calls the scripts'
    # "Regist_RecoverSpring" hook, whose sample handler sets flag 11000184, which the event
    # waits for before it ends; between them 2004[3] moves the block's bystander (1000230,
    # standing at (-6, 0, 9.5)) to point 1000530 (-8, 0, 9.5). Standing at the start none
    # of it runs; walked into the region, all of it runs within a few frames of the region
    # flag, in one frame.
    bystander_id, placed, point = 1000230, (-6.0, 9.5), (-8.0, 9.5)

    def stands_at(actor, where):
        return (actor is not None and abs(actor["position"][0] - where[0]) <= 0.05
                and abs(actor["position"][2] - where[1]) <= 0.05 and abs(actor["position"][1]) <= 0.3)

    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    events = r["event_files"]
    check(not event_action_rows(events, 11000180), "the actions ran without the region: %s" % events["action_rows"], p)
    check(stands_at(event_actor(r, bystander_id), placed),
          "the bystander left its place without the region: %s" % event_actor(r, bystander_id), p)
    check([i for i in events["running"] if i["event"] == 11000180],
          "the actions' event is not waiting: %s" % events["running"], p)
    walk = "600 axis pad.ly 0.87\n600 axis pad.lx -0.4\n680 axis pad.ly 0\n680 axis pad.lx 0\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "720"], script=walk)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    events = r["event_files"]
    region = event_completion(events, 11000110)
    check(region is not None and region["flag_frame"] >= 600, "the region flag: %s" % region, p)
    rows = event_action_rows(events, 11000180)
    check(set(rows) == {(2003, 22), (2004, 3), (2009, 5)}, "the action rows that ran: %s" % events["action_rows"], p)
    at = region["flag_frame"]
    check(all(at <= a["frame"] <= at + 30 and a["count"] == 1 for a in rows.values())
          and len({a["frame"] for a in rows.values()}) == 1, "the rows' frames (region at %d): %s" % (at, rows), p)
    check(rows[(2003, 22)]["flags"] == [True, True, True], "the flag range: %s" % rows[(2003, 22)], p)
    done = event_completion(events, 11000180)
    check(done is not None and done["flag_frame"] == rows[(2009, 5)]["frame"] and not done["flag_before_seen"],
          "the hook's flag did not end the event in the hook's frame: %s" % done, p)
    check(not [i for i in events["running"] if i["event"] == 11000180], "the actions' event still runs", p)
    check(stands_at(event_actor(r, bystander_id), point),
          "the bystander was not moved to its point: %s" % event_actor(r, bystander_id), p)


def case_sample_hits_reach_the_event_files():
    # The sample block's events 11000190 and 11000191 wait until the player (10000) hurts
    # the block's enemy (1000200, part c2230_0000) and hits its box (1000100, o1000_0000):
    # the blow's damage report and the object hit's triple of the event manager are read in
    # the frame of the blow, so each event ends and sets its flag within a few frames of
    # its blow. Without the blows both keep waiting.
    enemy_event, box_event, enemy_hit, box_hit = 11000190, 11000191, 650, 670
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    events = r["event_files"]
    for event in (enemy_event, box_event):
        done = event_completion(events, event)
        check(done is not None and done["flag_frame"] == -1, "event %d ended without a blow: %s" % (event, done), p)
        check([i for i in events["running"] if i["event"] == event], "event %d is not waiting" % event, p)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700", "--hit-at", str(enemy_hit),
                            "c2230_0000", "--hit-at", str(box_hit), "o1000_0000"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check("was not taken" not in p.stderr, "the hits: %s" % p.stderr[-2000:], p)
    events = r["event_files"]
    for event, hit in ((enemy_event, enemy_hit), (box_event, box_hit)):
        done = event_completion(events, event)
        check(done is not None and hit <= done["flag_frame"] <= hit + 3 and not done["flag_before_seen"],
              "event %d after the blow at frame %d: %s" % (event, hit, done), p)
        check(not [i for i in events["running"] if i["event"] == event], "event %d still runs" % event, p)


def case_sample_cutscene_and_navigation_rows():
    # The sample block's event 11000200 waits until the player's blow hurts the block's
    # bystander (1000230, part c2230_0030). Then, in the frame of the blow's report: 2000[4]
    # asks the prefetch step for its number (served by the end), 2003[13] blocks the door's
    # node bank by its entity id (1000101: both triangles take the blocked bit, the door bit
    # stays), 2002[2] asks for cutscene 100100 at the block's event point (1000520), 2003[2]
    # sets flag 11000201 and 2003[12] hands over to the scripts' call 4050, whose sample
    # handler asks for cutscene 100101 through "RequestRemo" with event id 11000202. The
    # cutscenes play one after the other; the end hook of each fires kind 12 with its
    # event id and parameter 100 ("cutscene ended"): the file's (-1) first, then the
    # script's, whose handler sets flag 11000202 in that frame. The cutscene at the event
    # point takes the player there. Without the blow none of it runs, the door's nodes are
    # not blocked and the player stays away. A third run walks into the block's region.
    event, file_flag, end_event, region_prefetch, blow = 11000200, 11000201, 11000202, 11000203, 650

    def door_bank(r):
        banks = r["navigation"]["world"]["blocks"][0]["node_banks"]
        check(len(banks) == 1 and banks[0]["entity"] == 1000101 and banks[0]["nodes"] == 2,
              "the door's node bank: %s" % banks, p)
        return banks[0]

    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    events = r["event_files"]
    check(not event_action_rows(events, event), "the rows ran without the blow: %s" % events["action_rows"], p)
    check([i for i in events["running"] if i["event"] == event], "event %d is not waiting" % event, p)
    check(door_bank(r)["blocked_nodes"] == 0, "the door's nodes blocked without the blow", p)
    ended = [m for m in r["event_info"]["script_messages"] if m["kind"] == 12 and m["param2"] == 100]
    check(not ended, "a cutscene ended without the blow: %s" % ended, p)
    at = r["player"]["position"]
    check(abs(at[0] - 3.0) > 1.0 or abs(at[2] + 3.0) > 1.0, "the player at the event point without the blow: %s" % at, p)

    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "900", "--hit-at", str(blow),
                            "c2230_0030"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check("was not taken" not in p.stderr, "the blow: %s" % p.stderr[-2000:], p)
    events = r["event_files"]
    done = event_completion(events, event)
    check(done is not None and blow <= done["flag_frame"] <= blow + 3, "event %d after the blow: %s" % (event, done), p)
    rows = event_action_rows(events, event)
    check(set(rows) == {(2000, 4), (2003, 13), (2002, 2), (2003, 2), (2003, 12)},
          "the rows that ran: %s" % events["action_rows"], p)
    check(all(a["frame"] == done["flag_frame"] and a["count"] == 1 for a in rows.values()),
          "the rows' frames (the event ended at %d): %s" % (done["flag_frame"], rows), p)
    check(rows[(2000, 4)]["prefetch"] == event and rows[(2000, 4)]["prefetch_served"],
          "the prefetch: %s" % rows[(2000, 4)], p)
    check(rows[(2003, 2)]["flags"] == [True], "flag %d: %s" % (file_flag, rows[(2003, 2)]), p)
    bank = door_bank(r)
    check(bank["blocked_nodes"] == 2 and bank["door_nodes"] == 2, "the door's nodes after the row: %s" % bank, p)
    # The cutscene placed at the event point (3, 0, -3) took the player there.
    at = r["player"]["position"]
    check(abs(at[0] - 3.0) <= 0.1 and abs(at[2] + 3.0) <= 0.1 and abs(at[1]) <= 0.1,
          "the player after the cutscene at the event point: %s" % at, p)
    info = r["event_info"]
    file_end = [m for m in info["script_messages"] if m["kind"] == 12 and m["event"] == -1 and m["param2"] == 100]
    script_end = script_message(info, 12, end_event)
    check(len(file_end) == 1 and file_end[0]["first_frame"] > done["flag_frame"] and file_end[0]["count"] == 1,
          "the file's cutscene did not end after its row: %s" % info["script_messages"], p)
    check(script_end is not None and script_end["param2"] == 100 and script_end["count"] == 1
          and script_end["handlers"] == 1 and script_end["first_frame"] > file_end[0]["first_frame"],
          "the script's cutscene did not end after the file's: %s" % info["script_messages"], p)
    check(script_end["flag_frame"] == script_end["first_frame"], "the end handler's flag: %s" % script_end, p)
    check(not event_action_rows(events, region_prefetch), "the region's prefetch without the region", p)
    # Event 11000203 asks for the prefetch of its number once the player stands in the
    # block's region (1000500): walked in, the row runs within a frame of the player's
    # entering (no later than the region event 11000110 ends on it), and the prefetch step
    # serves it.
    walk = "600 axis pad.ly 0.87\n600 axis pad.lx -0.4\n680 axis pad.ly 0\n680 axis pad.lx 0\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "720"], script=walk)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    events = r["event_files"]
    region = event_completion(events, 11000110)
    inside = [x["player_inside_frame"] for x in events["regions"] if x["id"] == 1000500]
    rows = event_action_rows(events, region_prefetch)
    check(region is not None and region["flag_frame"] >= 600 and inside and inside[0] >= 600,
          "the region: %s, %s" % (region, events["regions"]), p)
    check(set(rows) == {(2000, 4)} and inside[0] <= rows[(2000, 4)]["frame"] <= min(inside[0] + 1, region["flag_frame"])
          and rows[(2000, 4)]["prefetch"] == region_prefetch and rows[(2000, 4)]["prefetch_served"],
          "the region's prefetch (entered at %d, region event at %d): %s" % (inside[0], region["flag_frame"], rows), p)


def case_sample_service_rows():
    # The sample block's event 11000210 waits, as event 11000200 does, for the player's blow
    # on the block's bystander (1000230, part c2230_0030). In the blow's frame it switches
    # area 10 to its second draw-parameter bank set (2003[19]: the area's depth-of-field
    # table becomes m10_1_DofBank), sets the lock-camera slot of block 10_0 to 1 (2008[3])
    # and hands the sign manager its request for the local player's white sign at the
    # block's event point (2003[25]); then it ends and sets its flag. Offline the sign
    # manager's accept filter refuses the sign (a session manager stands and the online
    # flag is off): gloamward_npc_sign_check.py shows it placed online. Without the blow
    # none of it happens.
    event, blow, block = 11000210, 650, 0x0A000000

    def area10(r):
        sets = [s for s in r["event_row_services"]["draw_param_sets"] if s["area"] == 10]
        check(len(sets) == 1, "area 10's draw-parameter slot: %s" % r["event_row_services"], p)
        return sets[0]

    def lock_cam(r):
        slots = [b for b in r["event_row_services"]["lock_cam_slots"] if b["map"] == block]
        check(len(slots) == 1, "block 10_0's lock-camera slot: %s" % r["event_row_services"], p)
        return slots[0]["lock_cam_slot"]

    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    events = r["event_files"]
    check(not event_action_rows(events, event), "the rows ran without the blow: %s" % events["action_rows"], p)
    check([i for i in events["running"] if i["event"] == event], "event %d is not waiting" % event, p)
    check(area10(r)["set"] == 0 and area10(r)["dof_table"] == "m10_DofBank", "area 10 without the blow: %s" % area10(r), p)
    check(lock_cam(r) == 0, "the lock-camera slot without the blow: %d" % lock_cam(r), p)

    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "760", "--hit-at", str(blow),
                            "c2230_0030"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check("was not taken" not in p.stderr, "the blow: %s" % p.stderr[-2000:], p)
    events = r["event_files"]
    done = event_completion(events, event)
    check(done is not None and blow <= done["flag_frame"] <= blow + 3, "event %d after the blow: %s" % (event, done), p)
    rows = event_action_rows(events, event)
    check(set(rows) == {(2003, 19), (2008, 3), (2003, 25)}, "the rows that ran: %s" % events["action_rows"], p)
    check(all(a["frame"] == done["flag_frame"] and a["count"] == 1 for a in rows.values()),
          "the rows' frames (the event ended at %d): %s" % (done["flag_frame"], rows), p)
    check(area10(r)["set"] == 1 and area10(r)["dof_table"] == "m10_1_DofBank", "area 10 after the row: %s" % area10(r), p)
    check(lock_cam(r) == 1, "the lock-camera slot after the row: %d" % lock_cam(r), p)
    check(not r["event_row_services"]["npc_signs"] and r["summon_signs"]["made"],
          "a sign offline: %s" % r["event_row_services"]["npc_signs"], p)


# The title road with its logos: the logo screen shows the three logos one after the
# other (a second's delay, then 2 s each and their animations), then the title dialog
# opens with the cursor on item 2 (the profile summary counts no saves yet). Its keys are
# read once the flow's network check is done; TITLE_KEYS frames after it opened is safe.
TITLE_KEYS = 40


def title_events(report, what):
    return [e for e in report["title"]["events"] if e["what"] == what]


def case_title_new_game():
    frames = 900
    # Fixed step, every run: the second run finds the frame the title opens and the later
    # ones press and take their pictures at frames counted from it (the fourth replays the
    # third frame for frame), and the logos' 7 s and the fade's 0.5 s are counted in frames
    # of a step's game time each.
    # A first start: the logos, then the title (the save file is made on the way).
    p, r = run_with_report([FIXED_STEP, "--headless", "--frames", "600"], logos=True)
    check(p.returncode == 0, "the first run: %s" % r.get("exit_reason"), p)
    logo_open, logo_closed = title_events(r, "logo_open"), title_events(r, "logo_closed")
    check(len(logo_open) == 1 and len(logo_closed) == 1, "the logo screen: %s" % r["title"]["events"], p)
    shown = logo_closed[0]["frame"] - logo_open[0]["frame"]
    check(7 * 30 <= shown <= 8 * 30, "the logos took %d frames, not about 7 s" % shown, p)
    dialog = r["title"]["dialog"]
    check(dialog is not None and dialog["visible"] and not dialog["started"] and dialog["cursor"] == 2 and
          not dialog["has_saves"], "the title after the logos: %s" % dialog, p)
    check(r["title"]["result"] == 0 and "NewGameStep" not in steps(r, 2), "a result without input: %s" % r["title"], p)
    # The same start again (the save file now there) without input, to find when the title
    # opens; then with the pad: start, down, up, decide. The runs below take screenshots and
    # so draw with OpenGL: this one does too, for the title to open at about the same frame.
    # The start press still waits for the title to read its keys (they are held while the
    # flow's network check runs, for a time of the clock); every later frame counts on
    # from where that wait let it go.
    p, r = run_with_report([FIXED_STEP, "--headless", "--frames", "500"], logos=True, renderer="gl")
    opened = title_events(r, "title_open")
    check(p.returncode == 0 and len(opened) == 1, "the title did not open: %s" % r["title"]["events"], p)
    at = opened[0]["frame"] + TITLE_KEYS
    decide = at + 30
    keys_open = os.path.join(SCRATCH, "title-keys-open")
    marks = [("gloamward: title keys open at frame", 1, keys_open)]
    script = "%d wait %s\n%d tap pad.a\n%d tap pad.down\n%d tap pad.up\n%d tap pad.a\n" % (
        at, keys_open, at, at + 10, at + 20, decide)
    # Both runs below start from the same saves and settings.
    kept = os.path.join(SCRATCH, "kept")
    for name in ("documents", "local-data"):
        if os.path.isdir(os.path.join(SCRATCH, name)):
            shutil.copytree(os.path.join(SCRATCH, name), os.path.join(kept, name))
    before = os.path.join(SCRATCH, "title-before.png")
    after = os.path.join(SCRATCH, "title-after.png")
    if os.path.exists(keys_open):
        os.remove(keys_open)
    p, r = run_with_report([FIXED_STEP, "--headless", "--frames", str(decide + 40), "--screenshot-at", str(decide - 2),
                            before], script=script, logos=True, marks=marks)
    check(p.returncode == 0, "the run with the pad: %s" % r.get("exit_reason"), p)
    # Where the presses landed: the wait held them for `held` frames (none when the title's
    # keys were read by then). The run's end and its screenshot keep room for a few.
    held = script_shift(p.stdout, at) - at
    check("input script waits" not in p.stdout or "input script went on" in p.stdout,
          "the title's keys never opened: %s" % [l for l in p.stdout.splitlines() if "title" in l], p)
    check(0 <= held <= 16, "the title read its keys %d frames after the start press was due: %s" % (
        held, [l for l in p.stdout.splitlines() if "title" in l or "input script" in l]), p)
    at, decide = at + held, decide + held
    events = [(e["frame"], e["what"], e["value"]) for e in r["title"]["events"]]
    cursors = [v for f, w, v in events if w == "cursor"]
    check(cursors == [2, 4, 2], "the cursor's items: %s (events %s)" % (cursors, events), p)
    started = title_events(r, "started")
    check(len(started) == 1 and started[0]["frame"] <= at + 2, "the start press: %s" % events, p)
    fade = title_events(r, "fade_state")
    check(len(fade) == 2 and fade[0]["value"] == 2 and decide < fade[0]["frame"] <= decide + 2,
          "the decision's fade: %s" % events, p)
    remaining = [v for f, w, v in events if w == "fade_remaining_ms" and f == fade[0]["frame"]]
    alpha = [v for f, w, v in events if w == "fade_target_alpha"]
    check(remaining and 400 <= remaining[0] <= 500 and alpha == [255],
          "layer 0 does not fade to opaque black over 0.5 s: %s" % events, p)
    result = title_events(r, "result")
    check(len(result) == 1 and result[0]["value"] == 2, "the title result: %s" % events, p)
    waited = result[0]["frame"] - fade[0]["frame"]
    check(14 <= waited <= 17, "the result came %d frames after the decision, not once the fade ended" % waited, p)
    ending = [v for f, w, v in events if w == "fade_remaining_ms" and f == result[0]["frame"]]
    check(ending == [0], "the result came before the fade ended: %s" % events, p)
    new_game = title_events(r, "new_game_step")
    check(len(new_game) == 1 and new_game[0]["frame"] >= result[0]["frame"], "no new-game step: %s" % events, p)
    check("NewGameStep" in steps(r, 2), "the new-game step is not running: %s" % r.get("task_lines"), p)
    # The same run's frame after the fade is black where the title showed its items.
    for name in ("documents", "local-data"):
        shutil.rmtree(os.path.join(SCRATCH, name), ignore_errors=True)
        if os.path.isdir(os.path.join(kept, name)):
            shutil.copytree(os.path.join(kept, name), os.path.join(SCRATCH, name))
    if os.path.exists(keys_open):
        os.remove(keys_open)
    p = run([FIXED_STEP, "--headless", "--frames", str(decide + 40), "--screenshot-at", str(decide + 25), after],
            script=script, logos=True, marks=marks)
    check(p.returncode == 0 and os.path.exists(before) and os.path.exists(after), "no screenshots", p)
    rows_before, rows_after = read_png(before)[2], read_png(after)[2]
    # The cursor's bar behind item 2, and item 4's text in its row (380 to 410).
    item4 = sum(1 for y in range(380, 410) for px in rows_before[y][900:1140] if px != (0, 0, 0))
    check(rows_before[315][1020] != (0, 0, 0) and item4 > 50,
          "the title's cursor and items are not drawn: %s, %d pixels of item 4" % (rows_before[315][1020], item4))
    check(rows_before != rows_after, "the frame before the decision is the frame after it")
    check(all(px == (0, 0, 0) for row in rows_after for px in row[::16]), "the frame after the fade is not black")


def case_title_quit_item():
    # The title's item 6 (three down from item 2, item 3 being skipped without saves)
    # posts the window's close message: the run ends there, cleanly, as a closed window.
    p, r = run_with_report(["--headless", "--frames", "400"])
    opened = title_events(r, "title_open")
    check(p.returncode == 0 and len(opened) == 1, "the title did not open: %s" % r["title"]["events"], p)
    at = opened[0]["frame"] + TITLE_KEYS
    script = "".join("%d tap pad.%s\n" % (at + 6 * i, b) for i, b in enumerate(["a", "down", "down", "down", "a"]))
    p, r = run_with_report(["--headless", "--frames", str(at + 200)], script=script)
    cursors = [e["value"] for e in title_events(r, "cursor")]
    check(cursors == [2, 4, 5, 6], "the cursor's items: %s" % r["title"]["events"], p)
    check(p.returncode == 0 and r["exit_reason"] == "window closed" and r["frames"] <= at + 26,
          "the quit item did not end the run: %s after %s frames" % (r["exit_reason"], r["frames"]), p)


def case_keyboard_only_talks_opens_the_menu_and_quits():
    # A player with only a keyboard, on the settings file's default keys: the action key
    # (Q) takes the talker's prompt at the start and swings nothing, the right-hand key
    # (H) swings and starts no talk; the menu key (End) opens the start menu, the arrows
    # and Return reach the system menu's quit, whose question starts on its second button
    # ("no": Return alone keeps the player in the world) and takes "yes" once Left moved
    # the cursor, back to the title. At the title, Return, three downs and Return decide
    # its quit item: the program ends, exit code 0.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "560"], script="450 tap Q\n",
                           dialogs=True)
    a = r["player_actions"]
    check(p.returncode == 0 and r["talk"]["first_talk_frame"] >= 450 and a["attacks"] == [],
          "the action key at the talker's prompt: %s %s" % (r["talk"], a), p)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "560"], script="450 tap H\n",
                           dialogs=True)
    a = r["player_actions"]
    check(p.returncode == 0 and r["talk"]["first_talk_frame"] < 450 and
          PLAYER_ATTACK_STATE in [s for s, f in a["active_states"]],
          "the right-hand key at the talker's prompt: %s %s" % (r["talk"], a), p)
    menu = "600 tap End\n640 tap Left\n670 tap Return\n710 tap Up\n730 tap Return\n"
    for answer, moves in ((2, ""), (1, "780 tap Left\n")):
        # After "yes" the title road starts over (its notices, the logos) up to the title.
        frames = "1300" if answer == 2 else "1900"
        p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", frames],
                               script=menu + moves + "800 tap Return\n", dialogs=True)
        check(p.returncode == 0, "the quit run: exit code %d" % p.returncode, p)
        phases = [v for _, v in r["ingame_menu"]["changes"]["8"]]
        check(phases[:2] == [5, 8], "the menu key did not open the start menu: %s" % r["ingame_menu"]["changes"]["8"], p)
        system = [v for _, v in r["ingame_menu"]["changes"].get("42", [])]
        check(system[:3] == [1, 2, 4], "the system menu's quit row: %s" % system, p)
        question = [e for e in r["title"]["events"] if e["what"] == "dialog_message" and e["value"] == 16500]
        answers = [e["value"] for e in r["title"]["events"] if e["what"] == "dialog_answer" and e["frame"] > 790]
        check(question and answers[:1] == [answer], "the quit question's answer: %s" % r["title"]["events"], p)
        if answer == 2:
            check(r["map"]["in_world"], "a \"no\" left the world: %s" % r["map"], p)
        else:
            check(not r["map"]["in_world"] and "TitleMenuStep" in steps(r, 3) and "MoveMapStep" not in steps(r, 3),
                  "the \"yes\" did not bring the title back: %s %s" % (r["map"], r["task_lines"]), p)
            check([e for e in title_events(r, "title_open") if e["frame"] > 800],
                  "the title's menu did not show again after the quit: %s" % r["title"]["events"][-12:], p)
    p, r = run_with_report(["--headless", "--frames", "400"])
    opened = title_events(r, "title_open")
    check(p.returncode == 0 and len(opened) == 1, "the title did not open: %s" % r["title"]["events"], p)
    at = opened[0]["frame"] + TITLE_KEYS
    script = "".join("%d tap %s\n" % (at + 6 * i, k) for i, k in enumerate(["Return", "Down", "Down", "Down", "Return"]))
    p, r = run_with_report(["--headless", "--frames", str(at + 200)], script=script)
    check(p.returncode == 0 and r["exit_reason"] == "window closed",
          "the title's quit item by the keys: %s after %s frames" % (r["exit_reason"], r["frames"]), p)


def case_keyboard_only_rests_at_the_bonfire():
    # A player with only a keyboard walks back to the first block's bonfire (S, the
    # settings file's "Back" key, for a second: the pad walk's way, straight behind the
    # start) and rests there with the action key (Q): in reach before the press, the rest
    # prompt's press asks for the respawn within two frames, and 4/3 s later the return
    # point is the bonfire's. No pad event is sent.
    bonfire, rest_event, press = 1001960, 1117, 720
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "820"],
                           script="600 down S\n660 up S\n%d tap Q\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    info = r["bonfires"]
    entered = [f for f, v in info["player_in_reach"] if v == bonfire]
    check(entered and 600 < entered[0] < press and info["player_in_reach"][-1][1] == bonfire,
          "the bonfire in reach on the walk: %s (at %s)" % (info["player_in_reach"], r["player"]["position"]), p)
    rest = script_message(r["event_info"], 6, rest_event)
    check(rest is not None and rest["param2"] == bonfire and press < rest["first_frame"] <= press + 2,
          "the action key's rest: %s" % r["event_info"]["script_messages"], p)
    returns = [(f, v) for f, v in info["return_point"] if v == bonfire + 1000]
    check(returns and rest["first_frame"] + 35 <= returns[0][0] <= rest["first_frame"] + 45,
          "the return point after the rest: %s" % info["return_point"], p)
    # The same walk without the key: no rest.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "820"],
                           script="600 down S\n660 up S\n")
    check(p.returncode == 0 and script_message(r["event_info"], 6, rest_event) is None,
          "a rest without the action key: %s" % r["event_info"]["script_messages"], p)


def case_keyboard_only_picks_up_the_treasure():
    # A player with only a keyboard walks to the sample box and takes its treasure with the
    # action key (Q), as the pad's walk does (treasure_picked_up_in_play): W alone walks
    # past the wall ahead's left end (held until the report's player stands 3.6 m or less
    # from the box's row, z <= 3.6), then W and A together bend the walk round to the box
    # (held until x >= -0.4: the camera follows a walk with a sideways part, so the way
    # curves towards the box). Standing there, the action key twice, as the pad's presses
    # come: the treasure's two lines are carried. The same walk without the key takes
    # nothing. No pad event is sent.
    walk = ("600 down W\n601 when player.position.2 <= 3.6 within 300\n602 down A\n"
            "603 when player.position.0 >= -0.4 within 400\n604 up W\n604 up A\n")
    keys = "619 tap Q\n992 tap Q\n"
    check("pad." not in walk + keys, "the keyboard walk sends a pad event")

    def carried(r):
        return {(e["item_id"], e["category"]): e["count"] for e in r["game_data"]["player"]["inventory"]}
    # The walk's conditions shift the later lines by the frames they held (about 160).
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1500"], script=walk + keys)
    check(p.returncode == 0, "exit code %d (the walk's conditions)" % p.returncode, p)
    check("input script played out" in p.stdout, "the script did not play out: %s" % [
        l for l in p.stdout.splitlines() if "input script" in l], p)
    player = r["player"]["position"]
    check(math.hypot(player[0], player[2]) < 1.4, "the player does not stand beside the box: %s" % player, p)
    held = carried(r)
    for name, (item, category, count, _) in TREASURE.items():
        check(held.get((item, category)) == count, "the %s is not carried: %s" % (name, held), p)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1500"], script=walk)
    check(p.returncode == 0, "exit code %d (the walk without the key)" % p.returncode, p)
    held = carried(r)
    check(all((item, category) not in held for item, category, _, _ in TREASURE.values()),
          "the treasure was taken without the action key: %s" % held, p)


def case_readme_and_playing_tell_the_sample_figures():
    # README.md and docs/PLAYING.md state the same figures of the sample session, and the
    # program's report bears them out: the talk's choices (counted in the choice menu the
    # talk opens) and the enemies standing in the first block (the thinks of its enemy
    # parts, c2230_000N; the team variant's mate and the vagrant enemy are not among them).
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..")
    texts = {name: " ".join(open(os.path.join(root, name)).read().split()) for name in ("README.md", "docs/PLAYING.md")}
    numbers = {"one": 1, "two": 2, "three": 3, "four": 4, "six": 6, "fourteen": 14}
    choices = {name: [numbers.get(w, w) for w in re.findall(r"(\w+) choices", t)] for name, t in texts.items()}
    check(choices["README.md"][:1] == choices["docs/PLAYING.md"][:1] == [14],
          "the talk's choices the texts state: %s" % choices)
    check("One enemy stands behind the wall" in texts["docs/PLAYING.md"] and "The block's enemy" in texts["README.md"],
          "the enemies the texts state")
    check(all("%d souls" % SAMPLE_ENEMY_SOUL in t for t in texts.values()), "the kill's souls the texts state")
    open_frame, values = shop_talk_choice_frame()
    check(len(values) == 14, "the talk's choices: %s" % values)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "400"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    enemies = [t["character"] for t in r["ai"]["thinks"] if t["block"] == 0 and re.fullmatch(r"c2230_000\d", t["character"])]
    check(len(enemies) == 1, "the first block's enemies: %s" % r["ai"]["thinks"], p)


# The README's key table, as (the words it shows, the settings file's section and key).
# The key table README.md ("### Keys") and docs/PLAYING.md ("## Keys") both hold, one
# line a group of bindings: its label, then each binding's key as the settings file's
# default names it.
KEY_TABLE = [
    ("Move forward, back, right, left", "KeyConfigMove", ["Forward", "Back", "Right", "Left"]),
    ("Walk forward, back, right, left", "KeyConfigMove", ["WalkForward", "WalkBack", "WalkRight", "WalkLeft"]),
    ("Camera up, down, right, left", "KeyConfigCamera", ["Up", "Down", "Right", "Left"]),
    ("Lock-on", "KeyConfigCamera", ["Lockon"]),
    ("Switch right weapon, left weapon", "KeyConfigEquip", ["ChangeRightWep", "ChangeLeftWep"]),
    ("Switch item, spell", "KeyConfigEquip", ["ChangeGoods", "ChangeMagic"]),
    ("Right hand, strong", "KeyConfigAction", ["RightAction", "RightSubAction"]),
    ("Left hand, strong", "KeyConfigAction", ["LeftAction", "LeftSubAction"]),
    ("Use item", "KeyConfigAction", ["UseGoods"]),
    ("Roll / back step", "KeyConfigAction", ["BackStep"]),
    ("Action (talk, rest, pick up, read)", "KeyConfigAction", ["Action"]),
    ("Two-handed; switch between actions", "KeyConfigAction", ["ChangeArmStyle"]),
    ("Start menu, gesture, online", "KeyConfigMenuDisp", ["MenuDisp", "Gesture", "Live"]),
    ("Menu up, down, left, right", "KeyConfigMenuCtrl", ["Up", "Down", "Left", "Right"]),
    ("Menu confirm, back", "KeyConfigMenuCtrl", ["Enter", "Cancel"]),
    ("Menu function 1, 2", "KeyConfigMenuCtrl", ["Func1", "Func2"]),
    ("Menu next, previous page", "KeyConfigMenuCtrl", ["NextMenu", "PrevMenu"]),
]
# The names of the virtual-key codes the defaults use, and of the modifier bits a setting
# carries above its code (bits 16 and 17 the Alt keys, 18 to 21 Ctrl and Shift).
KEY_NAMES = {8: "Backspace", 9: "Tab", 13: "Return", 32: "Space", 33: "Page Up", 34: "Page Down", 35: "End",
             36: "Home", 37: "Left", 38: "Up", 39: "Right", 40: "Down", 45: "Insert", 46: "Delete"}
KEY_MODIFIERS = [(0x10000, "Left Alt"), (0x20000, "Right Alt"), (0x40000, "Left Ctrl"), (0x80000, "Right Ctrl"),
                 (0x100000, "Left Shift"), (0x200000, "Right Shift")]


def key_setting_name(value):
    code = value & 0xFFFF
    key = KEY_NAMES.get(code, chr(code) if 48 <= code <= 57 or 65 <= code <= 90 else "key %d" % code) if code else ""
    held = [name for bit, name in KEY_MODIFIERS if value & bit]
    return " + ".join(held + ([key] if key else []))


def key_table(values):
    """The key table's lines from the settings file's values."""
    return ["    %-38s %s" % (label, ", ".join(key_setting_name(values[(section, k)]) for k in keys))
            for label, section, keys in KEY_TABLE]


def case_readme_keys_are_the_settings_defaults():
    # README.md's and docs/PLAYING.md's key table is the settings file's defaults as the
    # program writes them on a first start, each binding's key named from its code and
    # modifier bits: the table built from that file stands in both, line for line.
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..")
    p = run(["--headless", "--frames", "5"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    found = [os.path.join(d, f) for d, _, fs in os.walk(os.path.join(SCRATCH, "local-data")) for f in fs
             if f == "Gloamward.ini"]
    check(len(found) == 1, "the settings file was not written: %s" % found, p)
    values, section = {}, None
    for line in open(found[0]).read().splitlines():
        if line.startswith("["):
            section = line.strip("[]")
        elif "=" in line:
            key, value = (t.strip() for t in line.split("=", 1))
            values[(section, key)] = int(value)
    table = "\n".join(key_table(values)) + "\n"
    check(key_setting_name(values[("KeyConfigMove", "WalkForward")]) == "Left Ctrl + W",
          "the walk key's default: %s" % values[("KeyConfigMove", "WalkForward")], p)
    for name, heading in (("README.md", "### Keys"), ("docs/PLAYING.md", "## Keys")):
        text = open(os.path.join(root, name)).read()
        check(heading in text, "%s has no %r" % (name, heading))
        section_text = text.split(heading, 1)[1].split("\n#", 1)[0]
        check(table in section_text, "%s's key table is not the settings defaults; it should read:\n%s" % (name, table))


def case_flow_dialog_answers():
    # The title road's first question, the notice 45000 (a one-button dialog), shows as a
    # general dialog: its plate in the middle of the screen and the cursor on its button.
    # Each run waits for the notice to show (the report's shown general dialog of type 1),
    # which comes when the start-up's loads let it, and counts its frames on from there.
    shown_line = "1 when title.general_dialog.type = 1 within 3000\n"
    shot = os.path.join(SCRATCH, "dialog.png")
    p, r = run_with_report(["--headless", "--frames", "4000"], script=shown_line + "6 shot %s\n10 end\n" % shot,
                           dialogs=True, renderer="gl")
    check(p.returncode == 0 and os.path.exists(shot), "the run: %s" % r.get("exit_reason"), p)
    taken = script_shift(p.stdout, 6)
    general = r["title"]["general_dialog"]
    check(general is not None and general["type"] == 1 and general["cursor"] == 0 and
          general["body"].startswith("This game saves your progress"), "the notice: %s" % general, p)
    check(general["box_rect"] == [340, 250, 940, 470] and general["cursor_rect"] == [410, 405, 630, 445],
          "the notice's plate and cursor: %s" % general, p)
    rows = read_png(shot)[2]
    check(rows[300][640] == (0x20, 0x28, 0x40) and rows[425][500] == (0x80, 0x60, 0x20),
          "the plate and the cursor are not drawn: %s %s" % (rows[300][640], rows[425][500]))
    shown = [e["frame"] for e in title_events(r, "dialog_shown")]
    check(len(shown) == 1 and shown[0] < taken, "the notice did not show before frame %d: %s" % (
        taken, r["title"]["events"]), p)
    # Unanswered it stays up for the 100 frames after it showed (the flow gives it 10 s).
    p, r = run_with_report(["--headless", "--frames", "4000"], script=shown_line + "101 end\n", dialogs=True)
    check(p.returncode == 0 and title_events(r, "dialog_answer") == [] and r["menu"]["states"].get("17") == 1,
          "the notice went without an answer: %s" % r["title"]["events"], p)
    # The decide button answers it 1; the owner closes it and the flow goes on to its next
    # step (the save-data check's notice 47101) at once.
    p, r = run_with_report(["--headless", "--frames", "4000"], script=shown_line + "6 tap pad.a\n106 end\n",
                           dialogs=True)
    check(p.returncode == 0, "the run with the press: %s" % r.get("exit_reason"), p)
    press = script_shift(p.stdout, 6)
    events = [(e["frame"], e["what"], e["value"]) for e in r["title"]["events"]]
    # On the machine's clock the start-up's loads may still run when the road begins: the
    # "Now loading." notice (70001) comes and goes before the question; the notice's own
    # course is from its request on.
    asked = [i for i, (f, w, v) in enumerate(events) if w == "dialog_message" and v == 45000]
    check(asked, "the notice was not asked for: %s" % events, p)
    events = events[asked[0] - 1:]
    answers = [(f, v) for f, w, v in events if w == "dialog_answer" and v != -1]
    check(len(answers) == 1 and answers[0][1] == 1 and press <= answers[0][0] <= press + 3,
          "the answer to the press at %d: %s" % (press, events), p)
    types = [v for f, w, v in events if w == "dialog_type"]
    check(types[:3] == [1, 21, 0], "the notice's lifecycle: %s" % events, p)
    gone = [f for f, w, v in events if w == "dialog_gone"]
    check(gone and gone[0] > answers[0][0], "the owner did not close: %s" % events, p)
    messages = [v for f, w, v in events if w == "dialog_message"]
    check(messages[:2] == [45000, 47101], "the flow did not go on to the save-data check: %s" % events, p)


def case_online_step_drives_the_session():
    # The visit's online step updates the game session manager every frame; with no online
    # service the game stays in single play (no session, no members, nothing queued).
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "400"])
    s = r.get("session")
    check(s is not None and s["made"], "the session manager was not made: %s" % s, p)
    check(s["updates"] >= 100, "the online step did not update the session: %s" % s, p)
    check(s["state"] == 0 and s["phase"] == 0 and s["members"] == 0 and not s["multiplay"],
          "single play reports a session: %s" % s, p)
    check(s["storages"] == 0 and s["queued_packets"] == 0, "packets queued without a session: %s" % s, p)


def case_map_and_object_textures_held_through_the_residency():
    # The map parts' and objects' texture packs go through the program's model texture
    # residency: in a visit the shown map piece holds the pack of the texture its model
    # names (the floor's pieces "m10_floor", the old bell's piece "m10_bell", one reference
    # for each shown piece), and the
    # objects of the block hold the pack their binder's model names beyond its own packs
    # (the walls' stone "m10_wall", one reference for each model), for as long as they are
    # there; what was opened and not released is what is held. Without map pieces no floor
    # or bell pack is asked for.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "450"])
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    t = r["world"]["part_textures"]
    check(t["installed"], "the residency's links are not the program's: %s" % t, p)
    held = {h["path"]: h["references"] for h in t["held"]}
    shown = [m for m in r["world"]["map_pieces"] if m["loader_state"] == 6]
    floors = [m for m in shown if m["name"].startswith("m0000B")]
    bells = [m for m in shown if m["name"] == "m0003B0"]
    check(len(floors) >= 1 and held.get("tpfbnd:/m10_floor.tpf") == len(floors),
          "the shown floor pieces %s do not hold the floor's pack: %s" % (floors, t), p)
    check(len(bells) == 1 and held.get("tpfbnd:/m10_bell.tpf") == 1,
          "the shown bell piece %s does not hold the bell's pack: %s" % (bells, t), p)
    # The box's, the door's and the moving platform's models are drawn in the walls' stone
    # texture, as the bonfire's model and the map piece's walls are: one reference for each
    # model.
    check(held.get("tpfbnd:/m10_wall.tpf") == 5, "the three objects do not hold their model's pack: %s" % t, p)
    check(t["opened"] - t["released"] == sum(held.values()), "opened, released and held disagree: %s" % t, p)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "450"],
                           program=program_with_variant("no-map-pieces"))
    check(p.returncode == 0, "exit code %d, not 0 (no map pieces)" % p.returncode, p)
    t = r["world"]["part_textures"]
    check(all(h["path"] not in ("tpfbnd:/m10_floor.tpf", "tpfbnd:/m10_bell.tpf") for h in t["held"]) and
          any(h["path"] == "tpfbnd:/m10_wall.tpf" for h in t["held"]),
          "without map pieces: %s" % t, p)


def cluster_model_line(p):
    """The figures of the run's cluster model appearances line: made, refused, clusters
    drawn, points drawn, bounds computed, the frame of the first drawn points, last model."""
    found = [l for l in p.stdout.splitlines() if l.startswith("gloamward: cluster model appearances drawn: ")]
    check(len(found) == 1, "no cluster model appearances line", p)
    numbers = [int(w) for w in found[0].replace(",", " ").split() if w.lstrip("-").isdigit()]
    check(len(numbers) == 7, "the line has not its seven figures: %s" % found[0], p)
    return numbers, found[0]


def case_cluster_model_effect_drawn_over_a_black_target():
    # The cluster of effect models over the black square of the effects-black variant: the
    # placed effect 211075 (area 10's binder) draws each of its four points as the common
    # binder's effect model s211001 (a square, 0.2 m at the emitter's size) of colour
    # (0.2, 0.8, 0.4), spread along a line 0.9 m wide about its place, 0.8 m below the lit
    # billboard (209004) and 0.4 m nearer the first billboard. Every draw of the cluster
    # draws all four points; the models show their colour within 2 per channel inside the
    # rectangle the line and the model's size give. Where on the line the four fall is
    # drawn at random in each run (the emitter seeds its generator from the timer): they may
    # fall on one another and show as fewer squares, so the pixels' box need not be centred
    # on the emitter, and the depth of field softens each square's edges to a core of some
    # 5 by 10 pixels of the colour. The points are first drawn once the area's binder has
    # loaded, which takes fewer frames on a loaded machine: a shot taken before that is
    # taken again later.
    frame = 400
    for _ in range(3):
        p, r, shot = visit_screenshot(frame, "effects-models.png", program_with_variant("effects-black"))
        (made, refused, clusters, points, bounded, first, last), line = cluster_model_line(p)
        if first >= 0 and frame >= first + 20:
            break
        frame = max(frame, first) + 100
    check(first >= 0 and frame >= first + 20, "the shot at %d is not after the points' first draw: %s" % (frame, line), p)
    check(made >= 1 and refused == 0 and last == 211001, "the cluster's model appearance: %s" % line, p)
    check(clusters > 20 and points == 4 * clusters and bounded > 0, "not every point was drawn: %s" % line, p)
    width, height, rows = shot
    lit = (204, 102, 51)
    shown = [(x, y) for y in range(height) for x in range(width) if near(rows[y][x], lit, 2)]
    check(len(shown) > 200, "the lit billboard covers %d pixels of its lit colour %s" % (len(shown), lit), p)
    lx0, lx1 = min(x for x, _ in shown), max(x for x, _ in shown)
    ly0, ly1 = min(y for _, y in shown), max(y for _, y in shown)
    lcx, lcy = (lx0 + lx1) // 2, (ly0 + ly1) // 2
    # Pixels a metre at the lit billboard's distance: its width along its centre row, edge
    # to edge where the red reaches half the billboard's (the depth of field softens its
    # edges).
    bx0, bx1 = lcx, lcx
    while bx0 > 0 and rows[lcy][bx0 - 1][0] * 2 >= lit[0]:
        bx0 -= 1
    while bx1 < width - 1 and rows[lcy][bx1 + 1][0] * 2 >= lit[0]:
        bx1 += 1
    metre = (bx1 - bx0 + 1) / 0.5
    colour = (51, 204, 102)
    models = [(x, y) for y in range(height) for x in range(width) if near(rows[y][x], colour, 2)]
    square = (0.2 * metre) ** 2
    check(len(models) > 0.3 * square, "the effect models cover %d pixels of their colour %s (a model %d)" %
          (len(models), colour, square), p)
    mx0, mx1 = min(x for x, _ in models), max(x for x, _ in models)
    my0, my1 = min(y for _, y in models), max(y for _, y in models)
    mcy = (my0 + my1) / 2.0
    # A line of models, 0.8 m below the lit billboard and 0.4 m towards the first (which
    # stands to the lit one's left in the frame): its row within 0.25 m (the view looks up
    # at both from below, so the lower line stands a little nearer), and every square
    # within 0.15 m of the line's 0.9 m and a model's half width on either side of its
    # place, wherever on the line the points fell.
    check(my1 - my0 <= 0.35 * metre and mx1 - mx0 <= 1.3 * metre,
          "the effect models' pixels %s..%s are not a line of 0.2 m models (a metre %d pixels)" %
          ((mx0, my0), (mx1, my1), metre), p)
    ex = lcx - 0.4 * metre
    reach = (0.45 + 0.1 + 0.15) * metre
    check(ex - reach <= mx0 and mx1 <= ex + reach and abs(mcy - (lcy + 0.8 * metre)) <= 0.25 * metre,
          "the effect models' pixels %s..%s are not on a line 0.8 m below and 0.4 m beside the lit billboard at %s "
          "(a metre %d pixels)" % ((mx0, my0), (mx1, my1), (lcx, lcy), metre), p)


def case_effects_drawn_over_a_black_target():
    # A billboard of the sample set drawn over a black target: in the effects-black variant
    # a black square stands behind the first block's placed effects ahead of the start view.
    # The billboard (209001: 0.5 m square, colour (0.2, 0.4, 0.6), additive) shows its
    # colour over the black within 2 per channel, its centre among those pixels, and the
    # black beside it stays black. The cluster (209002: 40 unlit billboards 0.2 m square of
    # colour (0.6, 0.3, 0.1), additive, spread through a flat box 1.2 m wide and 0.6 m high
    # centred 0.8 m below the billboard) covers the rectangle its box and particle size
    # give: its pixels are whole multiples of its colour (overlaps add), none lies outside
    # the rectangle and they span much of it. A lit billboard (209004) beside them shows its
    # colour times the ambient colour of the variant's default light row; point sprites
    # (209003) above them cover the rectangle of their box. A depth-faded billboard (209005)
    # standing on the floor fades out towards it.
    p, r, shot = visit_screenshot(400, "effects-black.png", program_with_variant("effects-black"))
    check(r["graphics"]["effect_draws"] > 0, "no effect was drawn: %s" % r["graphics"], p)
    width, height, rows = shot
    board = tuple(int(round(255 * k)) for k in (0.2, 0.4, 0.6))
    covered = [(x, y) for y in range(height) for x in range(width) if near(rows[y][x], board, 2)]
    check(len(covered) > 200, "the billboard covers %d pixels of its colour %s" % (len(covered), board), p)
    x0, x1 = min(x for x, _ in covered), max(x for x, _ in covered)
    y0, y1 = min(y for _, y in covered), max(y for _, y in covered)
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    check(near(rows[cy][cx], board, 2), "the billboard's centre %s: %s (expected %s)" % ((cx, cy), rows[cy][cx], board), p)
    check(x1 - x0 < width // 8 and y1 - y0 < height // 8, "the billboard's colour spreads over %s..%s" % ((x0, y0), (x1, y1)), p)
    # Pixels a metre at the billboard's distance: its width along its centre row, edge to
    # edge where the blue reaches half the billboard's (the frame's depth of field blurs
    # the edges, so the pixels of its exact colour fall short of them).
    def blue(x):
        return rows[cy][x][2] * 2 >= board[2]
    bx0, bx1 = cx, cx
    while bx0 > 0 and blue(bx0 - 1):
        bx0 -= 1
    while bx1 < width - 1 and blue(bx1 + 1):
        bx1 += 1
    metre = (bx1 - bx0 + 1) / 0.5
    # The black square beside the billboard, left and right, and right of the cluster (above
    # the line of effect models that stands 0.8 m below the lit billboard). Within 2 per
    # channel: the depth of field spills a faint glow of 1 or 2 a little past the effects'
    # edges, and how far it reaches moves by a few pixels with the cluster's particles.
    for x, y in ((int(cx - 1.2 * metre), cy), (int(cx + 1.2 * metre), cy), (int(cx + 1.2 * metre), int(cy + 0.6 * metre))):
        check(near(rows[y][x], (0, 0, 0), 2), "the black beside the effects at %s is %s" % ((x, y), rows[y][x]), p)
    unit = tuple(int(round(255 * k)) for k in (0.6, 0.3, 0.1))

    def particles(pixel):
        # How many of the cluster's particles add up in a pixel (0: not the cluster's colour).
        # Ten or more add up to (nearly) white, which is also the colour of the HUD's texts.
        for k in range(1, 10):
            if near(pixel, tuple(min(255, k * c) for c in unit), 3):
                return k
        return 0

    # Only over the black target is an additive particle's pixel a whole multiple of its
    # colour: the cluster's pixels are sought within the target's bounds (the box of the
    # picture's black pixels), not over the lit world around it (where the box's treasure
    # glows in a cream near eight of the particles).
    black = [(x, y) for y in range(height) for x in range(width) if max(rows[y][x][:3]) <= 2]
    check(black, "no black target in the picture", p)
    tx0, tx1 = min(x for x, _ in black), max(x for x, _ in black)
    ty0, ty1 = min(y for _, y in black), max(y for _, y in black)
    dots = [(x, y, particles(rows[y][x])) for y in range(ty0, ty1 + 1) for x in range(tx0, tx1 + 1)]
    dots = [d for d in dots if d[2]]
    check(len(dots) > 300, "the cluster covers %d pixels of its colour %s" % (len(dots), unit), p)
    check(any(k >= 2 for _, _, k in dots), "no two of the cluster's particles add up", p)
    # The rectangle: the box's half sizes widened by half a particle, about its centre, at
    # the billboard's scale; within 0.2 m, as the camera looks up at both from below and
    # the lower cluster stands a little nearer.
    left, right = cx - 0.7 * metre, cx + 0.7 * metre
    top, bottom = cy + 0.4 * metre, cy + 1.2 * metre
    slack = 0.2 * metre + 2
    dx0, dx1 = min(x for x, _, _ in dots), max(x for x, _, _ in dots)
    dy0, dy1 = min(y for _, y, _ in dots), max(y for _, y, _ in dots)
    check(dx0 >= left - slack and dx1 <= right + slack and dy0 >= top - slack and dy1 <= bottom + slack,
          "the cluster's pixels %s..%s leave the rectangle %s..%s" % ((dx0, dy0), (dx1, dy1), (int(left), int(top)),
                                                                     (int(right), int(bottom))), p)
    # Their places in the box are random: the pixels span at least 0.6 of it (at one place
    # they would span a seventh of its width).
    check(dx1 - dx0 >= 0.6 * (right - left) and dy1 - dy0 >= 0.6 * (bottom - top),
          "the cluster's pixels %s..%s span too little of the rectangle %s..%s" %
          ((dx0, dy0), (dx1, dy1), (int(left), int(top)), (int(right), int(bottom))), p)
    # The lit billboard (209004: 0.5 m square of colour (0.8, 0.8, 0.8), additive, lit),
    # 1.9 m beside the first: the variant's default light row has no direct colour and
    # both ambient colours (1, 128/255, 64/255), so it shows its colour times that one
    # (without a light row it would add nothing: black).
    lit = (204, 102, 51)
    shown = [(x, y) for y in range(height) for x in range(width) if near(rows[y][x], lit, 2)]
    check(len(shown) > 200, "the lit billboard covers %d pixels of its lit colour %s" % (len(shown), lit), p)
    lx0, lx1 = min(x for x, _ in shown), max(x for x, _ in shown)
    ly0, ly1 = min(y for _, y in shown), max(y for _, y in shown)
    lcx, lcy = (lx0 + lx1) // 2, (ly0 + ly1) // 2
    check(near(rows[lcy][lcx], lit, 2), "the lit billboard's centre %s: %s (expected %s)" % ((lcx, lcy), rows[lcy][lcx], lit), p)
    check(abs(abs(lcx - cx) - 1.9 * metre) < 0.3 * metre and abs(lcy - cy) < 0.3 * metre and
          lx1 - lx0 < 0.6 * metre and ly1 - ly0 < 0.6 * metre,
          "the lit billboard's pixels %s..%s are not a 0.5 m square 1.9 m beside the first at %s" %
          ((lx0, ly0), (lx1, ly1), (cx, cy)), p)
    # The point sprites (209003: 20 sprites of 0.1 m and colour (0.1, 0.5, 0.3), additive,
    # spread through a flat box 0.8 m wide centred 0.7 m above the billboard): pixels of
    # their light at least nearly as bright as one sprite (the depth of field softens the
    # small squares a little), more than a few sprites' worth, all within the rectangle the
    # box and the sprite size give and spanning at least half its width (their places are
    # random: twenty of them have spanned 0.68 of it; at one place they would span a
    # ninth). Their light is one sprite's hue or the sum of several where they overlap:
    # red a third of blue within 4, and blue at least three fifths of green, since where
    # three or more add up the green stops at 255 while the red and blue go on growing.
    def sprites_in(pixel):
        r, g, b = pixel
        return g >= 110 and abs(r - b / 3.0) <= 4 and b >= 0.6 * g - 3 and r <= 0.4 * g + 3

    near_top = int(cy - 1.3 * metre)
    sprites = [(x, y) for y in range(max(0, near_top), int(cy - 0.3 * metre)) for x in range(width)
               if sprites_in(rows[y][x])]
    check(len(sprites) > 150, "the point sprites cover %d pixels of their hue" % len(sprites), p)
    sx0, sx1 = min(x for x, _ in sprites), max(x for x, _ in sprites)
    sy0, sy1 = min(y for _, y in sprites), max(y for _, y in sprites)
    sleft, sright, stop, sbottom = cx - 0.45 * metre, cx + 0.45 * metre, cy - 0.85 * metre, cy - 0.55 * metre
    check(sx0 >= sleft - slack and sx1 <= sright + slack and sy0 >= stop - slack and sy1 <= sbottom + slack,
          "the point sprites' pixels %s..%s leave the rectangle %s..%s" %
          ((sx0, sy0), (sx1, sy1), (int(sleft), int(stop)), (int(sright), int(sbottom))), p)
    check(sx1 - sx0 >= 0.5 * (sright - sleft), "the point sprites' pixels span %d..%d of %d..%d" %
          (sx0, sx1, int(sleft), int(sright)), p)
    # The depth-faded billboard (209005: 1 m square of colour (0.6, 0, 0.6), additive, its
    # draw setting soft), standing on the floor left of the square and reaching 0.2 m below
    # it: over the floor's green it adds its colour in full where the scene lies a metre or
    # more behind it, and fades out towards the line where it meets the floor. Down its
    # middle column the added share (the red above the floor's, of the billboard's 153)
    # falls steadily over many rows (a billboard without the fade ends in the few rows the
    # depth of field softens an edge by) to nothing on the floor.
    floor = (51, 204, 76)

    def share(pixel):
        # The billboard's share of a pixel over the floor (None: not the floor's green or not
        # the billboard's hue).
        r, g, b = pixel
        if abs(g - floor[1]) > 6 or abs((r - floor[0]) - (b - floor[2])) > 10:
            return None
        return (r - floor[0]) / 153.0

    full = [(x, y) for y in range(height // 2, height) for x in range(width // 2)
            if (share(rows[y][x]) or 0) >= 0.95]
    check(len(full) > 2000, "the depth-faded billboard shows %d pixels of its full colour" % len(full), p)
    fx0, fx1 = min(x for x, _ in full), max(x for x, _ in full)

    def fade_down(x):
        # The shares below the column's last full pixel, to where the billboard has gone.
        column = [y for cx, y in full if cx == x]
        if not column:
            return None, None
        y = max(column) + 1
        fading = []
        while y < height and (share(rows[y][x]) or 0) >= 0.05:
            fading.append(share(rows[y][x]))
            y += 1
        return fading, y

    # The middle column, or the nearest one beside it where the HUD's prompt and the dark
    # plate its lines stand on (drawn over the lower half) do not cross the fade.
    middle = (fx0 + fx1) // 2
    fcx, fading, y = middle, None, None
    for offset in sorted(range(fx0 + 2 - middle, fx1 - 1 - middle), key=abs):
        candidate, end = fade_down(middle + offset)
        if candidate is not None and (fading is None or len(candidate) > len(fading)):
            fcx, fading, y = middle + offset, candidate, end
    check(fading is not None, "no full pixel in the depth-faded billboard's middle columns about %d" % middle, p)
    check(y < height, "the depth-faded billboard reaches the frame's bottom at column %d" % fcx, p)
    partial = [k for k in fading if k is not None and 0.1 <= k <= 0.9]
    check(len(partial) >= max(8, (fx1 - fx0) // 10),
          "the depth-faded billboard ends over %d rows at column %d (%s): no fade towards the floor" %
          (len(partial), fcx, ["%.2f" % k for k in fading if k is not None]), p)
    check(all(k is not None for k in fading) and all(b <= a + 0.03 for a, b in zip(fading, fading[1:])),
          "the depth-faded billboard's share does not fall steadily towards the floor at column %d: %s" %
          (fcx, fading), p)


# The sample played through on one save folder: the first start's save (standing in for
# the first-time setting screens, which have no screens yet); then one run from the title:
# the new game through character creation with the default rows into play on its first
# map, the system menu's quit to the title, the load game of the sample block's character,
# the walk to the box and its pick-up, the quit again and the load that plays on at the
# box with the goods. Runs of their own: the talk, the bonfire's rest and save, the fight
# with the menus, and the load of a save damaged by one byte.
def case_sample_play_session():
    def carried(r):
        return {(e["item_id"], e["category"]): e["count"] for e in r["game_data"]["player"]["inventory"]}

    def quit_to_title(at):
        # The start menu (pad.start in the world), left to the system tab, decide; up to the
        # system menu's last row, quit game, and decide: the harness answers the quit
        # question with its first button, yes.
        return ["%d tap pad.%s" % (at + d, b) for d, b in ((0, "start"), (40, "left"), (70, "a"), (110, "up"), (130, "a"))]

    def quits(r):
        return [f for f, v in r["ingame_menu"]["changes"].get("42", []) if v == 4]

    # 1. The first start makes the save file and slot 0 (the sample block's character).
    p, r = run_with_report(["--headless", "--map", SAVED_MAP, "--frames", "600"], timeout=1200)
    check(p.returncode == 0 and r["game_data"]["profile_slots_used"][0] == 1, "the first start saved no slot: %s"
          % r["game_data"].get("profile_slots_used"), p)
    # 2. The title with a saved character offers the load game.
    p, r = run_with_report(["--headless", "--frames", "300"])
    opened = title_events(r, "title_open")
    check(p.returncode == 0 and len(opened) == 1 and r["title"]["dialog"]["has_saves"],
          "the title: %s %s" % (r["title"]["events"], r["title"]["dialog"]), p)
    # 3. New game (start, up from the load game, decide), the sheet with a typed name and
    # every other row's list decided as it opens, then done: the new game enters play on
    # area 18's start block standing on its floor, and saves the character into the next
    # free slot (1). The system menu's quit saves and brings the title back, whose load
    # game (start, decide) and profile list (its first row, slot 0) load the sample
    # block's character at its start; it walks to the box, takes its goods, quits again
    # and is loaded again the same way: it stands where it was saved, with the goods.
    at = opened[0]["frame"] + TITLE_KEYS
    lines = ["%d tap pad.a" % at, "%d tap pad.up" % (at + 12), "%d tap pad.a" % (at + 24)]
    frame = [at + 98]

    def tap(button, gap=15):
        lines.append("%d tap pad.%s" % (frame[0], button))
        frame[0] += gap

    tap("a")
    for c in "Wren":
        lines.append("%d char %d" % (frame[0], ord(c)))
        frame[0] += 4
    lines.append("%d tap Return" % frame[0])
    frame[0] += 15
    for _ in range(7):
        tap("a")
        tap("a")
    tap("a")
    # In play about 40 frames after done; the title is back about 240 frames after the
    # menu opens for the quit, and the loaded character is in the world about 160 frames
    # after the load game's first press. The walk to the box and its two presses follow
    # the entry as on the debug start (PICK_UP_STICK, 350 frames after it).
    first_quit = frame[0] + 200
    first_load = first_quit + 290
    walk = first_load + 160 + 350 - 600
    second_quit = walk + 1200
    second_load = second_quit + 290
    # What the quits' saves, the title and the loads take goes by the clock: the script
    # waits for the title before its load presses and for the loaded character's landing
    # before the walk (where they come in time, the waits hold nothing).
    title_2, landed_2, title_3 = (os.path.join(SCRATCH, name) for name in ("title-2", "landed-2", "title-3"))
    marks = [("gloamward: title open at frame", 2, title_2), ("gloamward: title open at frame", 3, title_3),
             ("gloamward: player landed at frame", 2, landed_2)]
    lines += quit_to_title(first_quit)
    lines.append("%d wait %s" % (first_load - TITLE_KEYS, title_2))
    lines += ["%d tap pad.a" % f for f in (first_load, first_load + 12, first_load + 90)]
    lines.append("%d wait %s" % (first_load + 200, landed_2))
    for line in (PICK_UP_STICK + "727 tap pad.a\n1100 tap pad.a\n").splitlines():
        f, rest = line.split(" ", 1)
        lines.append("%d %s" % (int(f) + walk, rest))
    lines += quit_to_title(second_quit)
    lines.append("%d wait %s" % (second_load - TITLE_KEYS, title_3))
    lines += ["%d tap pad.a" % f for f in (second_load, second_load + 12, second_load + 90)]
    # The run's frames leave room for what the waits may hold.
    end = second_load + 500 + 300
    p, r = run_with_report(["--headless", "--frames", str(end)], script="\n".join(lines) + "\n", timeout=2400,
                           marks=marks)
    second_quit, second_load = script_shift(p.stdout, second_quit), script_shift(p.stdout, second_load)
    first_load = script_shift(p.stdout, first_load)
    check(p.returncode == 0, "the session: %s" % r.get("exit_reason"), p)
    made = r["character_creation"]
    confirmed = made["confirmed"]
    check(confirmed is not None and confirmed["name"] == "Wren" and confirmed["class_row"] == 3000,
          "the default character was not confirmed: %s" % made, p)
    check([v for _, v in made["phases"]][-2:] == [9, 0], "the sheet did not close on done: %s" % made["phases"], p)
    check(r["game_data"]["profile_slots_used"][:2] == [1, 1], "the new character's slot: %s" % r["game_data"], p)
    # The two quits: the system menu's quit row taken, the title opened again after each
    # (the first opening is the run's own), and the profile list chose slot 0.
    taken = quits(r)
    titles = [e["frame"] for e in title_events(r, "title_open")]
    check(len(taken) == 2 and first_quit < taken[0] < first_quit + 140 and second_quit < taken[1] < second_quit + 140,
          "the system menu's quit rows: %s" % r["ingame_menu"]["changes"].get("42"), p)
    check(len(titles) == 3 and taken[0] < titles[1] < first_load and taken[1] < titles[2] < second_load,
          "the title after the quits: %s" % titles, p)
    listed = r["profile_list"]
    check([row["profile"] for row in listed["rows"]] == [0, 1] and listed["rows"][1]["name"] == "Wren" and
          listed["chosen"] == 0 and listed["leave_reason"] == 1, "the profile list: %s" % listed, p)
    # Played on where it was saved: at the box, on the block's floor, with its goods.
    data = r["game_data"]
    check(data["last_load_result"] == 0 and r["game"]["save_slot"] == 0, "slot 0 did not load: %s %s"
          % (r["game"], data), p)
    held = carried(r)
    for name, (item, category, count, _) in TREASURE.items():
        check(held.get((item, category)) == count, "the loaded character has no %s: %s" % (name, held), p)
    check(r["map"]["name"] == SAVED_MAP and r["map"]["in_world"], "the loaded character's map: %s" % r.get("map"), p)
    player = r["player"]
    track = player["track"]
    x, _, z = player["position"]
    check(math.hypot(x - 0.04, z - 1.15) < 0.5 and player["landed"] and track["part_at_landing"] == "h0000B0" and
          track["lowest_after_landing"] > -0.5 and track["frames_in_world"] < r["frames"] - second_load,
          "the loaded character does not stand at the box: %s" % player, p)
    # The run's three visits: the new character in play on area 18's start block, standing
    # on its floor, then the sample block's character twice, each time on the first block's
    # floor without a fall.
    visits = r["player_visits"]
    check([v["map"] for v in visits] == ["m18_01_00_00", SAVED_MAP, SAVED_MAP] and
          [v["part_at_landing"] for v in visits] == ["h0000B1", "h0000B0", "h0000B0"] and
          all(v["lowest_after_landing"] > -0.5 and v["first_landed_frame"] > 0 for v in visits),
          "the run's visits: %s" % visits, p)
    check(math.hypot(visits[0]["start_position"][0], visits[0]["start_position"][2]) < 0.1 and
          math.hypot(visits[1]["start_position"][0] - START[0], visits[1]["start_position"][2] - START[1]) < 0.5,
          "where the first two visits started: %s" % visits, p)
    # 4. The talk at the start (two pages), in a run of its own: its choice menu, left
    # unanswered, keeps later action presses from reaching the box.
    talk_at = TALK_PRESS
    p, r = run_with_report(["--headless", "--map", SAVED_MAP, "--frames", str(talk_at + 350)], script="%d tap pad.a\n" % talk_at)
    talk = r["talk"]
    check(p.returncode == 0 and talk["messages"][:2] == [10100, 10101] and talk["first_talk_frame"] >= talk_at,
          "the talk's pages: %s" % talk, p)
    # 5. The bonfire: the walk there, the rest (the return point becomes the bonfire's and
    # its gift is carried) and the save after it; the system menu's quit and the load
    # bring both back. After the rest's box is answered the bonfire's keeper offers its
    # choices ("Warp", "Leave"); "Leave" is taken before the quit.
    bonfire, press, quit_at = 1001960, 720, 900
    script = BONFIRE_WALK + "%d tap pad.a\n%d tap pad.a\n%d tap pad.down\n%d tap pad.a\n" % (press, 760, 810, 820)
    script += "\n".join(quit_to_title(quit_at)) + "\n"
    p, r = run_with_report(["--headless", "--map", SAVED_MAP, "--load-slot", "0", "--frames", "1750"],
                           script=script, timeout=1800)
    check(p.returncode == 0, "the rest: %s" % r.get("exit_reason"), p)
    returned = [f for f, v in r["bonfires"]["return_point"] if v == bonfire + 1000]
    check(returned and press < returned[0] < quit_at, "the rest set no return point: %s" % r["bonfires"], p)
    check(len(quits(r)) == 1, "the system menu's quit: %s" % r["ingame_menu"]["changes"].get("42"), p)
    check(r["game_data"]["last_load_result"] == 0 and carried(r).get((200, 0x40000000)) == 1,
          "the rested character did not load with the rest's gift: %s %s" % (r["game_data"], carried(r)), p)
    check(r["bonfires"]["return_point"][-1][1] == bonfire + 1000,
          "the loaded character's return point: %s" % r["bonfires"]["return_point"], p)
    # 6. The fight: the walk around the wall brings the enemy's battle goal to its attack,
    # whose shots hurt the player; the player strikes with the right-hand key until the
    # enemy dies, and the kill's souls are added. Before it, standing at the start, the
    # start menu and its equipment screen open and close.
    menu_at = 400
    stick = "".join("%d tap pad.%s\n" % (menu_at + d, b) for d, b in
                    ((0, "start"), (40, "right"), (60, "a"), (120, "b"), (160, "b")))
    stick += "600 axis pad.lx -0.4\n600 axis pad.ly 1\n790 axis pad.lx 0\n790 axis pad.ly 0\n"
    stick += blows(800, 7)
    p, r = run_with_report(["--headless", "--map", SAVED_MAP, "--frames", "1050"], script=stick, timeout=1200)
    check(p.returncode == 0 and "was not taken" not in p.stderr, "the fight: %s" % p.stderr[-2000:], p)
    scenes = [int(v) for _, v in r["equipment_screen"]["scenes"]]
    check(scenes[:1] == [10] and scenes[-1] == 0, "the equipment screen: %s" % r["equipment_screen"]["scenes"], p)
    phases = [v for _, v in r["ingame_menu"]["changes"]["8"]]
    check(phases[:1] == [5] and phases[-1] == 0, "the start menu's phases: %s" % phases, p)
    # (Its request is the attack it made; once it is dead it asks for none.)
    enemy = [t for t in r["ai"]["thinks"] if t["character"] == "c2230_0000"]
    check(enemy and enemy[0]["top_goal"] == 9110 and enemy[0]["movement"]["first_attack"] == 3000,
          "the enemy did not attack: %s" % enemy, p)
    check(r["player"]["hp"] < r["player"]["max_hp"], "the player took no damage: %s" % r["player"], p)
    gauges = [g for g in r["hud"]["enemy_gauges"] if g["handle"] != -1]
    check(gauges and gauges[0]["damage"] > 0, "the enemy took no damage: %s" % r["hud"]["enemy_gauges"], p)
    check_enemy_killed(r, p, 790)
    # 7. The save damaged by one byte (slot 0's stored digest): the load reports the slot
    # broken, the title stays and offers its items, and the file stays as it was.
    tool = os.environ.get("GW_SAVEFILE")
    check(tool and os.path.exists(tool), "the save file tool is not given (GW_SAVEFILE)")
    path = save_file()
    damaged = os.path.join(SCRATCH, "damaged.sl2")
    made = subprocess.run([tool, "damage-entry", path, "USER_DATA000", damaged], capture_output=True, text=True,
                          timeout=120)
    check(made.returncode == 0, "gw_savefile damage-entry failed", made)
    good, bad = read_bytes(path), read_bytes(damaged)
    check(len(good) == len(bad) and sum(a != b for a, b in zip(good, bad)) == 1, "more than one byte was damaged")
    shutil.copyfile(damaged, path)
    p, r = title_load_script(1100)
    check(p.returncode == 0, "the damaged load: %s" % r.get("exit_reason"), p)
    check(r["game_data"]["last_load_result"] == 2, "the damaged slot did not read as broken: %s" % r["game_data"], p)
    check(r["map"] is None or not (r["map"]["in_world"] or r["map"]["playing"]),
          "a visit started from the damaged slot: %s" % r.get("map"), p)
    check(r["title"]["dialog"] is not None and r["title"]["dialog"]["visible"],
          "the title is not up after the damaged load: %s" % r["title"], p)
    check(read_bytes(path) == bad, "the damaged file was changed on disk", p)



# The sample played in one launch, on an empty save folder: the title's new game through the
# first-time screens and character creation into play on the new game's first map; the
# warp menu there (the warp state at 3, as a bonfire's talk sets it) journeys to the Ashen
# Shrine, which the sample's warp hook turns into the first block's start. There, steps timed
# from the arrival as on the debug start (the arrival stands where the debug start does,
# facing the same way): the talk (two pages, its choice menu answered "Farewell"); the walk
# to the bonfire and the rest (its box answered, the start menu that the same press opens
# closed); the keeper's warp list then journeys to the shrine again, back to the block's
# start; the walk to the box past the region (its simple talk takes a press) and the
# pick-up; the enemy, which the region woke, comes to the player and its think reaches its
# attack; the walk up in front of it (its shots hurt the player there) and the right-hand
# key's blows until it dies; the start menu and the equipment screen opened and closed; the
# system menu's quit to the title and the load of the slot. The frames are debug-start
# frames; `shift` moves them to the first arrival; the second arrival comes about 764
# debug-start frames later than the first. A move is a pad tap (frame, button), a stick
# held from one frame to another (start, lx, ly, stop) or a press of the attack key
# (frame, "blow").
SESSION_STEPS = [
    ("talk", [(350, "a"), (560, "down"), (568, "down"), (584, "a")]),
    # The rest's box answered, the keeper's choices: "Warp" (the first), then the warp
    # list's first row.
    ("bonfire", [(700, -0.45, -0.89, 785), (820, "a"), (860, "a"), (920, "a"), (990, "a")]),
    ("pick_up", [(1364, -0.4, 1, 1476), (1491, "a"), (1864, "a"), (1924, "a")]),
    # After the pick-up the enemy stands about 3.8 m away, beyond the light attack's 2 m
    # sphere, and shoots along its facing: the stick (the camera has turned with the walk
    # to the box) takes the player about 1.5 m in front of it, where the shots hit. Six
    # blows of 90 take its 500 HP; the seventh is spare.
    ("fight", [(1930, -0.53, 0.85, 1990)] + [(f, "blow") for f in range(2000, 2280, 40)]),
    ("menus", [(2350, "start"), (2390, "right"), (2410, "a"), (2470, "b"), (2510, "b")]),
    ("quit", [(2600, "start"), (2640, "left"), (2670, "a"), (2710, "up"), (2730, "a")]),
    ("load", [(2890, "a"), (2902, "a"), (2980, "a")]),
]
SESSION_END = 3300


def session_marks(name):
    """The first and last frame of a step of SESSION_STEPS (debug-start frames)."""
    moves = dict(SESSION_STEPS)[name]
    return moves[0][0], max(m[-1] if len(m) == 4 else m[0] for m in moves)


def session_run(lines, sheet, load_delay=0):
    """Adds to `lines` the input of one run of the session from the character sheet's first
    press in frame `sheet`: the default character, the warp menu's decision and the steps in
    the sample area, the load's presses `load_delay` frames later than the step list's.
    Returns the frames of its marks (the sheet's done, the warp menu's request and decision,
    the shift of the steps)."""
    frame = [sheet]

    def tap(button, gap=15):
        lines.append("%d tap pad.%s" % (frame[0], button))
        frame[0] += gap

    tap("a")
    for c in "Wren":
        lines.append("%d char %d" % (frame[0], ord(c)))
        frame[0] += 4
    lines.append("%d tap Return" % frame[0])
    frame[0] += 15
    for _ in range(7):
        tap("a")
        tap("a")
    tap("a")
    marks = {"done": frame[0], "asked": frame[0] + 200, "decide": frame[0] + 250}
    lines.append("%d tap pad.a" % marks["decide"])
    # The debug start's entry is about frame 261; the journey arrives about 56 frames after
    # the decision: 5 frames of slack.
    shift = marks["decide"] + 56 - 261 + 5
    marks["shift"] = shift
    for step, moves in SESSION_STEPS:
        for move in moves:
            delay = load_delay if step == "load" else 0
            if len(move) == 2 and move[1] == "blow":
                lines += blows(move[0] + shift + delay, 1).splitlines()
            elif len(move) == 2:
                lines.append("%d tap pad.%s" % (move[0] + shift + delay, move[1]))
            else:
                start, lx, ly, stop = move
                lines += ["%d axis pad.lx %g" % (start + shift, lx), "%d axis pad.ly %g" % (start + shift, ly),
                          "%d axis pad.lx 0" % (stop + shift), "%d axis pad.ly 0" % (stop + shift)]
    return marks


def one_launch_session(opened):
    """The input lines of the session for a title that opened in frame `opened`, with the
    frames of its marks (the warp menu's request and decision, the shift of the steps)."""
    at = opened + TITLE_KEYS
    screens = [at + 120 + 40 * k for k in range(4)]
    lines = ["%d tap pad.a" % at, "%d tap pad.a" % (at + 30)] + ["%d tap pad.a" % f for f in screens]
    marks = session_run(lines, at + 302)
    lines.sort(key=lambda line: int(line.split(" ", 1)[0]))
    return "\n".join(lines) + "\n", marks


def check_session_in_one_launch(p, r, marks):
    # The sample played in one launch (the run `p` with its report `r`, played by the lines
    # of one_launch_session with its `marks` from a first start on an empty save folder):
    # the first start's new game, the warp into the sample area, the talk, the rest, the
    # pick-up, the enemy's attack, the menus, the quit to the title and the load.
    shift = marks["shift"]
    end = SESSION_END + shift
    check(p.returncode == 0 and "was not taken" not in p.stderr, "the session: %s %s" %
          (r.get("exit_reason"), p.stderr[-2000:]), p)
    # Title, new game, the first-time screens and the default character.
    for n in (59, 19, 177, 176):
        check([v for _, v in option_changes(r, "state_%d" % n)][-1:] == [0], "first-time screen %d: %s"
              % (n, option_changes(r, "state_%d" % n)), p)
    made = r["character_creation"]
    check(made["confirmed"] is not None and made["confirmed"]["name"] == "Wren" and
          made["confirmed"]["class_row"] == 3000, "the default character was not confirmed: %s" % made, p)
    # In the world on the new game's first map, then the journey into the sample area.
    w = r["warp_menu"]
    check(w["handed"][:1] == [{"origin": -1, "target": 1021960}], "the journey to the shrine: %s" % w, p)
    changes = r["map_changes"]
    check(changes and changes[0]["map"] == 10 << 24 and changes[0]["point"] == -1 and
          marks["decide"] < changes[0]["frame"] < marks["decide"] + 60, "the journey's map change: %s" % changes, p)
    arrived = changes[0]["arrival_position"]
    check(math.hypot(arrived[0] - START[0], arrived[2] - START[1]) < 0.1, "not at the block's start: %s" % changes, p)
    visits = r["player_visits"]
    check([v["map"] for v in visits][:2] == ["m18_01_00_00", SAVED_MAP] and
          all(v["first_landed_frame"] > 0 and v["lowest_after_landing"] > -0.5 for v in visits),
          "the run's visits: %s" % visits, p)
    # The talk: two pages after the press, the choice menu answered "Farewell" (value 3).
    talk, m = r["talk"], r["messages"]
    check(talk["messages"][:2] == [10100, 10101] and talk["first_talk_frame"] >= 350 + shift and
          talk["talkers"][:1] == [100000], "the talk's pages: %s" % talk, p)
    check([v for f, v in m["chosen_history"] if f <= 600 + shift] == [3], "the talk's choice: %s" % m["chosen_history"], p)
    check([v for f, v in m["chosen_history"] if f > 820 + shift][:1] == [63], "the keeper's choice: %s" % m["chosen_history"], p)
    closed = [f for f, v in m["talk_states"] if v == 0 and 584 + shift <= f <= 600 + shift]
    check(closed, "the talk did not close after the choice: %s" % m["talk_states"], p)
    # The rest: in reach, the rest's handler on the press, the bonfire as the return point,
    # its information box answered, its gift (one goods 200), its flag for the keeper (who
    # writes it back when its warp list opens); the keeper's list journeys to the shrine
    # again, back to the block's start.
    bonfire = 1001960
    info = r["bonfires"]
    check(any(v == bonfire and 700 + shift < f < 820 + shift for f, v in info["player_in_reach"]),
          "the bonfire was not reached: %s" % info["player_in_reach"], p)
    rest = script_message(r["event_info"], 6, 1117)
    check(rest is not None and rest["param2"] == bonfire and 820 + shift < rest["first_frame"] <= 822 + shift,
          "the rest: %s" % r["event_info"]["script_messages"], p)
    returned = [f for f, v in info["return_point"] if v == bonfire + 1000]
    check(returned and returned[0] > rest["first_frame"], "the rest set no return point: %s" % info["return_point"], p)
    check([v for _, v in m["info_states"]][:3] == [1, 5, 0], "the rest's box: %s" % m["info_states"], p)
    check(r["talk"]["flags_set"][:1] == [11000961], "the rest's flag for the keeper: %s" % r["talk"]["flags_set"], p)
    goods = r["player_actions"]["goods_changes"]
    check(goods[:1] and goods[0][:2] == [200, 1] and rest["first_frame"] <= goods[0][2] <= rest["first_frame"] + 3,
          "the rest's gift: %s" % goods, p)
    check(w["handed"][1:] == [{"origin": bonfire, "target": 1021960}] and len(changes) == 2 and
          changes[1]["map"] == 10 << 24 and changes[1]["point"] == -1 and 960 + shift < changes[1]["frame"] and
          math.hypot(changes[1]["arrival_position"][0] - START[0], changes[1]["arrival_position"][2] - START[1]) < 0.1,
          "the keeper's journey back to the start: %s %s" % (w["handed"], changes), p)
    # The pick-up: the box's treasure adds three of goods 200 (one entry more: its weapon).
    picked = [c for c in goods if c[0] == 200 and c[1] == 4 and 1864 + shift < c[2] < 1990 + shift]
    check(picked, "the box's goods were not picked up: %s" % goods, p)
    # The fight: the enemy's think reaches its attack goal (9110) with its attack (3000)
    # once the region woke it; in front of it its shots lower the player's HP; the
    # right-hand key's blows take its HP to 0, it dies and the kill's souls are added
    # (checked on the run up to the menus: the loaded world is a visit of its own).
    fight, fought = (f + shift for f in session_marks("fight"))
    walked = dict(SESSION_STEPS)["fight"][0][3] + shift
    menus, menus_done = (f + shift for f in session_marks("menus"))
    course = [c for c in r["ai"]["goal_courses"] if c["character"] == "c2230_0000"]
    check(course and any(g == 9110 and a == 3000 and changes[1]["arrival_frame"] < f < fought for f, g, a in course[0]["changes"]),
          "the enemy's think did not attack: %s" % course, p)
    hp = r["player_actions"]["hp_changes"]
    lowered = [(h, f) for (h, f), (before, _) in zip(hp[1:], hp) if h < before and fight < f < menus]
    check(lowered, "the enemy's shots did not lower the player's HP: %s" % hp, p)
    shots = [e["first_frame"] for e in r["bullet_emitters"] if e["shooter"] == "c2230_0000" and fight < e["first_frame"]]
    check(shots and shots[0] < lowered[0][1], "the HP fell before a shot: %s %s" % (shots, lowered), p)
    dead = check_enemy_killed(report_until(r, menus), p, walked)
    check(dead < menus, "the enemy died at %d, after the fight" % dead, p)
    won = [v for v, f in r["player_actions"]["soul_changes"] if f == dead][0]
    # The start menu and its equipment screen opened and closed.
    scenes = [(f, int(v)) for f, v in r["equipment_screen"]["scenes"] if f > menus]
    quit_at, quit_done = (f + shift for f in session_marks("quit"))
    load_at = session_marks("load")[0] + shift
    check(scenes[:1] and scenes[0][1] == 10 and scenes[-1][1] == 0 and scenes[-1][0] < quit_at,
          "the equipment screen: %s" % r["equipment_screen"]["scenes"], p)
    phases = [(f, v) for f, v in r["ingame_menu"]["changes"]["8"] if menus < f < quit_at]
    check(phases[:1] and phases[0][1] == 5 and phases[-1][1] == 0, "the start menu: %s" % phases, p)
    # The quit to the title and the load of slot 0: the character stands in the sample
    # block again, its return point the bonfire, with the rest's gift and the box's goods
    # and weapon, and the kill's souls, as saved.
    quits = [f for f, v in r["ingame_menu"]["changes"].get("42", []) if v == 4]
    titles = [e["frame"] for e in title_events(r, "title_open")]
    check(len(quits) == 1 and quit_done < quits[0] < quit_done + 120 and len(titles) == 2 and
          quits[0] < titles[1] < load_at, "the quit to the title: %s, titles %s" % (quits, titles), p)
    data = r["game_data"]
    check(data["last_load_result"] == 0 and data["last_save_result"] == 0 and r["game"]["save_slot"] == 0 and
          r["profile_list"]["chosen"] == 0, "the load: %s %s" % (data, r["profile_list"]), p)
    check(os.path.exists(save_file()), "no save file: %s" % save_file())
    check([v["map"] for v in visits] == ["m18_01_00_00"] + [SAVED_MAP] * 3 and
          r["map"]["name"] == SAVED_MAP and r["map"]["in_world"], "the loaded visit: %s" % visits, p)
    arrived = end - visits[-1]["frames_in_world"]
    held = [v for v, f in r["player_actions"]["soul_changes"] if f <= arrived]
    check(load_at < arrived and held and held[-1] == won,
          "the loaded character's souls %s, not the kill's %d: %s" % (held[-1:], won, r["player_actions"]["soul_changes"]), p)
    # The loaded world keeps the enemy dead as saved, and its death pays nothing again.
    check(data["player"]["soul"] == won and r["player_actions"]["soul_changes"][-1][0] == won,
          "the souls after the load: %s (the kill's %d)" % (r["player_actions"]["soul_changes"], won), p)
    loaded = {(e["item_id"], e["category"]): e["count"] for e in data["player"]["inventory"]}
    check(loaded.get((200, 0x40000000)) == 4 and loaded.get((100000, 0)) == 1,
          "the loaded character's goods: %s" % loaded, p)
    check(info["return_point"][-1][1] == bonfire + 1000 and info["return_point"][-1][0] > titles[1],
          "the loaded character's return point: %s" % info["return_point"], p)


def case_sample_session_in_one_launch():
    # The one-launch session alone (for a run by hand: the program label checks it in
    # sample_session_runs_alike_on_any_machine's unpinned run). The title's first frame,
    # from a launch of its own.
    p, r = run_with_report(["--headless", "--frames", "600"])
    opened = title_events(r, "title_open")
    check(p.returncode == 0 and len(opened) == 1 and not r["title"]["dialog"]["has_saves"],
          "the first title: %s" % r["title"]["events"], p)
    script, marks = one_launch_session(opened[0]["frame"])
    end = SESSION_END + marks["shift"]
    # The new game's first map has no bonfire: the journey into the sample area has no origin.
    args = ["--headless", "--frames", str(end), "--menu-state-at", str(marks["asked"]), "36", "3"]
    started = time.time()
    p, r = run_with_report(args, script=script, timeout=2400)
    print("the session ran %d frames in %.0f s" % (end, time.time() - started))
    check_session_in_one_launch(p, r, marks)


# ---- the same session on any machine

def without_wall_clock(report):
    """The report's fields as {path: value} ("a.b", "a[3].b"), without the ones its
    "wall_clock_fields" mark ("a.b", "a[].b" for every element, "a.*" for a whole object)."""
    marked = [re.compile("^" + re.escape(m).replace(r"\[\]", r"\[\d+\]").replace(r"\.\*", r"(\..*|\[.*)") + "$")
              for m in report.get("wall_clock_fields", [])]
    fields = {}

    def walk(value, path):
        if any(m.match(path) for m in marked):
            return
        if isinstance(value, dict):
            for key, item in value.items():
                walk(item, "%s.%s" % (path, key) if path else key)
        elif isinstance(value, list):
            for i, item in enumerate(value):
                walk(item, "%s[%d]" % (path, i))
        else:
            fields[path] = value
    walk(report, "")
    fields.pop("wall_clock_fields", None)
    return fields


def report_differences(a, b):
    """The paths whose values differ between two reports (wall-clock fields left out)."""
    fa, fb = without_wall_clock(a), without_wall_clock(b)
    return sorted(k for k in set(fa) | set(fb) if fa.get(k, "(absent)") != fb.get(k, "(absent)"))


def case_wall_clock_fields_are_marked():
    # The report marks its wall-clock fields, and the comparison of two reports leaves out
    # exactly those: a marked field may differ, an unmarked one may not.
    # Fixed step: the first run is the fixed step's own report, which the check reads.
    p, r = run_with_report([FIXED_STEP, "--headless", "--frames", "5"])
    check(p.returncode == 0 and r["clock"]["fixed_step"] and abs(r["clock"]["step"] - 1 / 30) < 1e-6,
          "the run's clock: %s" % r.get("clock"), p)
    marked = r["wall_clock_fields"]
    check({"clock.waited_seconds", "clock.longest_wait_seconds", "clock.frames_waited"} <= set(marked) and
          "clock.fixed_step" not in marked and "frames" not in marked, "the wall-clock fields: %s" % marked, p)
    other = json.loads(json.dumps(r))
    other["clock"]["waited_seconds"] += 1.5
    check(report_differences(r, other) == [], "a marked field counted: %s" % report_differences(r, other), p)
    other["frames"] += 1
    other["clock"]["step"] = 0.5
    check(report_differences(r, other) == ["clock.step", "frames"], "unmarked fields: %s" % report_differences(r, other), p)
    covered = dict(r, wall_clock_fields=["clock.*", "task_lines.*"])
    moved = json.loads(json.dumps(covered))
    moved["clock"]["step"] = 0.5
    moved["task_lines"]["0"] = ["Elsewhere"]
    check(report_differences(covered, moved) == [], "a marked object counted: %s" % report_differences(covered, moved), p)
    # Without the option the clock is the machine's.
    p, r = run_with_report(["--headless", "--frames", "5", "--wall-clock"])
    check(p.returncode == 0 and not r["clock"]["fixed_step"] and r["clock"]["step"] == 0, "the wall clock: %s" %
          r.get("clock"), p)


# The busy loops beside the loaded run of sample_session_runs_alike_on_any_machine.
BUSY_LOOPS = 2


def case_sample_session_runs_alike_on_any_machine():
    # The session of sample_session_in_one_launch (title, new game, talk, rest, pick-up, a
    # fight, the menus, the save, the quit and the load) three times under the fixed-step
    # clock: pinned to one core, beside busy loops (BUSY_LOOPS), and
    # unpinned. The three reports are the same field for field, but for the fields the
    # report marks as wall-clock. Each run starts on an empty save folder. The unpinned
    # run's steps are then checked as sample_session_in_one_launch checked its own launch
    # of the same session (check_session_in_one_launch); failures are named by the check.
    # Fixed step: the check compares frame-exact runs (and its script's frames come from the
    # first launch's title frame).
    p, r = run_with_report([FIXED_STEP, "--headless", "--frames", "600"])
    opened = title_events(r, "title_open")
    check(p.returncode == 0 and len(opened) == 1 and not r["title"]["dialog"]["has_saves"],
          "the first title: %s" % r["title"]["events"], p)
    script, marks = one_launch_session(opened[0]["frame"])
    end = SESSION_END + marks["shift"]
    # The new game's first map has no bonfire: the journey into the sample area has no origin.
    args = [FIXED_STEP, "--headless", "--frames", str(end), "--menu-state-at", str(marks["asked"]), "36", "3"]
    cores = sorted(os.sched_getaffinity(0))
    pinned = os.path.join(SCRATCH, "pinned.sh")
    with open(pinned, "w") as f:
        f.write('#!/bin/sh\nexec taskset -c %d "%s" "$@"\n' % (cores[-1], PROGRAM))
    os.chmod(pinned, 0o755)
    taskset = shutil.which("taskset")
    check(taskset is not None, "taskset is not installed (util-linux)")

    def session(program=None, how=""):
        for folder in ("documents", "local-data"):
            shutil.rmtree(os.path.join(SCRATCH, folder), ignore_errors=True)
        started = time.time()
        p, r = run_with_report(args, script=script, program=program, timeout=2400)
        print("the session %s: %d frames in %.0f s, %d frames waited for loads (%.1f s)" %
              (how, r["frames"], time.time() - started, r["clock"]["frames_waited"], r["clock"]["waited_seconds"]))
        check(p.returncode == 0 and r["frames"] == end and r["clock"]["fixed_step"] and
              r["clock"]["settle_time_outs"] == 0, "the session %s: %s %s" % (how, r.get("clock"), p.stderr[-2000:]), p)
        return p, r

    first = session(pinned, "pinned to core %d" % cores[-1])
    # The unpinned run's report is also the one-launch session's: its steps are checked
    # after the comparison (sample_session_in_one_launch, which played the same session in
    # a launch of its own).
    # The load: two busy loops for the whole run, beside the checks the test runner runs at
    # the same time (on an idle machine the loops alone take the run's cores from it now and
    # then); more loops would only take the machine from the other checks.
    load = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(BUSY_LOOPS)]
    try:
        loaded = session(None, "beside %d busy loops" % len(load))
    finally:
        for job in load:
            job.kill()
            job.wait()
    free = session(None, "unpinned")
    failures = []
    try:
        for name, other in (("loaded", loaded), ("unpinned", free)):
            differing = report_differences(first[1], other[1])
            fa, fb = without_wall_clock(first[1]), without_wall_clock(other[1])
            check(not differing, "the %s run's report differs from the pinned one's in %d fields: %s" %
                  (name, len(differing), ["%s: %r / %r" % (k, fa.get(k), fb.get(k)) for k in differing[:40]]))
        # What the session did is there to compare: the character, the fight, the save and the load.
        r = first[1]
        check(r["character_creation"]["confirmed"] is not None and r["game_data"]["last_save_result"] == 0 and
              r["game_data"]["last_load_result"] == 0 and len(r["map_changes"]) >= 2,
              "the session did not play through: %s %s" % (r["character_creation"]["confirmed"], r["game_data"]))
    except Failure as e:
        failures.append("sample_session_runs_alike_on_any_machine: %s" % e)
    try:
        check_session_in_one_launch(free[0], free[1], marks)
    except Failure as e:
        failures.append("sample_session_in_one_launch: %s" % e)
    check(not failures, "\n".join(failures))


# ---- the session in a window

class Skipped(Exception):
    """The case cannot run on this machine (no X server or no OpenGL there)."""


# The exit code with which ctest counts a case as skipped (SKIP_RETURN_CODE).
SKIPPED = 77


def start_xvfb(folder):
    """An X server of its own on a 1600 x 1000 screen kept in a file in `folder`, its root
    white; (the server's process, the display ":N"). Skipped where Xvfb is missing."""
    xvfb = "/usr/bin/Xvfb"
    if not os.access(xvfb, os.X_OK):
        raise Skipped("Xvfb is not installed (scripts/packages.txt lists xvfb)")
    read, write = os.pipe()
    with open(os.path.join(folder, "xvfb.log"), "ab") as log:
        server = subprocess.Popen([xvfb, "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-fbdir", folder,
                                   "-nolisten", "tcp", "-wr"], pass_fds=(write,), stderr=log)
    os.close(write)
    # The server writes the number and its line's end apart: the pipe is read to the line's
    # end (or the server's end), since a server whose second write meets a closed pipe ends.
    given = b""
    while not given.endswith(b"\n"):
        more = os.read(read, 64)
        if not more:
            break
        given += more
    os.close(read)
    display = given.decode().strip()
    if not display.isdigit():
        server.terminate()
        server.wait()
        raise Failure("Xvfb did not start")
    return server, ":" + display


def run_in_a_window(run_once, what="the run"):
    """`run_once()` (it returns the completed process) played in a window on an X server of
    its own (in the scratch folder's "x"): DISPLAY and SDL_VIDEODRIVER name it while the run
    goes and are put back after it. A run that got no window ("0 frames run": a window
    asked for beside another one's start sometimes is not made) is made again, up to five
    times in all, a little later each time. Skipped where the server's window has no OpenGL
    context; fails unless `what` was drawn with OpenGL on the window. Returns the run."""
    folder = os.path.join(SCRATCH, "x")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    server, display = start_xvfb(folder)
    saved = {n: os.environ.get(n) for n in ("DISPLAY", "SDL_VIDEODRIVER")}
    try:
        os.environ["DISPLAY"] = display
        os.environ["SDL_VIDEODRIVER"] = "x11"
        run = None
        for attempt in range(5):
            run = run_once()
            if "gloamward: 0 frames run" not in run.stdout:
                break
            time.sleep(2 + 3 * attempt)
    finally:
        server.terminate()
        server.wait()
        for n, v in saved.items():
            if v is None:
                os.environ.pop(n, None)
            else:
                os.environ[n] = v
    log = run.stdout + run.stderr
    if "drawing in memory only" in log:
        raise Skipped("no OpenGL context on the X server's window")
    check("drawing with OpenGL 3.3 on the window" in log, "%s was not drawn on the window" % what, run)
    return run


def artefact_folder(case):
    """Where a case keeps the pictures it took: GW_TEST_ARTEFACTS, or the folder
    "artefacts" in the test's working folder, under the case's name (emptied first)."""
    folder = os.path.join(os.environ.get("GW_TEST_ARTEFACTS") or os.path.join(os.getcwd(), "artefacts"), case)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def region_share(image, box, test):
    """The share (0 to 1) of the pixels of the box (left, top, right, bottom, in 1280 x 720
    frame pixels) that pass `test`."""
    _, _, rows = image
    left, top, right, bottom = box
    total = hits = 0
    for row in rows[top:bottom]:
        for pixel in row[left:right]:
            total += 1
            hits += test(pixel)
    return hits / total if total else 0.0


# The colours the session's screens draw (frame pixels), told apart within COLOUR_TOLERANCE.
COLOUR_TOLERANCE = 12
CURSOR_GOLD = (224, 192, 64)    # the cursor frame of the title's and the sheet's lists
ROW_GREY = (96, 96, 96)         # the character sheet's rows
SHEET_SLATE = (64, 72, 88)      # the character sheet's row lists
TITLE_PLATE = (12, 12, 12)      # the title items' dark plate over black
GAUGE_RED = (224, 48, 48)       # the HUD's HP bar
GAUGE_LOST = (128, 32, 32)      # the HP bar's part just lost
GAUGE_EMPTY = (48, 16, 16)      # the HP bar's empty part, once the lost part has faded
GAUGE_GREEN = (48, 224, 48)     # the HUD's stamina bar
ENEMY_GAUGE = (192, 32, 32)     # the gauge over a hurt enemy
TALK_WINDOW = (25, 62, 37)      # the talk window over the floor
INFO_BOX = (20, 20, 27)         # the information box over the clear grey
TAB_GOLD = (160, 128, 48)       # the start menu's chosen tab
TAB_DARK = (48, 48, 64)         # its other tabs

# The title's press-start line (its letters a warm light, 240, 216, 144) and its logo (the
# game's name in gold, 224, 176, 80): what of their letters' colours, mixed with what is
# behind them at the letters' edges, still stands apart from the movie's bars and black.


def is_prompt_letter(px):
    return px[0] >= 200 and px[1] >= 170 and px[2] <= 170 and px[0] - px[2] >= 50


def is_logo_letter(px):
    return px[0] >= 190 and 140 <= px[1] <= 205 and px[2] <= 120


# The places of what the screens draw (left, top, right, bottom).
PROMPT_BOX = (900, 560, 1140, 590)
LOGO_BOX = (820, 80, 1220, 200)
HP_BAR = (60, 40, 124, 46)
STAMINA_BAR = (60, 50, 140, 54)


def is_ground(pixel):  # the sample floor, lit and shaded: green well above red and blue
    r, g, b = pixel
    return g >= 60 and g > r + 40 and g > b + 40


def grid_cell(pixel):  # the equipment grid's cells: the icons' dark plate, the empty slots' slate
    r, g, b = pixel
    return r < 64 and b >= r + 8 and b > g


def silver(pixel):  # the sword pictogram
    return min(pixel) >= 200 and max(pixel) - min(pixel) <= 40


def share(image, box, colour):
    return region_share(image, box, lambda pixel: near(pixel, colour, COLOUR_TOLERANCE))


# The pictures of the session: the step, its frame (as in one_launch_session: "title" and
# "sheet" from the title's opening, "start_block" from the character's "done", the others
# debug-start frames shifted to the arrival) and the picture's name.
WINDOW_SHOTS = [
    ("title", "opened", 30),
    ("title_menu", "opened", TITLE_KEYS + 20),
    ("sheet", "done", -40),
    ("start_block", "done", 150),
    ("world", "shift", 330),
    ("talk", "shift", 400),
    ("bonfire", "shift", 840),
    ("pick_up", "shift", 1880),
    ("fight", "shift", 2030),
    ("start_menu", "shift", 2380),
    ("equipment", "shift", 2450),
    ("title_again", "shift", 2870),
    ("loaded", "shift", 3200),
]


def check_window_pictures(images, kept):
    """The session's pictures (by their WINDOW_SHOTS names, kept in the folder `kept`)
    against the colour classes of what each screen draws."""
    def at_least(name, what, value, least):
        check(value >= least, "%s: %s is %.3f, not %.3f or more (kept in %s)" % (name, what, value, least, kept))

    def at_most(name, what, value, most):
        check(value <= most, "%s: %s is %.3f, not %.3f or less (kept in %s)" % (name, what, value, most, kept))

    # The title: the press-start prompt's letters, over black with the logo's, or over the
    # title movie while it plays behind the title (its eight bars, red to black, across
    # the upper picture; the movie covers the logo); once start is pressed, its list with
    # the cursor on the first row and no prompt. After the quit the prompt is back.
    bars = [(200, 40, 40), (40, 200, 40), (40, 40, 200), (200, 200, 40)]
    for name in ("title", "title_again"):
        at_least(name, "the prompt's letters", region_share(images[name], PROMPT_BOX, is_prompt_letter), 0.02)
        movie = min(region_share(images[name], (160 * k + 20, 100, 160 * k + 140, 500),
                                 lambda px, c=c: all(abs(a - b) <= 40 for a, b in zip(px, c)))
                    for k, c in enumerate(bars))
        if movie < 0.9:
            at_least(name, "the black left half", share(images[name], (0, 0, 800, 720), (0, 0, 0)), 0.99)
            if name == "title":
                at_least("title", "the logo's letters", region_share(images["title"], LOGO_BOX, is_logo_letter), 0.005)
    menu = images["title_menu"]
    at_least("title_menu", "the cursor's gold", share(menu, (880, 296, 1160, 334), CURSOR_GOLD), 0.2)
    # The other items are light texts on their dark plate: letters' pixels, no bars.
    rows = (900, 380, 1140, 530)
    at_least("title_menu", "the items' letters", region_share(menu, rows, lambda px: min(px) >= 128), 0.02)
    at_most("title_menu", "the items' letters", region_share(menu, rows, lambda px: min(px) >= 128), 0.2)
    at_least("title_menu", "the plate between the items", share(menu, rows, TITLE_PLATE), 0.75)
    at_most("title_menu", "the prompt's letters", region_share(menu, PROMPT_BOX, is_prompt_letter), 0.002)
    # The character sheet: its rows, the cursor on one of them (rows 50 apart), the row
    # lists beside them.
    sheet = images["sheet"]
    at_least("sheet", "the rows", share(sheet, (100, 150, 500, 580), ROW_GREY), 0.5)
    at_least("sheet", "the cursor's gold", max(share(sheet, (80, 96 + 50 * k, 520, 134 + 50 * k), CURSOR_GOLD)
                                               for k in range(10)), 0.1)
    at_least("sheet", "the row lists", share(sheet, (570, 143, 890, 623), SHEET_SLATE), 0.6)
    # In the world: the HUD's gauges over the scene; in the sample area the floor below
    # the horizon and the clear grey above it. On the start block the scene shows the
    # clear grey alone at that frame.
    in_world = ("world", "talk", "bonfire", "pick_up", "fight", "start_menu", "equipment", "loaded")
    for name in ("start_block",) + in_world:
        image = images[name]
        at_least(name, "the stamina bar", share(image, STAMINA_BAR, GAUGE_GREEN), 0.95)
        at_least(name, "the HP bar", sum(share(image, HP_BAR, c) for c in (GAUGE_RED, GAUGE_LOST, GAUGE_EMPTY)), 0.95)
        # Where the player stands by a wall, the wall rises into that band: its colour counts
        # with the grey, which still holds three quarters of it.
        clear = share(image, (40, 0, 1280, 30), SCENE_CLEAR)
        at_least(name, "the clear grey above", clear, 0.75)
        at_least(name, "the clear grey and the walls above", clear + region_share(image, (40, 0, 1280, 30), is_wall), 0.9)
    # The characters stand on it in front of the camera (their legs in the bottom band), and
    # by the block's edge its wall stands between the camera and the floor: floor and wall
    # hold three quarters of the band.
    for name in in_world:
        # (The wall's face nearest the camera is in the shade and the player's lantern warms
        # it to a dark grey; the box's wood stands on the floor by the treasure.)
        at_least(name, "the floor (or a wall or the box) below",
                 region_share(images[name], (0, 690, 1280, 720),
                              lambda px: is_ground(px) or is_wall(px) or is_shaded_stone(px) or is_wood(px)), 0.75)
    for name in ("title", "title_menu", "sheet"):
        at_most(name, "the HUD's stamina bar", share(images[name], STAMINA_BAR, GAUGE_GREEN), 0.0)
    # Before the fight the HP bar is full; after the enemy's first two shots (5 of the 300
    # HP each) the bar's end shows the part lost, just lost or already faded, and the enemy
    # the player's first blow struck carries its gauge.
    world = images["world"]
    at_least("world", "the full HP bar", share(world, HP_BAR, GAUGE_RED), 0.95)
    fight = images["fight"]
    at_least("fight", "the HP bar's lost part",
             share(fight, HP_BAR, GAUGE_LOST) + share(fight, HP_BAR, GAUGE_EMPTY), 0.02)
    at_least("fight", "the HP bar's rest", share(fight, HP_BAR, GAUGE_RED), 0.3)
    # (The gauge's flat colour, told from the lit red of the sample characters' bodies.)
    def gauge(image):
        return region_share(image, (200, 150, 1100, 420), lambda px: near(px, ENEMY_GAUGE, 4))
    at_least("fight", "the enemy's gauge", gauge(fight), 0.001)
    at_most("world", "an enemy gauge", gauge(world), 0.0)
    # The talk window over the floor while the pages show; the rest's information box.
    talk_box, info_box = (240, 560, 1040, 680), (320, 220, 960, 400)
    # The window darkens what stands behind it (the floor, a wall, the characters' legs):
    # under it no channel is brighter than 100, except its letters; without it the floor's
    # green and the characters are, and a wall's face in the shade keeps its blue-grey
    # (the window's plate is green).
    def darkened(px):
        return max(px) <= 100
    at_least("talk", "the talk window", region_share(images["talk"], talk_box, darkened), 0.9)
    at_most("world", "a talk window", region_share(world, talk_box, lambda px: darkened(px) and not is_wall(px)), 0.1)
    at_least("bonfire", "the information box", share(images["bonfire"], info_box, INFO_BOX), 0.8)
    at_most("world", "an information box", share(world, info_box, INFO_BOX), 0.05)
    # The start menu's tab row with its first tab chosen; the equipment screen with the
    # second tab chosen and the slot grid's icons.
    tabs = images["start_menu"]
    # (the tabs' plates above their names)
    at_least("start_menu", "the chosen first tab", share(tabs, (240, 80, 430, 92), TAB_GOLD), 0.95)
    at_least("start_menu", "the other tabs", share(tabs, (440, 80, 1030, 120), TAB_DARK), 0.8)
    # (The walls' stone comes near the dark tabs' colour: the tabs are that colour exactly,
    # the lit stone only here and there.)
    at_most("world", "a tab row", region_share(world, (240, 80, 1030, 120), lambda px: tuple(px[:3]) == TAB_DARK), 0.02)
    equipment = images["equipment"]
    at_least("equipment", "the chosen second tab", share(equipment, (440, 80, 630, 92), TAB_GOLD), 0.95)
    # The slot grid's cells show the icon texture's dark plate and slate (the empty slots),
    # the right hand's slot, where the cursor starts, its sword in silver.
    at_least("equipment", "the slot grid", region_share(equipment, (100, 196, 644, 424), grid_cell), 0.2)
    # (Behind the start menu a wall's slate comes near the empty cells' in some pixels.)
    at_most("start_menu", "a slot grid", region_share(tabs, (100, 196, 644, 424), grid_cell), 0.12)
    at_least("equipment", "the right hand's sword", region_share(equipment, (102, 202, 162, 262), silver), 0.05)
    at_most("start_menu", "a sword", region_share(tabs, (102, 202, 162, 262), silver), 0.0)


def window_run_with_report(args, script=None, timeout=600, xserver=None, draw_before_shots=None):
    """run_with_report in the window of the X server DISPLAY names, drawn with OpenGL on
    the window whether or not the run takes a screenshot (the first run's frames set the
    script of the next). A run that gets no window ends before its first frame as a start-up
    error that says why its window could not be made: such a run is made again, up to five
    times in all, a little later each time, and the reason is printed. With xserver (a dict
    holding the "server" process and its "folder"), a run whose X server went away under it
    is made again once on a new server (the old server's end and log are printed); a run cut
    off by a server that still runs is not."""
    for attempt in range(5):
        p, r = run_with_report(args, script=script, timeout=timeout, renderer="gl", draw_before_shots=draw_before_shots)
        lost = "X connection to" in p.stderr and xserver is not None and xserver["server"].poll() is not None
        if lost and not xserver.get("restarted"):
            try:
                with open(os.path.join(xserver["folder"], "xvfb.log"), errors="replace") as f:
                    tail = f.read()[-1500:]
            except OSError:
                tail = ""
            print("the X server ended (code %s) during a windowed run; its log: %s" % (xserver["server"].returncode, tail))
            xserver["server"], os.environ["DISPLAY"] = start_xvfb(xserver["folder"])
            xserver["restarted"] = True
            continue
        if "gloamward: 0 frames run" not in p.stdout:
            break
        unmade = [line for line in p.stderr.splitlines() if "its window could not be made" in line]
        print("a windowed run got no window (attempt %d): %s" % (attempt + 1, unmade[0] if unmade else "0 frames run"))
        time.sleep(2 + 3 * attempt)
    return p, r


def case_sample_session_in_a_window():
    # The session of sample_session_in_one_launch played in a window on an X server of its
    # own, drawn with OpenGL on Mesa, with a picture of the presented frame at each step.
    # The pictures are kept (artefact_folder) and told apart by the colour classes of what
    # each screen draws.
    folder = os.path.join(SCRATCH, "x")
    os.makedirs(folder)
    server, display = start_xvfb(folder)
    xserver = {"server": server, "folder": folder}
    try:
        os.environ["DISPLAY"] = display
        os.environ["SDL_VIDEODRIVER"] = "x11"
        p, r = window_run_with_report(["--frames", "300"], xserver=xserver)
        log = p.stdout + p.stderr
        if "drawing in memory only" in log:
            raise Skipped("no OpenGL context on the X server's window: %s" %
                          [line for line in log.splitlines() if "drawing in memory only" in line][0])
        check("drawing with OpenGL 3.3 on the window" in log, "the title was not drawn on the window", p)
        opened = title_events(r, "title_open")
        check(p.returncode == 0 and len(opened) == 1 and not r["title"]["dialog"]["has_saves"],
              "the first title: %s" % r["title"]["events"], p)
        opened = opened[0]["frame"]
        script, marks = one_launch_session(opened)
        marks["opened"] = opened
        shift = marks["shift"]
        end = SESSION_END + shift
        kept = artefact_folder("sample_session_in_a_window")
        shots = {}
        # The new game's first map has no bonfire: the journey into the sample area has no origin.
        args = ["--frames", str(end), "--menu-state-at", str(marks["asked"]), "36", "3"]
        for name, mark, frame in WINDOW_SHOTS:
            shots[name] = os.path.join(kept, "%02d-%s.png" % (len(shots) + 1, name))
            args += ["--screenshot-at", str(marks[mark] + frame), shots[name]]
        started = time.time()
        # 45 frames before each of its thirteen pictures: the sample world's picture is the
        # same to the byte from 45 drawn frames on (DRAW_BEFORE_SHOTS).
        p, r = window_run_with_report(args, script=script, timeout=2400, xserver=xserver,
                                      draw_before_shots=min(DRAW_BEFORE_SHOTS, 45))
        print("the session ran %d frames in a window in %.0f s; its pictures are in %s" % (end, time.time() - started,
                                                                                          kept))
    finally:
        xserver["server"].terminate()
        xserver["server"].wait()
    check(p.returncode == 0 and "was not taken" not in p.stderr, "the session: %s %s" %
          (r.get("exit_reason"), p.stderr[-2000:]), p)
    check("Direct3D 9: drawing with OpenGL 3.3 on the window" in p.stdout + p.stderr, "not drawn on the window", p)
    images = {name: read_png(path) for name, path in shots.items()}
    for name, image in images.items():
        check(image[:2] == (1280, 720), "%s is %d x %d" % (name, image[0], image[1]))
    # The steps the report shows reached the window (their order as in the headless run).
    check(r["character_creation"]["confirmed"] is not None, "no character was made: %s" % r["character_creation"], p)
    check(len(r["map_changes"]) == 2 and r["talk"]["messages"][:2] == [10100, 10101],
          "the journeys and the talk: %s %s" % (r["map_changes"], r["talk"]), p)
    check(r["game_data"]["last_load_result"] == 0, "the load: %s" % r["game_data"], p)

    check_window_pictures(images, kept)


# Under the sanitizers a report of a fault in the program (or a data race under TSan).
SANITIZER_WORDS = ("runtime error:", "AddressSanitizer", "LeakSanitizer", "ThreadSanitizer")
# How long the program may take to stop once its X server has gone.
DISPLAY_LOST_STOP_S = 90


def start_in_a_window(args, script, display, log):
    """Starts the program with the arguments, the script and a report in a window of the X
    server `display`, drawn with OpenGL on the window, its output (stdout and stderr) going
    to the file `log`, saves and settings in the run's scratch folders as for run(); the
    process."""
    path = os.path.join(SCRATCH, "script.txt")
    with open(path, "w") as f:
        f.write(script)
    command = [PROGRAM, "--skip-logos", "--answer-dialogs", "--verbose", "--probe", "all"] + list(args) + ["--input-script", path, "--report",
                                                                          report_path()]
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11")
    env["XDG_DOCUMENTS_DIR"] = os.path.join(SCRATCH, "documents")
    env["XDG_DATA_HOME"] = os.path.join(SCRATCH, "local-data")
    renderer_env(env, command, "gl")
    with open(log, "w") as out:
        return subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT, cwd=SCRATCH, env=env)


def wait_for_words(process, log, words, limit):
    """Waits until the file `log` holds the words or the process ends (at most `limit`
    seconds); whether the words came."""
    deadline = time.time() + limit
    while time.time() < deadline:
        with open(log, errors="replace") as f:
            if words in f.read():
                return True
        if process.poll() is not None:
            return False
        time.sleep(0.05)
    return False


def case_sample_display_lost_in_a_window():
    # The program plays in a window of an X server of its own, and the server ends under it
    # just as the system menu's quit saves the character in play: the program notices the
    # lost connection, closes its window and shuts down as after a closed window (its
    # threads stopped, the save finished or given up), telling why, with the exit code 1,
    # within a bounded time, with no sanitizer report. The save folder stays whole: no
    # temporary file is left, and the next start reads the save file (the character saved
    # in slot 0 when the save was done before the end, the profile alone otherwise).
    # First a start without a window makes the save file with its profile.
    p, r = run_with_report(["--headless", "--frames", str(SAVE_FRAMES)])
    check(p.returncode == 0 and r["game_data"]["last_save_result"] == 0, "the save file was not made: %s" %
          r["game_data"], p)
    path = save_file()
    folder = os.path.dirname(path)
    check(os.path.exists(path), "no save file at %s" % path, p)
    made = read_bytes(path)
    # The system menu's quit by its keys from frame 600 (the world shows by then on paced
    # frames), then the script's wait holds for a file that never comes: its line in the
    # output tells the check the quit has been decided.
    quit_at = 600
    decided = quit_at + QUIT_KEYS[-1][0]
    marker = "gloamward: input script waits at frame %d" % (decided + 1)
    script = "".join("%d tap %s\n" % (quit_at + at, key) for at, key in QUIT_KEYS)
    script += "%d wait %s\n" % (decided + 1, os.path.join(SCRATCH, "never"))
    args = ["--map", SAVED_MAP, "--frames", str(quit_at + 3000)]
    xfolder = os.path.join(SCRATCH, "x")
    os.makedirs(xfolder)
    log = os.path.join(SCRATCH, "window.log")
    for attempt in range(4):
        server, display = start_xvfb(xfolder)
        game = start_in_a_window(args, script, display, log)
        try:
            reached = wait_for_words(game, log, marker, 1200)
            if reached:
                server.kill()
                server.wait()
                lost_at = time.time()
                try:
                    game.wait(timeout=DISPLAY_LOST_STOP_S)
                except subprocess.TimeoutExpired:
                    pass
                took = time.time() - lost_at
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
                ended = False
            else:
                ended = True
            if server.poll() is None:
                server.terminate()
                server.wait()
        with open(log, errors="replace") as f:
            output = f.read()
        # A windowed run started beside another one sometimes gets no window and ends
        # before its first frame: it is made again, a little later each time.
        if reached or "gloamward: 0 frames run" not in output:
            break
        time.sleep(2 + 3 * attempt)
    if "drawing in memory only" in output:
        raise Skipped("no OpenGL context on the X server's window: %s" %
                      [line for line in output.splitlines() if "drawing in memory only" in line][0])
    check(reached, "the run never reached frame %d:\n%s" % (decided + 1, output[-3000:]))
    check(ended, "the program still ran %d s after its X server ended:\n%s" % (DISPLAY_LOST_STOP_S, output[-3000:]))
    print("the program stopped %.1f s after its X server ended" % took)
    check(game.returncode == 1, "exit code %s, not 1:\n%s" % (game.returncode, output[-3000:]))
    check("Window: the X connection to %s was lost" % display in output, "no word of the lost connection:\n%s" %
          output[-3000:])
    check("gloamward: stopped: the connection to the display %s was lost" % display in output,
          "the end does not say why:\n%s" % output[-3000:])
    check("shut down" in output and "the program ends at once" not in output,
          "the program did not go through its shutdown:\n%s" % output[-3000:])
    for words in SANITIZER_WORDS:
        check(words not in output, "a sanitizer report (%s):\n%s" % (words, output[-6000:]))
    r = read_report()
    check(r["exit_reason"] == "display lost" and r["frames"] >= decided, "the report: %s %s" %
          (r.get("exit_reason"), r.get("frames")))
    # The save folder: the save file alone, no temporary file beside it.
    left = sorted(os.listdir(folder))
    check(left == [os.path.basename(path)], "the save folder holds %s" % left)
    # The save in play was written whole (its slot in use) or not at all (the file as it
    # was); either way the next start reads the profile back.
    saved = read_bytes(path) != made
    print("the save in play was %s when the program stopped" % ("written" if saved else "not written"))
    p, r = run_with_report(["--headless", "--frames", str(SAVE_FRAMES)])
    data = r["game_data"]
    check(p.returncode == 0 and data["last_load_result"] == 0, "the save file does not read back: %s" % data, p)
    check(data["profile_slots_used"][0] == (1 if saved else 0),
          "slot 0 in use: %s, the file %s" % (data["profile_slots_used"], "changed" if saved else "unchanged"), p)


def soak_session(opened, runs):
    """The input lines of `runs` runs of the session in one launch for a title that opened in
    frame `opened`: the first as in one launch; each further run, from the load at the end
    of the one before, quits to the title again (the system menu's quit) and takes its new
    game (start, up from the load game, decide; no first-time screens once a character is
    saved) into the same route. With the marks of every run and the frame each one ends."""
    at = opened + TITLE_KEYS
    screens = [at + 120 + 40 * k for k in range(4)]
    lines = ["%d tap pad.a" % at, "%d tap pad.a" % (at + 30)] + ["%d tap pad.a" % f for f in screens]
    marks = [session_run(lines, at + 302, load_delay=SOAK_LOAD_DELAY)]
    marks[0]["start"] = 0
    quit_taps = dict(SESSION_STEPS)["quit"]
    for _ in range(1, runs):
        start = SESSION_END + SOAK_LOAD_DELAY + SOAK_SLACK + marks[-1]["shift"]
        marks[-1]["end"] = start
        lines += ["%d tap pad.%s" % (start + f - quit_taps[0][0], b) for f, b in quit_taps]
        title = start + SOAK_TITLE
        lines += ["%d tap pad.a" % title, "%d tap pad.up" % (title + 12), "%d tap pad.a" % (title + 24)]
        run_marks = session_run(lines, title + 98, load_delay=SOAK_LOAD_DELAY)
        run_marks["start"] = start
        marks.append(run_marks)
    marks[-1]["end"] = SESSION_END + SOAK_LOAD_DELAY + SOAK_SLACK + marks[-1]["shift"]
    lines.sort(key=lambda line: int(line.split(" ", 1)[0]))
    return "\n".join(lines) + "\n", marks


SOAK_RUNS = 3
# The title comes back after the quit in a number of frames that changes with the speed of
# the frames (the save and the fades before it are timed by the clock): 125 to 185 frames
# after the quit's decision in the runs measured, which left the one-launch session's load
# presses (160 frames after the decision) too little room. The soak's loads come 200
# frames later, each later run's new game 320 frames after the quit's decision; the title
# keeps its items up meanwhile.
SOAK_LOAD_DELAY = 200
SOAK_TITLE = 450
# Frames each run plays on after its load, before the next run quits: the slot's load ends
# in fewer frames the slower the frames are, and the next run's presses must not come
# before it.
SOAK_SLACK = 600
SOAK_HEAP_GROWTH = 2 << 20


def case_sample_session_soak():
    # The session three times in one launch, quitting to the title and back between runs:
    # each run's talk, rest, keeper's journey, pick-up, enemy attack, fight, menus, quit and
    # load are seen in its own frames, and the engine heaps' used bytes at the end of the
    # third run (in play after its load) are within 2 MiB of those at the end of the first.
    # The title's first frame, from a launch of its own (its notices before the title last
    # by the clock: on fast frames the title comes after frame 300).
    # Fixed step: the soak's script is laid out in frames from the first launch's title frame
    # and each run's steps are looked for in their own frames.
    p, r = run_with_report([FIXED_STEP, "--headless", "--frames", "600"])
    opened = title_events(r, "title_open")
    check(p.returncode == 0 and len(opened) == 1 and not r["title"]["dialog"]["has_saves"],
          "the first title: %s" % r["title"]["events"], p)
    script, marks = soak_session(opened[0]["frame"], SOAK_RUNS)
    end = marks[-1]["end"]
    args = [FIXED_STEP, "--headless", "--frames", str(end)]
    figures = []
    for k, m in enumerate(marks):
        shift = m["shift"]
        figures.append(os.path.join(SCRATCH, "run%d.json" % (k + 1)))
        # The new game's first map has no bonfire: the journey into the sample area has no origin.
        args += ["--menu-state-at", str(m["asked"]), "36", "3",
                 "--frame-report-at", str(m["end"] - 10), figures[-1]]
    started = time.time()
    p, r = run_with_report(args, script=script, timeout=5000)
    took = time.time() - started
    print("the soak ran %d frames in %.0f s" % (end, took))
    check(p.returncode == 0 and "was not taken" not in p.stderr, "the soak: %s %s" %
          (r.get("exit_reason"), p.stderr[-2000:]), p)
    bonfire = 1001960
    m_ = r["messages"]
    goods = r["player_actions"]["goods_changes"]
    hp = r["player_actions"]["hp_changes"]
    changes = r["map_changes"]
    quits = [f for f, v in r["ingame_menu"]["changes"].get("42", []) if v == 4]
    titles = [e["frame"] for e in title_events(r, "title_open")]
    enemy_courses = [c for c in r["ai"]["goal_courses"] if c["character"] == "c2230_0000"]
    enemy_hp = [(h, f) for c in r["character_actions"] if c["character"] == "c2230_0000" for h, f in c["hp_changes"]]
    fight, fought = session_marks("fight")
    menus, _ = session_marks("menus")
    quit_at, quit_done = session_marks("quit")
    load_at, load_done = session_marks("load")
    for k, m in enumerate(marks):
        shift, run = m["shift"], "run %d" % (k + 1)

        def within(f, a, b):
            return a + shift <= f <= b + shift

        # The journey into the sample area and, after the rest, the keeper's back to its start.
        ran = [c for c in changes if m["decide"] < c["frame"] < m["end"]]
        check(len(ran) == 2 and ran[0]["frame"] < m["decide"] + 60 and
              all(math.hypot(c["arrival_position"][0] - START[0], c["arrival_position"][2] - START[1]) < 0.1
                  for c in ran), "%s's journeys: %s" % (run, changes), p)
        check([v for f, v in m_["chosen_history"] if within(f, 350, 600)] == [3] and
              [v for f, v in m_["chosen_history"] if within(f, 821, 1000)][:1] == [63],
              "%s's talk and keeper's choices: %s" % (run, m_["chosen_history"]), p)
        check([f for f, v in m_["talk_states"] if v == 0 and within(f, 584, 600)],
              "%s's talk did not close after the choice: %s" % (run, m_["talk_states"]), p)
        check([f for f, v in r["bonfires"]["return_point"] if v == bonfire + 1000 and within(f, 820, 1000)],
              "%s's rest set no return point: %s" % (run, r["bonfires"]["return_point"]), p)
        check([c for c in goods if c[:2] == [200, 1] and within(c[2], 820, 830)] and
              [c for c in goods if c[0] == 200 and c[1] == 4 and within(c[2], 1865, 1989)],
              "%s's gift and pick-up: %s" % (run, goods), p)
        check(any(g == 9110 and a == 3000 and ran[1]["arrival_frame"] < f < fought + shift
                  for c in enemy_courses for f, g, a in c["changes"]),
              "%s: the enemy's think did not attack: %s" % (run, enemy_courses), p)
        # The fight: the enemy's shots lower the player's HP, the player's blows take the
        # enemy's to 0 (each run's new game makes it anew).
        check([1 for (h, f), (before, _) in zip(hp[1:], hp) if h < before and within(f, fight, menus)],
              "%s: the player's HP was not lowered in the fight: %s" % (run, hp), p)
        check([1 for h, f in enemy_hp if h <= 0 and within(f, fight, menus)],
              "%s: the enemy's HP did not reach 0 in the fight: %s" % (run, enemy_hp), p)
        scenes = [(f, int(v)) for f, v in r["equipment_screen"]["scenes"] if within(f, menus + 1, quit_at - 1)]
        check(scenes[:1] and scenes[0][1] == 10 and scenes[-1][1] == 0,
              "%s's equipment screen: %s" % (run, r["equipment_screen"]["scenes"]), p)
        check([1 for f in quits if within(f, quit_done + 1, quit_done + 119)] and
              [1 for f in titles if within(f, quit_done + 2, load_at - 1 + SOAK_LOAD_DELAY)],
              "%s's quit to the title: %s, titles %s" % (run, quits, titles), p)
        # Its load: the loaded character in the sample block again, its return point the
        # bonfire (the title's arrival cleared it, the slot's read brought it back).
        loaded = [f for f, v in r["bonfires"]["return_point"] if v == bonfire + 1000 and
                  within(f, load_done + SOAK_LOAD_DELAY, SESSION_END + SOAK_LOAD_DELAY)]
        check(loaded, "%s's load: %s" % (run, r["bonfires"]["return_point"]), p)
    # Every run but the first begins with a quit from the load before it: five quits, and the
    # title six times with the launch's own.
    check(len(quits) == 2 * SOAK_RUNS - 1 and len(titles) == 2 * SOAK_RUNS,
          "the quits %s and titles %s" % (quits, titles), p)
    visits = r["player_visits"]
    check([v["map"] for v in visits] == (["m18_01_00_00"] + [SAVED_MAP] * 3) * SOAK_RUNS and
          all(v["first_landed_frame"] > 0 and v["lowest_after_landing"] > -0.5 for v in visits),
          "the runs' visits: %s" % visits, p)
    data = r["game_data"]
    check(data["last_load_result"] == 0 and data["last_save_result"] == 0 and r["map"]["in_world"] and
          r["game_data"]["profile_slots_used"][:SOAK_RUNS] == [1] * SOAK_RUNS,
          "the last load: %s %s" % (data, r.get("map")), p)
    # The engine heaps at the same point of every run.
    used = []
    for path in figures:
        check(os.path.exists(path), "no frame report %s" % path, p)
        with open(path) as f:
            used.append(json.load(f))
    print("the engine heaps' used bytes at the end of each run: %s (the C heap: %s; seconds %s)" %
          ([u["used"] for u in used], [u["runtimeUsed"] for u in used], ["%.0f" % u["seconds"] for u in used]))
    grown = used[-1]["used"] - used[0]["used"]
    check(abs(grown) <= SOAK_HEAP_GROWTH, "the engine heaps' used bytes went from %d after the first run to %d "
          "after the last (%+d): %s" % (used[0]["used"], used[-1]["used"], grown,
                                        [(a["name"], a["used"], b["used"]) for a, b in
                                         zip(used[0]["heaps"], used[-1]["heaps"]) if a["used"] != b["used"]]), p)

# ---- the option dialogs from the system menu

def option_changes(r, name):
    return [(f, v) for f, v in r["options"]["changes"][name]]


def open_system_row(down):
    """Input that opens the start menu in the world, goes left to the system tab, decides
    it and, after `down` downs, decides the system menu's row; the frame it decided on."""
    script = "600 tap pad.start\n640 tap pad.left\n670 tap pad.a\n"
    at = 700
    for _ in range(down):
        script += "%d tap pad.down\n" % at
        at += 6
    script += "%d tap pad.a\n" % (at + 6)
    return script, at + 6


def case_environment_options_raise_the_music():
    # The system menu's first row opens the environment options (state 19: 15, then 11
    # once open, the "Env Option" system's script playing its part). Nine downs reach the
    # music volume row; holding right raises the option block's volume by one per repeat
    # from 7 to 10 and no further, and the game sound system's music target follows each
    # step (0.7 to 1.0). Four downs reach OK; deciding leaves (14), the closing ends (0),
    # the dialog is torn down and the start menu's tab row comes back (its phase 8 from 2
    # to 1); the cancelled word is cleared.
    script, decided = open_system_row(0)
    at = decided + 40
    for _ in range(9):
        script += "%d tap pad.down\n" % at
        at += 6
    hold, release = at + 10, at + 100
    script += "%d down pad.right\n%d up pad.right\n" % (hold, release)
    at = release + 10
    for _ in range(4):
        script += "%d tap pad.down\n" % at
        at += 6
    ok = at + 6
    frames = ok + 60
    script += "%d tap pad.a\n" % ok
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = option_changes(r, "state_19")
    check([v for _, v in states] == [15, 11, 14, 0], "the environment options' state went %s" % states, p)
    check(decided < states[0][0] <= decided + 3, "the system menu did not hand over: %s" % states, p)
    music = option_changes(r, "music_volume")
    held = [(f, v) for f, v in music if f > hold]
    check([v for _, v in held] == [8, 9, 10] and held[-1][0] < release and music[0][1] == 7,
          "the music volume went %s (held from %d to %d)" % (music, hold, release), p)
    check(held[1][0] > held[0][0] and held[2][0] > held[1][0], "the steps came at once: %s" % held, p)
    bgm = [(f, round(v, 3)) for f, v in option_changes(r, "sound_bgm")]
    followed = [v for f, v in bgm if f > hold]
    check(followed == [0.8, 0.9, 1.0] and any(v == 0.7 for f, v in bgm if f <= hold),
          "the sound system's music target went %s" % bgm, p)
    for (f, _), (g, _) in zip(held, [x for x in bgm if x[0] > hold]):
        check(g - f <= 1, "the sound system followed the option late: %s against %s" % (held, bgm), p)
    # The music row's gauge shows the volume (its fill in tenths) from the opening and
    # follows each step.
    gauge = option_changes(r, "env_music_gauge")
    check([v for _, v in gauge] == [7, 8, 9, 10, -1] and gauge[0][0] <= states[1][0] + 1 and
          all(g[0] - f[0] <= 1 for f, g in zip(held, gauge[1:4])), "the music gauge showed %s (the volume %s)"
          % (gauge, music), p)
    check(r["options"]["env_cancelled"] == 0, "OK left the cancelled word %s" % r["options"]["env_cancelled"], p)
    phases = [v for f, v in r["ingame_menu"]["changes"]["8"] if f > decided]
    check(phases[:1] == [1] or 1 in phases, "the tab row did not come back: %s" % r["ingame_menu"]["changes"]["8"], p)
    others = option_changes(r, "se_volume") + option_changes(r, "voice_volume")
    check(all(v == 7 for _, v in others), "other volumes changed: %s" % others, p)


def settings_file(root):
    for folder, _, files in os.walk(root):
        for name in files:
            if name.lower() == "gloamward.ini":
                return os.path.join(folder, name)
    return None


def ini_values(path):
    values, section = {}, None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip().lstrip("\ufeff")
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
            elif "=" in line and section:
                k, v = line.split("=", 1)
                values[(section, k.strip())] = v.strip()
    return values


def case_key_options_restore_and_save():
    # The settings file first holds bindings of its own (Forward on Z, Lockon on P). The
    # system menu's fourth row opens the key configuration (state 176: 1, 2 once open);
    # up goes to the exit row, right to the defaults row, deciding asks whether to restore
    # the defaults (4), which the harness answers yes (back at 2); cancel then leaves with
    # the keys saved (3, then 0), the exit type 1, and the settings file holds every
    # default binding again: its 51 keys in their 10 sections and nothing else.
    first, _ = run_with_report(["--headless", "--frames", "5"])
    path = settings_file(SCRATCH)
    check(path is not None, "no settings file after a start", first)
    values = ini_values(path)
    defaults = dict(values)
    check(len(values) == 51 and len({s for s, _ in values}) == 10, "the first settings file: %s" % values, first)
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    text = text.replace("Forward=%s" % defaults[("KeyConfigMove", "Forward")], "Forward=90")
    text = text.replace("Forward = %s" % defaults[("KeyConfigMove", "Forward")], "Forward = 90")
    text = text.replace("Lockon=%s" % defaults[("KeyConfigCamera", "Lockon")], "Lockon=80")
    text = text.replace("Lockon = %s" % defaults[("KeyConfigCamera", "Lockon")], "Lockon = 80")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    changed = ini_values(path)
    check(changed[("KeyConfigMove", "Forward")] == "90" and changed[("KeyConfigCamera", "Lockon")] == "80",
          "the settings file was not changed: %s" % changed)
    script, decided = open_system_row(3)
    at = decided + 40
    script += "%d tap pad.up\n%d tap pad.right\n%d tap pad.a\n" % (at, at + 8, at + 16)
    cancel = at + 70
    frames = cancel + 60
    script += "%d tap pad.b\n" % cancel
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = [v for _, v in option_changes(r, "state_176")]
    check(states == [1, 2, 4, 2, 3, 0], "the key configuration's state went %s" % option_changes(r, "state_176"), p)
    check(r["options"]["key_exit_type"] == 1, "the exit type: %s" % r["options"]["key_exit_type"], p)
    after = ini_values(path)
    check(after == defaults, "the settings file after saving: %s, the defaults %s" % (
        {k: v for k, v in after.items() if defaults.get(k) != v}, len(defaults)), p)


def case_pc_display_settings_revert_unless_kept():
    # The system menu's third row opens the PC display settings (state 177: 1, 2 once
    # open). Two downs reach full screen; right turns it on; three downs reach OK, and
    # deciding asks whether to keep the new mode (6) with the game data's window mode
    # already full screen (0). Nobody answers it: after 15 s the previous mode comes back
    # (windowed 1), the question closes and the dialog edits again (2). Cancel, with
    # nothing changed now, leaves (5, result 1) and the closing ends (0).
    script, decided = open_system_row(2)
    at = decided + 40
    script += "%d tap pad.down\n%d tap pad.down\n%d tap pad.right\n" % (at, at + 6, at + 12)
    script += "%d tap pad.down\n%d tap pad.down\n%d tap pad.down\n" % (at + 18, at + 24, at + 30)
    ok = at + 40
    cancel = ok + 15 * 30 + 40
    frames = cancel + 60
    script += "%d tap pad.a\n%d tap pad.b\n" % (ok, cancel)
    # The harness answers the dialogs of the way in; the keep question is left unanswered.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames),
                            "--answer-dialogs-until", str(ok - 10)], script=script, dialogs=True)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = option_changes(r, "state_177")
    check([v for _, v in states] == [1, 2, 6, 2, 5, 0], "the PC display settings' state went %s" % states, p)
    asked = states[2][0]
    reverted = states[3][0]
    check(ok < asked <= ok + 3 and 15 * 30 - 3 <= reverted - asked <= 15 * 30 + 3,
          "the countdown: asked at %d, reverted at %d" % (asked, reverted), p)
    modes = option_changes(r, "windowed")
    check([v for f, v in modes if f > decided] == [0, 1] and modes[0][1] == 1,
          "the window mode went %s" % modes, p)
    switched = [f for f, v in modes if f > decided]
    check(abs(switched[0] - asked) <= 1 and abs(switched[1] - reverted) <= 1,
          "the mode changed on %s, the state on %s" % (modes, states), p)
    results = option_changes(r, "pc_option_result")
    check(results[-1][1] == 1 and results[-1][0] >= cancel, "the result went %s" % results, p)
    # The rows' texts from the platform bank: full screen "Off", "On" once switched,
    # "Off" again after the revert; the resolutions joined by " x ", the full-screen one
    # with its colour depth, the refresh rate in Hz.
    full = [(f, t) for f, t in option_texts(r, 292) if f > decided]
    check([t for _, t in full] == ["Off", "On", "Off"] and at + 12 < full[1][0] <= at + 15 and
          abs(full[2][0] - reverted) <= 1, "the full screen row showed %s" % full, p)
    current = option_texts(r, 289)
    check(current and re.fullmatch(r"\d+ x \d+", current[0][1]), "the current resolution showed %s" % current, p)
    listed = [t for _, t in option_texts(r, 290)]
    check(listed and re.fullmatch(r"\d+ x \d+", listed[0]) and
          any(re.fullmatch(r"\d+ x \d+ (16|32|64|128) bit", t) for t in listed),
          "the resolution row showed %s" % listed, p)
    rates = [t for _, t in option_texts(r, 291)]
    check(rates and all(re.fullmatch(r"\d+ Hz", t) for t in rates), "the refresh row showed %s" % rates, p)


def case_title_first_new_game_option_screens():
    # A first new game (no character saved yet) goes through the first-time screens: the
    # brightness (state 59), the options (19), the PC display settings (177) and the key
    # configuration (176), each opened at the title, its fade played, left with its first
    # row decided (OK, exit) and closed after its fade, one after the other in that order.
    p, r = run_with_report(["--headless", "--frames", "500"])
    opened = title_events(r, "title_open")
    check(p.returncode == 0 and len(opened) == 1, "the title did not open: %s" % r["title"]["events"], p)
    at = opened[0]["frame"] + TITLE_KEYS
    script = "%d tap pad.a\n%d tap pad.a\n" % (at, at + 30)
    presses = [at + 80 + 40 * k for k in range(24)]
    script += "".join("%d tap pad.a\n" % f for f in presses)
    p, r = run_with_report(["--headless", "--frames", str(presses[-1] + 20)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    seen = {n: option_changes(r, "state_%d" % n) for n in (59, 19, 177, 176)}
    expected = {59: [1, 2, 3, 0], 19: [15, 11, 14, 0], 177: [1, 2, 5, 0], 176: [1, 2, 3, 0]}
    for n, values in expected.items():
        check([v for _, v in seen[n]][:4] == values, "state %d went %s" % (n, seen[n]), p)
    order = [seen[n][0][0] for n in (59, 19, 177, 176)]
    closed = [seen[n][3][0] for n in (59, 19, 177, 176)]
    check(order == sorted(order) and all(closed[i] <= order[i + 1] for i in range(3)),
          "the screens did not follow one another: opened %s, closed %s" % (order, closed), p)
    results = option_changes(r, "pc_option_result")
    check(results and results[-1][1] == 1, "the PC display settings' result went %s" % results, p)
    check(r["options"]["env_cancelled"] == 0 and r["options"]["key_exit_type"] == 0,
          "the options' words: %s" % r["options"], p)


def case_sound_options_bars_follow_the_volume():
    # Nothing in the game opens the sound options; menu state 66 set to 1 in the world
    # does, through their script (66 goes 1, 2). Their three bars are option bars showing
    # the option block's volumes; holding right on the first row raises the music volume
    # by one per repeat to 10, and the first bar and the sound system's music target
    # follow. Three downs reach OK; right goes on to the defaults row, where the note
    # "R12-01" of the frame the screen opens in shows, and left back to OK hides it;
    # deciding leaves (5), the script closes the frame with the dialog (0) and the bars
    # and the note are gone.
    asked = 600
    hold, release = asked + 40, asked + 130
    defaults = release + 10 + 3 * 6 + 6
    back = defaults + 10
    ok = back + 10
    script = "%d down pad.right\n%d up pad.right\n" % (hold, release)
    script += "".join("%d tap pad.down\n" % (release + 10 + 6 * k) for k in range(3))
    script += "%d tap pad.right\n%d tap pad.left\n" % (defaults, back)
    script += "%d tap pad.a\n" % ok
    # Nothing in the game opens the sound options (above).
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(ok + 60),
                            "--menu-state-at", str(asked), "66", "1"], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = option_changes(r, "state_66")
    check([v for _, v in states] == [1, 2, 5, 0] and states[1][0] < hold and ok <= states[2][0] <= ok + 3,
          "the sound options' state went %s" % states, p)
    music = option_changes(r, "music_volume")
    start = [v for f, v in music if f <= hold][-1]
    check(start == 7 and [v for f, v in music if f > hold] == [8, 9, 10],
          "the music volume went %s" % music, p)
    bar = option_changes(r, "sound_bar_0")
    shown = [v for f, v in bar]
    check(shown == [7, 8, 9, 10, -1] and bar[0][0] < hold and bar[-1][0] > ok,
          "the music bar showed %s" % bar, p)
    for (f, v), (g, w) in zip([x for x in music if x[0] > hold], bar[1:4]):
        check(v == w and g - f <= 1, "the bar followed the volume late: %s against %s" % (music, bar), p)
    se = [v for f, v in option_changes(r, "se_volume")]
    others = [[v for _, v in option_changes(r, "sound_bar_%d" % k)] for k in (1, 2)]
    check(se and others[0] == [se[-1], -1] and len(others[1]) == 2 and others[1][0] >= 0,
          "the other bars showed %s (effect volume %s)" % (others, se), p)
    bgm = [round(v, 3) for f, v in option_changes(r, "sound_bgm") if f > hold]
    check(bgm == [0.8, 0.9, 1.0], "the sound system's music target went %s" % bgm, p)
    note = option_changes(r, "sound_note")
    check([v for _, v in note] == [0, 1, 0, -1] and note[0][0] < hold and defaults < note[1][0] <= defaults + 3 and
          back < note[2][0] <= back + 3 and note[3][0] > ok, "the defaults note showed %s" % note, p)


def case_sample_first_start_session():
    # The sample's first start, one run on an empty save folder: the title's new game
    # (start, decide) goes through the first-time screens (the brightness 59, the options
    # 19, the PC display settings 177, the key configuration 176), each decided on its
    # first row as it becomes active and closed before the next opens; then character
    # creation with a typed name and every other row's list decided as it opens, and done:
    # the new game plays on area 18's start block, standing on its floor, saved into slot
    # 0. There the warp menu (the warp state at 3, as the bonfire talk sets it) lists the
    # two destinations the block's event opened; down and decide choose the Lantern
    # Bridge, the harness answers the question yes, and the journey arrives at the second
    # block of area 10 (m10_01_00_00), at its warp point, standing on its floor.
    p, r = run_with_report(["--headless", "--frames", "300"])
    opened = title_events(r, "title_open")
    check(p.returncode == 0 and len(opened) == 1 and not r["title"]["dialog"]["has_saves"],
          "the first title: %s %s" % (r["title"]["events"], r["title"]["dialog"]), p)
    at = opened[0]["frame"] + TITLE_KEYS
    screens = [at + 120 + 40 * k for k in range(4)]
    lines = ["%d tap pad.a" % at, "%d tap pad.a" % (at + 30)] + ["%d tap pad.a" % f for f in screens]
    frame = [at + 302]

    def tap(button, gap=15):
        lines.append("%d tap pad.%s" % (frame[0], button))
        frame[0] += gap

    tap("a")
    for c in "Wren":
        lines.append("%d char %d" % (frame[0], ord(c)))
        frame[0] += 4
    lines.append("%d tap Return" % frame[0])
    frame[0] += 15
    for _ in range(7):
        tap("a")
        tap("a")
    tap("a")
    done = frame[0]
    asked = done + 200
    down, decide = asked + 30, asked + 50
    lines += ["%d tap pad.down" % down, "%d tap pad.a" % decide]
    end = decide + 500
    # The new game's first map has no bonfire: the journey into the sample area has no origin.
    p, r = run_with_report(["--headless", "--frames", str(end), "--menu-state-at", str(asked), "36", "3"],
                           script="\n".join(lines) + "\n", timeout=2400)
    check(p.returncode == 0, "the first start: %s" % r.get("exit_reason"), p)
    seen = {n: option_changes(r, "state_%d" % n) for n in (59, 19, 177, 176)}
    expected = {59: [1, 2, 3, 0], 19: [15, 11, 14, 0], 177: [1, 2, 5, 0], 176: [1, 2, 3, 0]}
    for n, values in expected.items():
        check([v for _, v in seen[n]] == values, "state %d went %s" % (n, seen[n]), p)
    order = [seen[n][0][0] for n in (59, 19, 177, 176)]
    closed = [seen[n][3][0] for n in (59, 19, 177, 176)]
    check(order == sorted(order) and all(closed[i] <= order[i + 1] for i in range(3)),
          "the screens did not follow one another: opened %s, closed %s" % (order, closed), p)
    check(r["options"]["env_cancelled"] == 0 and r["options"]["key_exit_type"] == 0 and
          option_changes(r, "pc_option_result")[-1][1] == 1, "the screens' words: %s" % r["options"], p)
    # At the title the key configuration and the PC display settings show their title notes
    # (R13-07: bit 6; R14-02: bit 1), and only those, while they are open.
    for name, bits in (("key_notes", 64), ("pc_notes", 2)):
        shown = [v for _, v in option_changes(r, name)]
        check(shown[:2] == [bits, -1], "the title's %s went %s" % (name, option_changes(r, name)), p)
    made = r["character_creation"]
    check(made["confirmed"] is not None and made["confirmed"]["name"] == "Wren" and
          made["confirmed"]["class_row"] == 3000, "the default character was not confirmed: %s" % made, p)
    check(made["phases"][0][0] > closed[3], "the sheet opened before the key configuration closed: %s %s"
          % (made["phases"], closed), p)
    check(r["game_data"]["profile_slots_used"][:2] == [1, 0], "the new character's slot: %s" % r["game_data"], p)
    w = r["warp_menu"]
    check(w["listed"] == [1021960, 1011961] and [v for _, v in w["changes"]] == [3, 5, 4, 0] and
          w["handed"] == [{"origin": -1, "target": 1011961}], "the warp menu: %s" % w, p)
    visits = r["player_visits"]
    check([v["map"] for v in visits] == ["m18_01_00_00", "m10_01_00_00"] and
          all(v["first_landed_frame"] > 0 and v["lowest_after_landing"] > -0.5 for v in visits),
          "the run's visits: %s" % visits, p)
    check(math.hypot(visits[0]["start_position"][0], visits[0]["start_position"][2]) < 0.1,
          "the new game did not start at the start point: %s" % visits[0], p)
    check(r["map"]["name"] == "m10_01_00_00" and r["map"]["in_world"], "the map after the journey: %s" % r["map"], p)
    changes = r["map_changes"]
    check(len(changes) == 1 and changes[0]["map"] == (10 << 24) | (1 << 16) and changes[0]["point"] == 1010980 and
          decide < changes[0]["frame"] < decide + 60 and changes[0]["arrival_frame"] > changes[0]["frame"],
          "the journey's map change: %s" % changes, p)
    arrived = changes[0]["arrival_position"]
    check(abs(arrived[0] - 2.0) < 0.05 and abs(arrived[2]) < 0.05, "not at the warp point: %s" % changes[0], p)


def case_key_options_pages_arrows_and_notes():
    # The key configuration from the system menu's fourth row (state 176: 1, 2 once open),
    # with its page strip and notes: in the world the cursor starts on the first binding
    # row, whose arrow shows; the title's note does not. Right moves the strip to the next
    # page (state 213: 1, then 2) and left back (1), the arrow staying on the first row.
    # Up goes to the exit row (no arrow), right to the defaults row, where the note of the
    # page shown (the second: bit 1) appears; left back to exit hides it, and deciding
    # leaves with the keys saved (3, then 0): the dialog and its notes go.
    script, decided = open_system_row(3)
    at = decided + 40
    taps = [("right", at), ("right", at + 20), ("left", at + 40), ("up", at + 60), ("right", at + 80),
            ("left", at + 100), ("a", at + 120)]
    script += "".join("%d tap pad.%s\n" % (f, b) for b, f in taps)
    frames = at + 180
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = option_changes(r, "state_176")
    check([v for _, v in states] == [1, 2, 3, 0] and at + 120 < states[2][0] <= at + 123,
          "the key configuration's state went %s" % states, p)
    pages = option_changes(r, "state_213")
    check([v for _, v in pages] == [1, 2, 1] and at < pages[0][0] < at + 20 and at + 20 < pages[1][0] < at + 40 and
          at + 40 < pages[2][0] < at + 60, "the pages went %s" % pages, p)
    # (In the frame the dialog is made, before its set-up, no arrow shows.)
    arrows = [(f, v) for f, v in option_changes(r, "key_arrow") if f > states[0][0] or v != -1]
    check([v for _, v in arrows] == [0, -1, -2] and arrows[0][0] < at and at + 60 < arrows[1][0] < at + 63,
          "the arrow showed %s" % arrows, p)
    notes = option_changes(r, "key_notes")
    check([v for _, v in notes] == [0, 2, 0, -1] and at + 80 < notes[1][0] < at + 83 and
          at + 100 < notes[2][0] < at + 103, "the notes showed %s" % notes, p)
    check(r["options"]["key_exit_type"] == 0, "the exit type: %s" % r["options"]["key_exit_type"], p)
    # The texts of the pages shown, from the platform bank: the page title, the first
    # row's action and its key, then the last row of each page.
    expected = {296: ["Movement", "Camera", "Equipment", "Camera"],
                307: ["Forward", "Camera up", "Change right weapon", "Camera up"],
                297: ["W", "I", "V", "I"],
                310: ["Left", "Camera left", "Change spell", "Camera left"],
                300: ["A", "J", "R", "J"]}
    for tag, texts in expected.items():
        shown = option_texts(r, tag)
        check([t for _, t in shown] == texts and all(f - g <= 3 for (f, _), g in zip(shown[1:], [x[0] for x in pages])),
              "tag %d showed %s (pages %s)" % (tag, shown, pages), p)


def option_texts(r, tag):
    return [(f, t) for f, t in r["options"]["texts"][str(tag)]]


def case_environment_options_row_arrows_and_texts():
    # The environment options' rows carry arrow dialogs made from the layout's arrow
    # dialog ("DIALOG_Option選択メニュー"): in the world the cursor starts on the first row
    # (the camera's left and right), whose two arrows show, and its value text reads
    # "Normal"; right switches it to "Reverse". Two downs reach the camera speed (a
    # slider): the arrows move there; held right it rises to 10, where its right arrow
    # goes and the left stays. Three ups (wrapping past the first row) reach OK, where no
    # row shows arrows; deciding leaves and the arrow dialogs go with the screen.
    script, decided = open_system_row(0)
    at = decided + 40
    down = at + 20
    script += "%d tap pad.right\n%d tap pad.down\n%d tap pad.down\n" % (at, down, down + 6)
    hold, release = down + 30, down + 330
    script += "%d down pad.right\n%d up pad.right\n" % (hold, release)
    ups = [release + 10 + 6 * k for k in range(3)]
    script += "".join("%d tap pad.up\n" % f for f in ups)
    ok = ups[-1] + 10
    script += "%d tap pad.a\n" % ok
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(ok + 60)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = option_changes(r, "state_19")
    check([v for _, v in states] == [15, 11, 14, 0] and ok < states[2][0] <= ok + 3,
          "the environment options' state went %s" % states, p)
    opened, left = states[1][0], states[2][0]
    speed = option_changes(r, "camera_speed")
    held = [(f, v) for f, v in speed if f > hold]
    check(speed[0][1] < 10 and held and held[-1][1] == 10 and held[-1][0] < release,
          "the camera speed went %s" % speed, p)
    top = held[-1][0]
    # (In the frame the dialog is made, before its set-up, no row shows arrows.)
    rows = [(f, v) for f, v in option_changes(r, "env_arrow_row") if f >= opened]
    check([v for _, v in rows] == [0, 1, 2, 1, 0, -1, -2] and rows[0][0] <= opened + 1 and
          down < rows[1][0] <= down + 3 and down + 6 < rows[2][0] <= down + 9 and
          all(u < f <= u + 3 for (f, _), u in zip(rows[3:6], ups)) and left < rows[6][0] <= left + 3,
          "the arrows' row went %s" % rows, p)
    sides = option_changes(r, "env_arrow_sides")
    check([v for _, v in sides] == [3, 1, 3, -1] and sides[0][0] <= opened + 1 and abs(sides[1][0] - top) <= 1 and
          sides[2][0] == rows[3][0] and sides[3][0] == rows[5][0], "the arrows showed %s (the speed %s)" % (sides, speed), p)
    # The value texts come from the in-game menu bank: the camera's left and right reads
    # "Normal" and, once switched, "Reverse"; the lock-on switch and the blood read "On".
    side = option_texts(r, 474)
    before = [t for f, t in side if f <= opened]
    after = [(f, t) for f, t in side if f > opened]
    check(before and before[-1] == "Normal" and [t for _, t in after] == ["Reverse"] and at < after[0][0] <= at + 3,
          "the camera side's text went %s" % side, p)
    for tag in (478, 480):
        shown = option_texts(r, tag)
        check(shown and shown[-1][1] == "On" and shown[-1][0] <= opened + 1, "tag %d showed %s" % (tag, shown), p)


def case_brightness_arrows_follow_the_value():
    # The brightness screen from the system menu's second row (state 59: 1, 2 once open)
    # makes its slider's arrow dialog "INS_arrow0_0" from the arrow's own nested dialog.
    # On the slider both arrows show; held right the brightness rises to 10, where the
    # right arrow goes. Down to OK hides both; deciding leaves (3, then 0) and the arrow
    # dialog goes with the screen.
    script, decided = open_system_row(1)
    at = decided + 40
    hold, release = at, at + 330
    script += "%d down pad.right\n%d up pad.right\n" % (hold, release)
    down = release + 10
    ok = down + 10
    script += "%d tap pad.down\n%d tap pad.a\n" % (down, ok)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(ok + 60)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    states = option_changes(r, "state_59")
    check([v for _, v in states] == [1, 2, 3, 0] and ok < states[2][0] <= ok + 3,
          "the brightness screen's state went %s" % states, p)
    value = option_changes(r, "brightness")
    held = [(f, v) for f, v in value if f > hold]
    check(value[0][1] < 10 and held and [v for _, v in held] == list(range(value[0][1] + 1, 11)) and
          held[-1][0] < release, "the brightness went %s" % value, p)
    sides = [(f, v) for f, v in option_changes(r, "brightness_arrow_sides") if f >= states[0][0]]
    check([v for _, v in sides] == [3, 1, 0, -1] and sides[0][0] <= states[1][0] and
          abs(sides[1][0] - held[-1][0]) <= 1 and down < sides[2][0] <= down + 3 and
          states[3][0] <= sides[3][0] <= states[3][0] + 2, "the arrows showed %s (the brightness %s)" % (sides, value), p)


# The player's own action script: the goods-use state of its active machine and the use
# animation, whose time-act uses the item.
PLAYER_USE_ANIM = 7510
PLAYER_USE_EVENT_FRAMES = 15  # 0.5 s into the use animation at 30 frames a second
GOODS_USE_ITEM = 270
GOODS_USE_EFFECT = 223270
# The sample's sign item, the goods tab's last row of the debug start (one carried).
SIGN_GOODS = 2073


def goods_use_counts(r):
    return {(e["item_id"], e["category"]): e["count"] for e in r["game_data"]["player"]["inventory"]}


def case_player_uses_goods_from_the_inventory():
    # The inventory in the world as in the discard case: the start menu (pad.start), its items
    # tab (pad.a) lists the debug start's three of goods 270, deciding it opens the command
    # menu, whose first command is the use. Deciding on it hands the item to the player
    # (menu state 109 and the pending index), whose pad asks for a goods use: the player's
    # action machine leaves neutral (state 0) for its goods-use state (1), plays the use
    # animation, and 0.5 s in the animation's time-act uses the item: one of the three is
    # used up and its special effect is on the player; when the animation ends the machine
    # is back in neutral. Without the decide (cancel instead) nothing of it happens.
    opened, items, command, decide, frames = 600, 640, 680, 700, 900
    menu = "%d tap pad.start\n%d tap pad.a\n%d tap pad.a\n" % (opened, items, command)
    args = ["--headless", "--map", "m10_00_00_00", "--frames", str(frames), "--answer-dialogs-until", str(opened - 10)]
    p, r = run_with_report(args, script=menu + "%d tap pad.a\n" % decide, dialogs=True)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    a = r.get("player_actions")
    check(a is not None and a["action_machines"], "the player runs no action machines: %s" % a, p)
    states = a["active_states"]
    check([s for s, _ in states][:1] == [0], "the player's machine did not start in neutral: %s" % states, p)
    entered = [f for s, f in states if s == 1]
    check(len(entered) == 1 and decide < entered[0] <= decide + 10,
          "the goods-use state was not entered once after the decide at %d: %s" % (decide, states), p)
    back = [f for s, f in states if s == 0 and f > entered[0]]
    check(back and entered[0] + 30 <= back[0] <= entered[0] + 45,
          "the machine did not come back to neutral after the 1.2 s animation: %s" % states, p)
    anims = [(i, f) for i, f in a["action_anims"] if i == PLAYER_USE_ANIM]
    check(anims and abs(anims[0][1] - entered[0]) <= 1, "the use animation did not play: %s" % a["action_anims"], p)
    used = [c for c in a["goods_changes"] if c[0] == GOODS_USE_ITEM]
    at = anims[0][1] + PLAYER_USE_EVENT_FRAMES
    check(len(used) == 1 and used[0][1] == 2 and at - 2 <= used[0][2] <= at + 3,
          "one goods item was not used up by the time-act (about frame %d): %s" % (at, a["goods_changes"]), p)
    effects = [f for e, f in a["special_effects"] if e == GOODS_USE_EFFECT]
    check(effects and abs(effects[0] - used[0][2]) <= 2,
          "the item's special effect is not on the player: %s" % a["special_effects"], p)
    check(goods_use_counts(r).get((GOODS_USE_ITEM, 0x40000000)) == 2,
          "the goods at the end: %s" % goods_use_counts(r), p)
    # Cancelled on the command menu: the machine stays in neutral and the three stay.
    p, r = run_with_report(args, script=menu + "%d tap pad.b\n" % decide, dialogs=True)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    a = r.get("player_actions")
    check(a is not None and a["action_machines"] and [s for s, _ in a["active_states"]] == [0],
          "the player's machine moved without a use: %s" % a, p)
    check(not [c for c in a["goods_changes"] if c[0] == GOODS_USE_ITEM] and
          not [e for e, _ in a["special_effects"] if e == GOODS_USE_EFFECT],
          "the item was used without a use: %s" % a, p)
    check(goods_use_counts(r).get((GOODS_USE_ITEM, 0x40000000)) == 3, "the goods at the end: %s" % goods_use_counts(r), p)

def inventory_use_lines(first, uses):
    """Input-script lines from frame `first` on, each use waiting for its screens and for
    the use before it: the start menu (pad.start) and its items tab (pad.a) until the
    inventory lists its goods (menu state 2 at 2), the first row (pad.a) until its command
    menu stands (4), and its use (pad.a); the next use waits until the item has been taken
    (goods_changes) and its special effect is off the player again (special_effects_on)."""
    lines, at = [], first
    for k in range(uses):
        lines += ["%d tap pad.start" % at, "%d tap pad.a" % (at + 40),
                  "%d when menu.states.2 = 2 within 300" % (at + 41), "%d tap pad.a" % (at + 61),
                  "%d when menu.states.2 = 4 within 300" % (at + 62), "%d tap pad.a" % (at + 82),
                  "%d when player_actions.goods_changes >= %d within 300" % (at + 83, k + 1),
                  "%d when player_actions.special_effects_on = 0 within 900" % (at + 84)]
        at += 114
    return lines


def case_player_uses_goods_twice_from_the_inventory():
    # Two uses of goods 270 from the inventory in one run, each through the start menu, the
    # items tab, the first row's command menu and its use (inventory_use_lines), the second
    # once the first is over: each use takes the player's machine to its goods-use state
    # (1) and back, uses one of the three up at the animation's time-act and puts the goods'
    # special effect (10 s) on the player; at the end one is left. (A use from the menu ends
    # the menu's request as it takes its item, so the inventory offers the next one.)
    script = "\n".join(["1 when player.landed = true"] + inventory_use_lines(30, 2)) + "\n"
    args = ["--headless", "--map", "m10_00_00_00", "--frames", "3000", "--answer-dialogs-until", "590"]
    p, r = run_with_report(args, script=script, dialogs=True)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check("still not true" not in p.stdout, "the input script waited in vain", p)
    a = r.get("player_actions")
    check(a is not None and a["action_machines"], "the player runs no action machines: %s" % a, p)
    entered = [f for s, f in a["active_states"] if s == 1]
    check(len(entered) == 2, "the goods-use state was not entered twice: %s" % a["active_states"], p)
    used = [c for c in a["goods_changes"] if c[0] == GOODS_USE_ITEM]
    check([c[1] for c in used] == [2, 1] and
          all(e < c[2] <= e + PLAYER_USE_EVENT_FRAMES + 5 for e, c in zip(entered, used)),
          "the two uses did not each take one at the time-act: %s (entered %s)" % (used, entered), p)
    effects = [f for e, f in a["special_effects"] if e == GOODS_USE_EFFECT]
    check(len(effects) == 2 and all(abs(f - c[2]) <= 2 for f, c in zip(effects, used)),
          "the goods' special effect did not come on with each use: %s" % a["special_effects"], p)
    m = r.get("inventory_menu")
    check(m is not None and [v for _, v in m["states"]] == [1, 2, 4, 0, 1, 2, 4, 0],
          "the inventory went %s" % (m and m["states"]), p)
    check(goods_use_counts(r).get((GOODS_USE_ITEM, 0x40000000)) == 1,
          "the goods at the end: %s" % goods_use_counts(r), p)

COMPOSE_GOODS = 2071
SUB_MENU_GOODS = 2072
# The state of the player's action machine that takes a use the menu accepted.
MENU_USE_TAKEN_STATE = 5


def case_inventory_use_opens_the_goods_menu():
    # The inventory in the world as in the use case above: its first tab lists the debug
    # start's goods 270, then one each of goods 2071 and 2072, whose uses open a menu (menu
    # use kinds 5 and 6). Down to 2071, the command menu and its use: the player's pad asks
    # for a goods use, its action machine takes the menu-use state (3) for one frame and
    # asks for the item's use (menu use 1, goods 2071), and the use opens the message
    # composition (scene, state 18, at 1, then 2 once its script has opened it) and waits
    # on it (2). No use animation plays and nothing is used up. Cancelling the composition
    # (6, then 0) cancels the use (0, no goods).
    # Down twice to 2072: its use raises the sub menu (state 27 at 1, its choice 270 at
    # -1; 2 once opened); deciding its first row (writing) closes it with the choice 0
    # (and opens the composition), and the use counts as accepted (3), which the player's
    # action takes within the frame (4): its machine enters the accepted-use state (5) and
    # plays the use animation, whose time-act ends the use (0), the goods kept.
    opened, items, command, use, decide, frames = 600, 640, 690, 710, 800, 900
    args = ["--headless", "--map", "m10_00_00_00", "--frames", str(frames), "--answer-dialogs-until", str(opened - 10)]

    def run_use(downs, after):
        script = "%d tap pad.start\n%d tap pad.a\n" % (opened, items)
        script += "".join("%d tap pad.down\n" % (660 + 10 * k) for k in range(downs))
        script += "%d tap pad.a\n%d tap pad.a\n%d tap pad.%s\n" % (command, use, decide, after)
        p, r = run_with_report(args, script=script, dialogs=True)
        check(p.returncode == 0, "exit code %d" % p.returncode, p)
        m = r.get("inventory_menu")
        check(m is not None and m["listed"] == [[270, 3], [COMPOSE_GOODS, 1], [SUB_MENU_GOODS, 1], [SIGN_GOODS, 1]],
              "the first tab listed %s" % (m and m["listed"]), p)
        a = r.get("player_actions")
        check(a is not None and a["action_machines"], "the player runs no action machines: %s" % a, p)
        o = r.get("online_menus")
        check(o is not None, "no online-menus report", p)
        return p, r, a, o

    p, r, a, o = run_use(1, "b")
    uses = a["menu_uses"]
    check([u[:2] for u in uses] == [[1, COMPOSE_GOODS], [2, COMPOSE_GOODS], [0, -1]] and use < uses[0][2] <= use + 6,
          "the menu use went %s" % uses, p)
    states = a["active_states"]
    check([s for s, _ in states] == [0, 3, 0] and states[1][1] == uses[0][2],
          "the player's machine went %s" % states, p)
    scene = o["changes"]["18"]
    check([v for _, v in scene] == [1, 2, 6, 0] and scene[0][0] == uses[1][2] and decide < scene[2][0] <= decide + 3,
          "the composition's scene went %s" % scene, p)
    check(scene[3][0] <= uses[2][2] <= scene[3][0] + 2, "the use did not end with the composition: %s %s" % (uses, scene), p)
    check(o["compositions_opened"] == 1 and o["changes"]["27"] == [], "the menus opened: %s" % o, p)
    check(a["action_anims"] == [] and a["goods_changes"] == [] and
          goods_use_counts(r).get((COMPOSE_GOODS, 0x40000000)) == 1,
          "the goods were used: %s %s" % (a, goods_use_counts(r)), p)

    p, r, a, o = run_use(2, "a")
    uses = a["menu_uses"]
    check([u[:2] for u in uses] == [[1, SUB_MENU_GOODS], [2, SUB_MENU_GOODS], [4, SUB_MENU_GOODS], [0, SUB_MENU_GOODS]]
          and use < uses[0][2] <= use + 6, "the menu use went %s" % uses, p)
    sub = o["changes"]["27"]
    check([v for _, v in sub] == [1, 2, 0] and sub[0][0] == uses[1][2] and decide < sub[2][0] <= decide + 3,
          "the sub menu's state went %s" % sub, p)
    check([v for _, v in o["changes"]["270"]] == [-1, 0], "the sub menu's choice went %s" % o["changes"]["270"], p)
    check(sub[2][0] <= uses[2][2] <= sub[2][0] + 2, "the use was not accepted as the sub menu closed: %s %s" % (uses, sub), p)
    check(o["compositions_opened"] == 1 and [v for _, v in o["changes"]["18"]][:1] == [1],
          "writing did not open the composition: %s" % o["changes"]["18"], p)
    states = a["active_states"]
    check([s for s, _ in states] == [0, 3, 0, MENU_USE_TAKEN_STATE, 0] and states[3][1] == uses[2][2],
          "the player's machine went %s" % states, p)
    anims = [(i, f) for i, f in a["action_anims"] if i == PLAYER_USE_ANIM]
    check(anims and abs(anims[0][1] - uses[2][2]) <= 1, "the use animation did not play: %s" % a["action_anims"], p)
    at = anims[0][1] + PLAYER_USE_EVENT_FRAMES
    check(at - 2 <= uses[3][2] <= at + 3, "the use did not end at the time-act (about frame %d): %s" % (at, uses), p)
    check(a["goods_changes"] == [] and goods_use_counts(r).get((SUB_MENU_GOODS, 0x40000000)) == 1,
          "the goods were used: %s %s" % (a, goods_use_counts(r)), p)


PLAYER_ATTACK_ANIM = 3244
PLAYER_ATTACK_BEHAVIOR = 100000000 + 244
PLAYER_ATTACK_STATE = 2


def case_player_light_attack_on_the_right_shoulder():
    # The right shoulder is the pad's right-hand action request and its action button. The
    # stick brings the player around the wall to stand about 1.5 m in front of the sample
    # enemy (at (3, 0, -2)) by frame 790, where no prompt is shown (an offer without a
    # message stands there, which the player cannot see): the press at 800 is the right
    # hand's. The player's action machine leaves neutral (0) for its attack
    # state (2) and plays the light attack (1 s) as an upper play, then comes back to
    # neutral. The attack's time-act opens attack slot 0 from 0.3 s to 0.5 s: the damage
    # manager runs an attack instance of the player's behaviour row (100000244) for about
    # six frames, its 2 m sphere around the body's dummy polygon 990, 1.5 m above the
    # player.
    press = 800
    script = "600 axis pad.lx -0.4\n600 axis pad.ly 1\n790 axis pad.lx 0\n790 axis pad.ly 0\n"
    script += "%d down pad.rb\n%d up pad.rb\n" % (press, press + 6)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "850"], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    a = r.get("player_actions")
    check(a is not None and a["action_machines"], "the player runs no action machines: %s" % a, p)
    states = a["active_states"]
    check([s for s, f in states if f <= press] == [0], "the machine left neutral before the press: %s" % states, p)
    entered = [f for s, f in states if s == PLAYER_ATTACK_STATE]
    check(len(entered) == 1 and press < entered[0] <= press + 3,
          "the attack state was not entered once after the press at %d: %s" % (press, states), p)
    back = [f for s, f in states if s == 0 and f > entered[0]]
    check(back and entered[0] + 28 <= back[0] <= entered[0] + 33,
          "the machine did not come back to neutral after the 1 s attack: %s" % states, p)
    anims = [f for i, f in a["action_anims"] if i == PLAYER_ATTACK_ANIM]
    check(anims and abs(anims[0] - entered[0]) <= 1, "the attack animation did not play: %s" % a["action_anims"], p)
    attacks = a["attacks"]
    check(len(attacks) == 1 and attacks[0]["behavior"] == PLAYER_ATTACK_BEHAVIOR and attacks[0]["slot"] == 0,
          "the attack slots opened %s" % attacks, p)
    attack = attacks[0]
    check(anims[0] + 8 <= attack["first_frame"] <= anims[0] + 11 and 4 <= attack["last_frame"] - attack["first_frame"] <= 7,
          "the attack ran frames %d-%d of an animation from %d" % (attack["first_frame"], attack["last_frame"], anims[0]), p)
    player = r["player"]["position"]
    at = attack["at"]
    check(math.hypot(at[0] - player[0], at[2] - player[2]) < 0.05 and abs(at[1] - player[1] - 1.5) < 0.05,
          "the attack's sphere stood at %s, the player at %s" % (at, player), p)
    check(math.hypot(player[0] - 3.0, player[2] + 2.0) < 2.5, "the player stands at %s, not near the enemy" % player, p)
    # Near the talker the buttons keep apart: the action button (A) on its prompt (the
    # sample talk's at frame 250) starts the conversation and the player does not attack;
    # the right shoulder there attacks and starts no talk.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "330"], script="250 down pad.a\n256 up pad.a\n")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(r["talk"]["first_talk_frame"] >= 250, "the action button near the talker started no talk: %s" % r["talk"], p)
    a = r["player_actions"]
    check(PLAYER_ATTACK_STATE not in [s for s, f in a["active_states"]] and a["attacks"] == [],
          "the action button near the talker attacked: %s" % a, p)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "330"], script="250 down pad.rb\n256 up pad.rb\n")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(r["talk"]["first_talk_frame"] < 250, "the right shoulder near the talker started a talk: %s" % r["talk"], p)
    a = r["player_actions"]
    check(PLAYER_ATTACK_STATE in [s for s, f in a["active_states"]],
          "the right shoulder near the talker did not attack: %s" % a, p)


# The sample enemy's row: 500 hit points; the debug start's weapon's physical attack 100
# (the enemy has no defence: a blow takes 90 after the damage rules), and the enemy's shot
# carries an attack row of its own.
SAMPLE_ENEMY_HP = 500


def case_player_and_enemy_hurt_each_other_through_hit_bodies():
    # The characters' hit bodies are their ragdolls' capsules (layer 8), keyframed to the
    # animated pose every frame after the action step. The player walks up to the sample
    # enemy as in the light-attack check and strikes once at 800: the attack's sphere meets
    # the enemy's bodies, its hit record names the enemy, and the enemy's HP falls in the
    # frames the attack runs, leaving it standing. The enemy's shots meet the player's
    # bodies the same way: the player's HP falls below its maximum, in steps, while it
    # stands in the enemy's reach. Without the press the enemy keeps its hit points.
    press = 800
    walk = "600 axis pad.lx -0.4\n600 axis pad.ly 1\n790 axis pad.lx 0\n790 axis pad.ly 0\n"
    script = walk + "%d down pad.rb\n%d up pad.rb\n" % (press, press + 6)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "900"], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    attacks = r["player_actions"]["attacks"]
    check(len(attacks) == 1 and "c2230_0000" in attacks[0]["hits"], "the attack's hits: %s" % attacks, p)
    attack = attacks[0]
    enemy = [c for c in r["character_actions"] if c["character"] == "c2230_0000"]
    check(enemy, "no enemy in the report: %s" % r["character_actions"], p)
    changes = enemy[0]["hp_changes"]
    check(len(changes) == 1 and 0 < changes[0][0] < SAMPLE_ENEMY_HP and
          attack["first_frame"] <= changes[0][1] <= attack["last_frame"],
          "the enemy's HP after the attack of frames %d-%d: %s" % (attack["first_frame"], attack["last_frame"], changes), p)
    others = [c for c in r["character_actions"] if c["character"] != "c2230_0000" and c["hp_changes"]]
    check(not others, "characters the attack did not reach lost HP: %s" % others, p)
    player = r["player"]
    check(0 < player["hp"] < player["max_hp"], "the enemy's shots did not hurt the player: %s" % player, p)
    # The same walk without the press: the enemy keeps its hit points.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "900"], script=walk)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    enemy = [c for c in r["character_actions"] if c["character"] == "c2230_0000"]
    check(enemy and enemy[0]["hp_changes"] == [] and r["player_actions"]["attacks"] == [],
          "without a press: %s" % enemy, p)


# The sample enemy's death: its action script's death state (2) plays its death animation,
# whose time-act begins the character's death; the kill gives the player the NPC row's souls.
SAMPLE_ENEMY_DEATH_STATE = 2
SAMPLE_ENEMY_DEATH_ANIM = 6000
SAMPLE_ENEMY_SOUL = 176
# The keyboard's right-hand key: the right-hand action request, which no action prompt takes.
ATTACK_KEY = "H"


def blows(first, count, gap=40):
    """Input lines pressing the attack key `count` times, `gap` frames apart from `first`."""
    return "".join("%d down %s\n%d up %s\n" % (f, ATTACK_KEY, f + 6, ATTACK_KEY)
                   for f in range(first, first + gap * count, gap))


def report_until(r, frame):
    """The report's player actions and characters' actions as far as they went before
    frame `frame` (a later visit of the map makes its characters anew)."""
    def cut(pairs):
        return [x for x in pairs if x[-1] < frame]
    cut_r = dict(r)
    actions = dict(r["player_actions"])
    actions["soul_changes"] = cut(actions["soul_changes"])
    actions["attacks"] = [a for a in actions["attacks"] if a["first_frame"] < frame]
    cut_r["player_actions"] = actions
    characters = []
    for c in r["character_actions"]:
        c = dict(c)
        for key in ("hp_changes", "active_states", "action_anims"):
            c[key] = cut(c[key])
        characters.append(c)
    cut_r["character_actions"] = characters
    return cut_r


def check_enemy_killed(r, p, after, name="c2230_0000"):
    """The enemy's HP went to 0 after frame `after` through a blow of the player's; its
    action machine entered its death state and stayed, and that state's animation began
    the character's death: its item lot and its kill rewards marked given in one frame,
    and the player's souls risen by the kill's souls in that frame and in no other after
    `after`. Returns the frame of the death."""
    enemy = [c for c in r["character_actions"] if c["character"] == name]
    check(enemy, "no %s in the report: %s" % (name, r["character_actions"]), p)
    enemy = enemy[0]
    zero = [f for hp, f in enemy["hp_changes"] if hp <= 0 and f > after]
    check(zero, "the enemy's HP did not reach 0: %s" % enemy["hp_changes"], p)
    hits = [a for a in r["player_actions"]["attacks"] if name in a["hits"] and a["first_frame"] > after]
    check(hits and any(a["first_frame"] <= zero[0] <= a["last_frame"] for a in hits),
          "no blow of the player's took the enemy's last HP at %d: %s" % (zero[0], hits), p)
    dying = [f for s, f in enemy["active_states"] if s == SAMPLE_ENEMY_DEATH_STATE and f >= zero[0]]
    check(dying and dying[0] <= zero[0] + 2, "the enemy's machine did not enter its death state after %d: %s"
          % (zero[0], enemy["active_states"]), p)
    later = [s for s, f in enemy["active_states"] if f > dying[0]]
    check(not later, "the enemy's machine left its death state: %s" % enemy["active_states"], p)
    anims = [f for a, f in enemy["action_anims"] if a == SAMPLE_ENEMY_DEATH_ANIM]
    check(anims and abs(anims[0] - dying[0]) <= 1, "the death animation did not play: %s" % enemy["action_anims"], p)
    # The death event lies 0.1 s (3 frames) into the animation.
    dead = enemy["rewarded_frame"]
    check(dying[0] + 2 <= dead <= dying[0] + 6 and enemy["lot_frame"] == dead,
          "the death's rewards at %d, its item lot at %d, after the death state at %d" %
          (dead, enemy["lot_frame"], dying[0]), p)
    souls = r["player_actions"]["soul_changes"]
    before = [v for v, f in souls if f < dead]
    won = [v for v, f in souls if f == dead]
    check(before and won and won[0] - before[-1] == SAMPLE_ENEMY_SOUL and
          [v for v, f in souls if f > after and f != dead] == [],
          "the kill's souls: %s (the death at %d)" % (souls, dead), p)
    return dead


def case_sample_enemy_dies_and_gives_souls():
    # The player walks around the wall to the sample enemy (as in the light-attack check)
    # and strikes it with the keyboard's right-hand key, no harness blows: each light
    # attack takes 90 of its 500 HP, so the sixth takes its last. The enemy's shots hurt
    # the player on the way. Its HP at 0, its action machine enters its death state and
    # stays; the death animation's time-act runs its death in that animation's fourth
    # frame: its item lot and the kill's rewards, the NPC row's 176 souls added to the
    # player's counter once. It shoots no more. The HUD's enemy gauge still shows the
    # blows' damage when the run ends, 1.5 s after the last. A seventh press is spare.
    walk = "600 axis pad.lx -0.4\n600 axis pad.ly 1\n790 axis pad.lx 0\n790 axis pad.ly 0\n"
    script = walk + blows(800, 7)
    p, r = run_with_report(["--headless", "--map", SAVED_MAP, "--frames", "1050"], script=script, timeout=1200)
    check(p.returncode == 0 and "was not taken" not in p.stderr, "exit code %d" % p.returncode, p)
    dead = check_enemy_killed(r, p, 790)
    enemy = [c for c in r["character_actions"] if c["character"] == "c2230_0000"][0]
    check(len(enemy["hp_changes"]) >= 6 and enemy["hp_changes"][-1][0] <= 0 and
          all(f <= dead for _, f in enemy["hp_changes"]), "the enemy's HP: %s" % enemy["hp_changes"], p)
    shots = [e["first_frame"] for e in r["bullet_emitters"] if e["shooter"] == "c2230_0000"]
    check(shots and max(shots) < dead, "the enemy's shots: %s (the death at %d)" % (shots, dead), p)
    standing = [c for c in r["world"]["characters"] if c["name"] == "c2230_0000"]
    check(standing and standing[0]["hp"] <= 0, "the enemy at the end: %s" % standing, p)
    player = r["player"]
    check(0 < player["hp"] < player["max_hp"], "the enemy's shots did not hurt the player: %s" % player, p)
    check(r["game_data"]["player"]["soul"] == r["player_actions"]["soul_changes"][-1][0],
          "the game data's souls: %s" % r["game_data"]["player"], p)
    # The other characters of the model (the talkers, the bystander, the keeper) live on.
    others = [c for c in r["character_actions"] if c["character"] != "c2230_0000" and
              (c["rewarded_frame"] != -1 or SAMPLE_ENEMY_DEATH_STATE in [s for s, _ in c["active_states"]])]
    check(not others, "other characters died: %s" % others, p)
    gauges = [g for g in r["hud"]["enemy_gauges"] if g["handle"] != -1]
    check(gauges and gauges[0]["damage"] > 0, "the enemy gauge: %s" % r["hud"]["enemy_gauges"], p)


def case_dead_enemy_stays_on_the_floor():
    # The kill of the souls check, with the run going on 300 frames and more after the
    # death: the dead body's collision meets no map collision, and without a ragdoll it
    # keeps the height it died at (a falling body would only go further down), so at the
    # end it stands on the floor (height 0) where it fell.
    walk = "600 axis pad.lx -0.4\n600 axis pad.ly 1\n790 axis pad.lx 0\n790 axis pad.ly 0\n"
    p, r = run_with_report(["--headless", "--map", SAVED_MAP, "--frames", "1400"], script=walk + blows(800, 7),
                           timeout=1200)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    dead = check_enemy_killed(r, p, 790)
    check(r["frames"] - dead >= 300, "the run ended %d frames after the death" % (r["frames"] - dead), p)
    body = [c for c in r["world"]["characters"] if c["name"] == "c2230_0000"]
    check(body and body[0]["hp"] <= 0 and abs(body[0]["position"][1]) < 0.5,
          "the dead enemy is not on the floor: %s" % body, p)
    at = body[0]["position"]
    check(max(abs(at[0]), abs(at[2])) < 10.0, "the dead enemy left the floor's square: %s" % at, p)


# ---- the world's online databases in play (statue objects, vagrants, effects)

def case_statue_objects_registered_by_the_event_file():
    # The sample block's event 11007400 registers two statue objects through the event
    # files' map-record row: 1007400 for any map (area 99, key 0x63636363) and statue type
    # 0, 1007401 for block 10_0 (0x0A000000) and type 1. The statue database holds them
    # while the map is played; nothing has sent a statue, so neither shows one.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "400"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    rows = event_action_rows(r["event_files"], 11007400)
    check((2005, 10) in rows and rows[(2005, 10)]["count"] == 2, "the map-record rows: %s" % r["event_files"]["action_rows"], p)
    statues = r["online"]["statues"]
    check(statues["objects"] == [{"entity": 1007400, "map": 0x63636363, "type": 0, "shows": False},
                                 {"entity": 1007401, "map": 0x0A000000, "type": 1, "shows": False}],
          "the statue objects: %s" % statues, p)
    check(statues["items"] == 0, "statues nobody sent: %s" % statues, p)
    # The any-map object is the block's map object o1001_statue: switched off while it
    # shows no statue, where the layout put it.
    check(statues["placed"] == [{"entity": 1007400, "drawn": False, "position": [-8.0, 0.0, 14.0]}],
          "the statue objects' map objects: %s" % statues["placed"], p)


def case_sample_arena_entrant_posts_its_place():
    # The sample's arena block m12_01_00_00 (map id 0x0C010000): a player standing at its
    # start is nobody's entrant. Walking forward through the entrants' ring (entity 1210500,
    # 3 m ahead) runs the block's event 11210100, which gives the player the arena entrant's
    # special effect (223400, state 209); 5 s later the player's entrant attachment posts its
    # place to the arena-entrant database, which holds it as the player's own entry for the
    # arena map. No entrant instance is placed for one's own entry.
    arena = 0x0C010000
    p, r = run_with_report(["--headless", "--map", "m12_01_00_00", "--frames", "1200"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(r["map"]["name"] == "m12_01_00_00" and r["map"]["in_world"] and r["map"]["id"] == arena,
          "the arena block: %s" % r["map"], p)
    player = r["player"]
    check(player["landed"] and player["on_floor_part"] and player["track"]["part_at_landing"] == "h0000B1",
          "the player on the arena's floor: %s" % player, p)
    check((2004, 8) not in event_action_rows(r["event_files"], 11210100),
          "the ring's event acted without the player in the ring: %s" % r["event_files"]["action_rows"], p)
    posted = [l for l in p.stdout.splitlines() if l.startswith("gloamward: arena entrant posted")]
    entrants = r["online"]["arena_entrants"]
    check(not posted and entrants["held"] == [] and entrants["placed"] == [],
          "an entrant without the ring: %s %s" % (posted, entrants), p)
    walk = "300 axis pad.ly 0.97\n400 axis pad.ly 0\n"
    p, r = run_with_report(["--headless", "--map", "m12_01_00_00", "--frames", "1200"], script=walk)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    rows = event_action_rows(r["event_files"], 11210100)
    check((2004, 8) in rows and rows[(2004, 8)]["count"] == 1 and rows[(2004, 8)]["chr"] == 10000,
          "the ring's event on the player: %s" % r["event_files"]["action_rows"], p)
    posted = [l for l in p.stdout.splitlines() if l.startswith("gloamward: arena entrant posted")]
    check(len(posted) == 1 and posted[0].endswith("for map 0x0C010000, held"), "the entrant's posts: %s" % posted, p)
    entrants = r["online"]["arena_entrants"]
    held = entrants["held"]
    at = r["player"]["position"]
    check(len(held) == 1 and held[0]["own"] and held[0]["map"] == arena and 0.0 < held[0]["lifetime"] < 30.0 and
          all(abs(a - b) < 0.05 for a, b in zip(held[0]["position"], at)) and at[2] < -3.5,
          "the player's entry (the player stands at %s): %s" % (at, entrants), p)
    check(entrants["instance_manager"] and entrants["placed"] == [] and entrants["instances"] == [],
          "an instance for the player's own entry: %s" % entrants, p)


# The menu opens once the world is in (the player's page and the place to register at).
STATUE_OPEN_AT = 400


def statue_own_page():
    """The way to the statue database's own-statue list "自分の石像一覧" (under "ZarnNet" /
    "石像 DB"): the downs to CHR DBG, the page path and the list's lines."""
    tree = debug_menu_closed(STATUE_OPEN_AT)
    entries = tree["entries"]
    check("ZarnNet" in entries, "no ZarnNet page at the root: %s" % entries)
    chr_dbg = entries.index("CHR DBG")
    # One launch shows the online manager's page, the statue page and the own list (their
    # places from the closed menu's tree).
    online_page = [entries.index("ZarnNet")]
    statue_page = node_path(tree, "石像 DB", online_page)
    page = node_path(tree, "自分の石像一覧", statue_page)
    walk = DebugMenuWalk(chr_dbg, open_at=STATUE_OPEN_AT)
    at_online, at_statue, at_own = walk.visit(online_page), walk.visit(statue_page), walk.visit(page, leave=False)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(walk.frame + 10)], script=walk.script()[0])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(r["debug_menu"]["page_visits_dropped"] == 0, "the walk's pages were dropped: %s" % r["debug_menu"]["pages_seen"], p)
    online = page_visit(r, at_online, p)["entries"]
    check("石像 DB" in online and len(statue_page) == 2 and online.index("石像 DB") == statue_page[-1],
          "the online manager's page has no statue page at %s: %s" % (statue_page, online), p)
    lines = page_visit(r, at_statue, p)["entries"]
    check("自分の石像一覧" in lines and "石像オブジェ一覧" in lines, "the statue page: %s" % lines, p)
    check(len(page) == 3 and lines.index("自分の石像一覧") == page[-1], "the own list is not the page's line %s: %s" % (page, lines), p)
    menu = page_visit(r, at_own, p)
    check(menu["page"] == "ROOT / ZarnNet / 石像 DB / 自分の石像一覧", "not on the own list: %r" % menu["page"], p)
    own = menu["entries"]
    check(own[:3] == ["テスト０ ※Push【□+○】", "テスト１ ※Push【□+○】", "テスト２ ※Push【□+○】"],
          "the own-statue page's test entries: %s" % own, p)
    check(r["online"]["statues"]["own"] == 0, "an own statue before the test entry: %s" % r["online"]["statues"], p)
    return chr_dbg, page


def case_statue_test_registration_shows_on_the_statue_object():
    # The statue database's page "石像 DB" under "ZarnNet": its own-statue list
    # "自分の石像一覧" begins with the three test entries. Deciding the first ("テスト０")
    # with the modifier key held (□+○) registers an own statue of slot 1 where the player
    # stands (type 0); the event file's any-map object of type 0 (1007400) shows it, and
    # the world switches the object on and moves it to the statue's place.
    chr_dbg, page = statue_own_page()
    # Deciding the first entry (the path's last step) with the modifier key held registers
    # the statue; the run goes on a little so that the world's next updates place the object.
    script, last = debug_menu_script(chr_dbg, page + [0], open_at=STATUE_OPEN_AT, hold_last=MENU_MODIFIER)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(last + 60)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    statues = r["online"]["statues"]
    held = statues["held"]
    check(statues["own"] == 1 and len(held) == 1 and held[0]["own"] and held[0]["in_use"] and held[0]["type"] == 0,
          "the own statue: %s" % statues, p)
    player = r["player"]["position"][:3]
    at = held[0]["position"]
    check(all(abs(a - b) < 0.01 for a, b in zip(at, player)), "the statue %s is not where the player stands %s" % (at, player), p)
    shows = {o["entity"]: o["shows"] for o in statues["objects"]}
    check(shows == {1007400: True, 1007401: False}, "which objects show the statue: %s" % statues["objects"], p)
    placed = statues["placed"]
    check(len(placed) == 1 and placed[0]["entity"] == 1007400 and placed[0]["drawn"] and
          all(abs(a - b) < 0.001 for a, b in zip(placed[0]["position"], at)),
          "the statue object is not switched on at the statue's place %s: %s" % (at, placed), p)


def case_statue_test_entries_ignore_a_bare_decide():
    # The own-statue list's test entries act only on the two-button decide: the decide key
    # pressed alone on "テスト０" (register) and then on "テスト２" (five test statues)
    # leaves the database as it was, with the view still on the list's third entry.
    chr_dbg, page = statue_own_page()
    script, last = debug_menu_script(chr_dbg, page + [0], open_at=STATUE_OPEN_AT)
    script += "%d tap pad.down\n%d tap pad.down\n%d tap pad.a\n" % (last, last + 3, last + 6)
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(last + 60)], script=script)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    menu = r["debug_menu"]
    check(menu["page"].endswith(" / 石像 DB / 自分の石像一覧") and menu["cursor"] == 2,
          "the decides did not land on the test entries: %r, cursor %d" % (menu["page"], menu["cursor"]), p)
    statues = r["online"]["statues"]
    check(statues["own"] == 0 and statues["held"] == [] and statues["items"] == 0,
          "a bare decide ran a test entry: %s" % statues, p)
    check([o["shows"] for o in statues["objects"]] == [False, False], "a statue object shows: %s" % statues["objects"], p)


def case_left_item_wanders_into_the_vagrant_store():
    # One of the debug start's goods 270 discarded from the inventory (as in
    # inventory_discard_drops_a_pick_up) lies on the ground; the stick then takes the
    # player into the region that warps to the second block. Leaving the map, the
    # untaken drop goes to the vagrant-item store, which keeps it because its goods row
    # lets it wander as itself (wandering lot 0): one goods 270, count 1, wander count 1,
    # the player's own (not received).
    opened, items, command, right, discard = 600, 640, 680, 700, 710
    downs, left, confirm, cancel, close = (740, 746), 752, 760, 800, 840
    script = "%d tap pad.start\n%d tap pad.a\n%d tap pad.a\n%d tap pad.right\n%d tap pad.a\n" % (
        opened, items, command, right, discard)
    script += "%d tap pad.down\n%d tap pad.down\n%d tap pad.left\n%d tap pad.a\n" % (downs[0], downs[1], left, confirm)
    script += "%d tap pad.b\n%d tap pad.b\n" % (cancel, close)
    script += "850 axis pad.lx 1\n910 axis pad.lx 0\n"
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1200",
                            "--answer-dialogs-until", str(opened - 10)], script=script, dialogs=True)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    drops = r["inventory_menu"]["drops"]
    check(len(drops) == 1 and drops[0]["item_id"] == 270 and drops[0]["quantity"] == 1, "the discard: %s" % drops, p)
    changes = r["map_changes"]
    check(len(changes) == 1 and changes[0]["arrival_frame"] > changes[0]["frame"] > drops[0]["frame"],
          "the warp after the discard: %s" % changes, p)
    vagrants = r["online"]["vagrants"]
    check([(v["item"], v["count"], v["wander"], v["received"]) for v in vagrants["items"]] == [(0x40000000 | 270, 1, 1, False)],
          "the vagrant store after leaving the map: %s" % vagrants, p)
    # It lay on the floor the player stood on: its ground handle names block slot 0.
    check(vagrants["items"][0]["block"] == 0, "the left item's block: %s" % vagrants, p)
    check(vagrants["level"] == 0, "the restriction level: %s" % vagrants, p)


# The sample block's vagrant enemy: the item enemy its floor names, with its two NPC rows
# (variant A 349000 of 60 hit points, variant B 349050 of 70), placed on the floor at
# VAGRANT_ENEMY_AT.
VAGRANT_ENEMY, VAGRANT_ENEMY_ID = "c2230_0050", 1000970
VAGRANT_ENEMY_AT = (6.5, 0.0, 8.0)


def run_with_vagrants(wanders, args, script=None):
    # The stand-in peers' vagrants (GLOAMWARD_VAGRANTS): goods 270 on the start's floor.
    saved = os.environ.get("GLOAMWARD_VAGRANTS")
    os.environ["GLOAMWARD_VAGRANTS"] = ",".join(str(w) for w in wanders)
    try:
        return run_with_report(args, script=script)
    finally:
        if saved is None:
            del os.environ["GLOAMWARD_VAGRANTS"]
        else:
            os.environ["GLOAMWARD_VAGRANTS"] = saved


def case_vagrant_enemy_carries_what_wandered_often():
    # Without vagrants the block's load lists its vagrant enemy as an unassigned slot and
    # hides its character: the player's blow on it is not taken. Hidden, nothing moves it:
    # long after the load it still stands where it was placed, alive (its collision is off,
    # so a character still stepped would have fallen through the floor).
    args = ["--headless", "--map", "m10_00_00_00", "--frames", "700"]
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1800", "--hit-at", "650", VAGRANT_ENEMY])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    v = r["online"]["vagrants"]
    check([(e["entity"], e["block"], e["assigned"], e["exists"], e["shown"]) for e in v["enemies"]] ==
          [(VAGRANT_ENEMY_ID, 0, False, True, False)], "the slots without vagrants: %s" % v, p)
    check(v["enemies"][0]["hp"] == 60 and "was not taken" in p.stderr, "the hidden enemy was hit: %s" % v, p)
    hidden = v["enemies"][0]
    check(not hidden["dead"] and all(abs(a - b) < 0.05 for a, b in zip(hidden["position"], VAGRANT_ENEMY_AT)),
          "the hidden enemy moved from %s: %s" % (VAGRANT_ENEMY_AT, hidden), p)
    # Two vagrants received, wandered 10 and 9 times: the block's load gives the first to
    # its item enemy as variant A (shown with the row 349000 and its hit points), lays the
    # second on the ground as a map item; the store keeps neither.
    p, r = run_with_vagrants([10, 9], args)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    v = r["online"]["vagrants"]
    enemies = v["enemies"]
    check(len(enemies) == 1 and enemies[0]["assigned"] and enemies[0]["appeared"] and enemies[0]["variant_a"] and
          enemies[0]["wander"] == 10 and enemies[0]["shown"] and enemies[0]["npc_row"] == 349000 and
          enemies[0]["hp"] == 60, "the enemy carrying the tenth wanderer: %s" % v, p)
    check(v["ground"] == 1 and v["items"] == [] and v["level"] == 0, "the ninth wanderer: %s" % v, p)
    # Wandered 20 times: variant B, the row 50 higher.
    p, r = run_with_vagrants([20], args)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    enemies = r["online"]["vagrants"]["enemies"]
    check(len(enemies) == 1 and enemies[0]["assigned"] and not enemies[0]["variant_a"] and enemies[0]["shown"] and
          enemies[0]["npc_row"] == 349050 and enemies[0]["hp"] == 70, "the enemy carrying the twentieth: %s" % enemies, p)
    # The player's blow fells the shown variant-A enemy: its death sets its action
    # controller's dead flag, the store marks the kill and raises the restriction from level
    # 0 to 1 (forbid 1800 s, grace 3000 s; the forbid time counts down from the kill, the
    # grace time waits behind it). The raise from 0 clears every slot of the loaded blocks;
    # the killed enemy's vagrant is not given back.
    p, r = run_with_vagrants([10], ["--headless", "--map", "m10_00_00_00", "--frames", "760",
                                    "--hit-at", "650", VAGRANT_ENEMY])
    check(p.returncode == 0 and "was not taken" not in p.stderr, "the blow on the shown enemy: %s" % p.stderr[-2000:], p)
    v = r["online"]["vagrants"]
    check(v["level"] == 1 and 1790.0 < v["forbid"] < 1800.0 and v["grace"] == 3000.0,
          "the restriction after the kill: %s" % v, p)
    check(v["enemies"] == [] and v["items"] == [], "the slots and items after the kill: %s" % v, p)
    felled = [c for c in r["world"]["characters"] if c["name"] == VAGRANT_ENEMY]
    check(felled and felled[0]["hp"] == 0, "the felled enemy: %s" % felled, p)
    # Without the blow it stands, carrying its vagrant, and nothing is raised.
    p, r = run_with_vagrants([10], ["--headless", "--map", "m10_00_00_00", "--frames", "760"])
    v = r["online"]["vagrants"]
    check(v["level"] == 0 and v["forbid"] == 0 and v["grace"] == 0 and len(v["enemies"]) == 1 and
          not v["enemies"][0]["dead"], "the restriction without the kill: %s" % v, p)

def case_picked_up_vagrant_raises_the_restriction():
    # A peer's vagrant wandered 9 times lies on the ground 2 m ahead of the start (goods
    # 270). The stick walks the player up to it; standing there, nothing is taken and the
    # restriction stays at level 0. The pick-up press (the action button) takes it into the inventory, and
    # the store raises the restriction from level 0 to 1 (forbid 1800 s counting down from
    # the pick-up, grace 3000 s behind it), as a felled vagrant enemy does.
    walk = "600 axis pad.lx 0.6\n600 axis pad.ly 0.8\n640 axis pad.lx 0\n640 axis pad.ly 0\n"
    args = ["--headless", "--map", "m10_00_00_00", "--frames", "760"]

    def goods(r):
        return sum(e["count"] for e in r["game_data"]["player"]["inventory"]
                   if (e["item_id"], e["category"]) == (270, 0x40000000))
    p, r = run_with_vagrants([9], args, script=walk)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    v = r["online"]["vagrants"]
    check(v["ground"] == 1 and v["level"] == 0 and v["forbid"] == 0, "the vagrant without the press: %s" % v, p)
    before = goods(r)
    press = 690
    p, r = run_with_vagrants([9], args, script=walk + "%d tap pad.a\n" % press)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    v = r["online"]["vagrants"]
    check(v["ground"] == 0 and goods(r) == before + 1, "the vagrant was not picked up: %s (goods 270 %d, before %d)" %
          (v, goods(r), before), p)
    check(v["level"] == 1 and 1790.0 < v["forbid"] < 1800.0 and v["grace"] == 3000.0,
          "the restriction after the pick-up: %s" % v, p)



def effect_tallies(p):
    """The end-of-run effect tallies by effect id: the looping table's choices, the
    instances and draw objects made and released, and the effects clock's times (-1: not
    yet) of the first instance, the first choice, the end entry, the release and the last
    end."""
    out = {}
    pattern = re.compile(r"gloamward: effect tally (-?\d+): loop action (\d+), table choices (\d+) \(entry 1 (\d+), "
                         r"entry 2 (\d+), entry 4 (\d+)\), instances made (\d+), ended (\d+), draw objects made (\d+), "
                         r"released (\d+), first made at (-?[\d.]+), first choice at (-?[\d.]+), end entry at "
                         r"(-?[\d.]+), released at (-?[\d.]+), last end at (-?[\d.]+)")
    for line in p.stdout.splitlines():
        m = pattern.match(line)
        if not m:
            continue
        g = m.groups()
        out[int(g[0])] = {"action": int(g[1]), "choices": int(g[2]), "to": {1: int(g[3]), 2: int(g[4]), 4: int(g[5])},
                          "made": int(g[6]), "ended": int(g[7]), "draw_made": int(g[8]), "draw_released": int(g[9]),
                          "first_made": float(g[10]), "first": float(g[11]), "end_entry": float(g[12]),
                          "released": float(g[13]), "last_end": float(g[14])}
    return out


def case_looping_glow_loops_and_ends_on_release():
    # A peer's vagrant (goods 270, wandered 9 times) lies 2 m ahead of the start with the
    # map items' plain glow 99044 (block m10_00's effect binder). The glow's one child is
    # the looping action 2020: from its loop entry its table starts a new 0.5 s round each
    # time the last one is done, for as long as the item lies there. The pick-up press
    # (the action button at frame 690, as in picked_up_vagrant_raises_the_restriction) lets the glow go:
    # the next step's table takes the end entry (4), whose end part runs its 0.5 s before
    # the loop deletes itself, and the glow follows once its child has gone. Every draw
    # object the effects made is released by the end. Without the press the loop still
    # runs at the end.
    walk = "600 axis pad.lx 0.6\n600 axis pad.ly 0.8\n640 axis pad.lx 0\n640 axis pad.ly 0\n"
    args = ["--headless", "--map", "m10_00_00_00", "--frames", "800"]
    step, round_length, end_part = 1.0 / 30.0, 0.5, 0.5
    p, _ = run_with_vagrants([9], args, script=walk + "690 tap pad.a\n")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    tallies = effect_tallies(p)
    check(99044 in tallies and 2020 in tallies, "no tallies of the glow and its loop: %s" % tallies, p)
    glow, loop = tallies[99044], tallies[2020]
    check(loop["action"] == 2020 and loop["made"] == 1 and glow["made"] == 1, "the glow and its loop: %s %s" % (glow, loop), p)
    # It looped from its first round's end until the release, a round every 0.5 s (and at
    # least 10 s of it: the item lay there from the block's load to the press).
    looped = loop["end_entry"] - loop["first"]
    check(glow["released"] > 0 and looped >= 10.0, "the loop ran %.3f s before its end: %s %s" % (looped, glow, loop), p)
    rounds = looped / round_length
    check(abs(loop["to"][2] - (rounds + 1)) <= 1.01 and loop["to"][1] == 0,
          "%d rounds chosen in %.3f s of loop: %s" % (loop["to"][2], looped, loop), p)
    # Released: the end entry at the next step, chosen once; its end part, then the end.
    check(loop["to"][4] == 1 and 0.0 <= loop["end_entry"] - glow["released"] <= 2 * step + 1e-3,
          "the end entry after the release: %s %s" % (glow, loop), p)
    check(end_part - 1e-3 <= loop["last_end"] - loop["end_entry"] <= end_part + 2 * step + 1e-3 and loop["ended"] == 1,
          "the end part: %s" % loop, p)
    check(glow["ended"] == 1 and 0.0 <= glow["last_end"] - loop["last_end"] <= 2 * step + 1e-3,
          "the glow did not follow its loop: %s %s" % (glow, loop), p)
    check(loop["choices"] == loop["to"][2] + loop["to"][4], "choices outside the loop's entries: %s" % loop, p)
    # Each round made the loop's draw object (its still movement) afresh, the last one went
    # with the end part's stop: one a round, all released.
    check(loop["draw_made"] == loop["to"][2] + 1 and loop["draw_released"] == loop["draw_made"],
          "the loop's draw objects over %d rounds: %s" % (loop["to"][2], loop), p)
    for effect, t in tallies.items():
        check(t["draw_made"] == t["draw_released"], "effect %d's draw objects: %s" % (effect, t), p)
    check("gloamward: effect draw objects live at the end 0" in p.stdout, "draw objects left at the end", p)
    # Without the press it loops on to the end of the run, its last round's draw object
    # still standing.
    p, _ = run_with_vagrants([9], args, script=walk)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    loop = effect_tallies(p).get(2020)
    check(loop is not None and loop["to"][4] == 0 and loop["ended"] == 0 and loop["end_entry"] < 0
          and loop["to"][2] >= 20, "the loop without the release: %s" % loop, p)
    check(loop["draw_made"] == loop["to"][2] + 1 and loop["draw_released"] == loop["draw_made"] - 1,
          "the looping draw objects without the release: %s" % loop, p)
    check("gloamward: effect draw objects live at the end 1" in p.stdout, "the standing loop's draw object", p)



def is_glowing_floor(pixel):
    """Whether a pixel shows the floor under the looping glow, whose colour (0.3, 0.25,
    0.05) adds over the floor's: the red it adds lifts red well above the share of green
    the floor's own green gives it (at most 0.3 near the camera), while green stays well
    above red and blue stays low; the characters' skin, cloth and
    trousers, the walls and the blurred edges where they meet the floor fall outside it."""
    r, g, b = pixel[:3]
    return g >= 100 and r - 0.35 * g > 40 and g - r > 60 and b < 0.6 * g


def case_looping_glow_drawn_until_its_end():
    # The looping glow on Mesa (the vagrant and the walk of looping_glow_loops_and_ends_on_release,
    # begun 260 frames sooner: the drawn visit shows its world at frame 260 under the
    # fixed-step clock, and every drawn frame costs about as much as 40 in memory): in frame
    # 420 the player stands by the item, and the loop's 0.3 m billboard of colour
    # (0.3, 0.25, 0.05), added over the floor's green, shows beside it as a patch of the
    # floor's colour plus the glow's. Picked up at frame 430, the glow has played its end
    # part (0.5 s) and gone by frame 500: no patch of that colour is left (the blurred edges
    # where a character meets the floor may give a sliver of a few pixels). (Both frames of
    # one run.) Fixed step: the walk to the item is 40 frames of the stick at a step's game
    # time each, taken at frames of the fixed step's visit, and the end part is pictured 70
    # steps after the press.
    walk = "340 axis pad.lx 0.6\n340 axis pad.ly 0.8\n380 axis pad.lx 0\n380 axis pad.ly 0\n"
    shots = [os.path.join(SCRATCH, "looping-glow-%s.png" % when) for when in ("looping", "ended")]
    args = [FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", "505",
            "--screenshot-at", "420", shots[0], "--screenshot-at", "500", shots[1]]

    def glow_pixels(p, r, shot):
        check(p.returncode == 0 and os.path.exists(shot), "no screenshot: exit code %d" % p.returncode, p)
        shown = world_shown_frame(r)
        check(shown is not None and shown < 330, "the world showed too late for the walk: %s" % shown, p)
        width, height, rows = read_png(shot)
        return largest_patch([(x, y) for y in range(height) for x in range(width) if is_glowing_floor(rows[y][x])])

    p, r = run_with_vagrants([9], args, script=walk + "430 tap pad.a\n")
    looping = glow_pixels(p, r, shots[0])
    check(len(looping) > 300, "the looping glow covers %d pixels" % len(looping), p)
    tallies = effect_tallies(p)
    glow, loop = tallies.get(99044), tallies.get(2020)
    check(glow is not None and loop is not None and glow["released"] > 0 and loop["end_entry"] >= glow["released"],
          "the loop ended without a release: %s %s" % (glow, loop), p)
    ended = glow_pixels(p, r, shots[1])
    check(len(ended) < 20, "a patch of %d pixels of the glow's colour after its end" % len(ended), p)
    check(loop["ended"] == 1, "the loop did not end on the pick-up", p)


# The player's death in the sample: the debug start carries 5 hero points and 250 souls;
# the sample's statue special effect (state kind 117, petrified) comes with a blow of the
# sample enemy; the humanity goods its previous stain leaves behind.
START_HUMANITY, START_SOULS = 5, 250
STATUE_EFFECT = 223310
HUMANITY_GOODS = 0x40000000 | 350
DEATH_AT = 560


def check_own_stain(r, p, hero, soul, near=None):
    """The own bloodstain record after the player's death: present, where the player fell
    (or at `near`), in the played map, holding `hero` hero points and `soul` souls, the
    player's own counters 0. Returns the stain's position."""
    stain = r["game_data"]["own_bloodstain"]
    player = r["game_data"]["player"]
    check(stain["present"] == 1 and stain["flag"] == 1 and stain["id"] == -1 and stain["map"] == r["map"]["id"],
          "the own stain: %s (map %s)" % (stain, r["map"]), p)
    check(stain["hero_point"] == hero and stain["soul"] == soul and player["humanity"] == 0 and player["soul"] == 0,
          "the stain holds %s/%s, not %d hero points and %d souls; the player keeps %s/%s" %
          (stain["hero_point"], stain["soul"], hero, soul, player["humanity"], player["soul"]), p)
    at = near or (START[0], START[1])
    check(math.hypot(stain["position"][0] - at[0], stain["position"][2] - at[1]) < 0.1 and abs(stain["position"][1]) < 0.5,
          "the stain is not where the player fell (%s): %s" % (at, stain), p)
    # It lies on the block's floor: the ground's hit id names block slot 0.
    check(stain["hit"] >= 0 and (stain["hit"] >> 20) & 0xFF == 0, "the stain's ground: %s" % stain, p)
    return stain["position"]


def case_player_death_feeds_the_world_databases():
    # A hit of 99999 takes the player's HP to 0: its action script's death state plays its
    # death animation, whose time-act runs the death. The death moves the player's 5 hero
    # points and 250 souls into its own bloodstain where it fell, and the bloodstain manager
    # shows it. Nothing was petrified: no own statue; there was no stain before: no vagrant.
    # The sample's event script then brings the player back, revived, at the block's start
    # (it has not rested at the bonfire), where it fell.
    die = ["--player-hit-at", str(DEATH_AT), "99999"]
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "800"] + die)
    check(p.returncode == 0 and "was not taken" not in p.stderr, "exit code %d" % p.returncode, p)
    hp = r["player_actions"]["hp_changes"]
    deaths = [f for v, f in hp if v == 0]
    check(len(deaths) == 1 and deaths[0] > DEATH_AT and hp[-1][0] == r["player"]["max_hp"] and hp[-1][1] > deaths[0],
          "the player's HP: %s" % hp, p)
    first = check_own_stain(r, p, START_HUMANITY, START_SOULS)
    check(r["game_data"]["player"]["death_count"] == 1, "the death count: %s" % r["game_data"]["player"], p)
    ghosts = r["session"]["ghosts"]
    check(ghosts["own_stain"] and ghosts["stain_effect"] == 96, "the own stain is not shown: %s" % ghosts, p)
    statues, vagrants = r["online"]["statues"], r["online"]["vagrants"]
    check(statues["own_statues"] == [] and statues["held"] == [], "a statue without the statue state: %s" % statues, p)
    check(vagrants["items"] == [], "a vagrant without a previous stain: %s" % vagrants, p)
    # Killed again once it is back: the previous stain held more than 4 hero points, so one
    # humanity goods (quantity 1) is left where it lay, on its ground, as the player's own
    # vagrant (its first wandering); the new stain holds the nothing the player had left.
    again = DEATH_AT + 440
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(again + 200), "--player-hit-at",
                            str(again), "99999"] + die)
    check(p.returncode == 0 and "was not taken" not in p.stderr, "exit code %d" % p.returncode, p)
    check_own_stain(r, p, 0, 0)
    check(r["game_data"]["player"]["death_count"] == 2, "the two deaths' count: %s" % r["game_data"]["player"], p)
    items = r["online"]["vagrants"]["items"]
    check([(v["item"], v["count"], v["wander"], v["received"], v["block"]) for v in items] ==
          [(HUMANITY_GOODS, 1, 1, False, 0)], "the humanity left behind: %s" % items, p)
    check(all(abs(a - b) < 1e-4 for a, b in zip(items[0]["position"], first)),
          "the humanity is not at the first stain %s: %s" % (first, items[0]), p)
    # The world saved the living character the return brought back. Loaded, it stands with
    # its full HP and its two deaths, and nothing dies again.
    p, r = title_load_script(1000)
    check(p.returncode == 0 and r["game_data"]["last_load_result"] == 0, "the load: %s" % r["game_data"], p)
    check(r["map"]["name"] == "m10_00_00_00", "the loaded map: %s" % r["map"], p)
    check(r["game_data"]["player"]["death_count"] == 2 and r["player"]["hp"] == r["player"]["max_hp"] > 0 and
          [v for v, _ in r["player_actions"]["hp_changes"] if v <= 0] == [],
          "the loaded player: %s %s" % (r["game_data"]["player"], r["player"]), p)
    # Petrified by the enemy's blow (the sample's statue effect) when the hit kills it, the
    # player leaves its own statue of slot 0 (type 0, pose 0) where it fell in the played
    # map; the any-map statue object of type 0 shows it there.
    p, r = run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "800",
                            "--hit-player-at", str(DEATH_AT - 60), "c2230_0000", str(STATUE_EFFECT)] + die)
    check(p.returncode == 0 and "was not taken" not in p.stderr, "exit code %d" % p.returncode, p)
    at = check_own_stain(r, p, START_HUMANITY, START_SOULS)
    statues = r["online"]["statues"]
    own = statues["own_statues"]
    check(len(own) == 1 and (own[0]["slot"], own[0]["type"], own[0]["pose"], own[0]["map"]) == (0, 0, 0, r["map"]["id"]) and
          all(abs(a - b) < 1e-4 for a, b in zip(own[0]["position"], at)),
          "the own statue (the death at %s): %s" % (at, own), p)
    check([(o["entity"], o["shows"]) for o in statues["objects"]] == [(1007400, True), (1007401, False)],
          "the statue objects: %s" % statues["objects"], p)


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def run_case_from_arguments(cases, script, prefix):
    """The main of a check made of cases: `script <gloamward> <case>` runs the one case of
    `cases` (names to functions) on that program with a scratch folder of its own (made with
    `prefix`, removed after); the exit code is 0 when it passed, 1 when it failed, 2 for a
    wrong command line."""
    global PROGRAM, SCRATCH
    if len(sys.argv) != 3 or sys.argv[2] not in cases:
        print("usage: %s <gloamward> <%s>" % (script, "|".join(sorted(cases))))
        return 2
    PROGRAM = os.path.abspath(sys.argv[1])
    SCRATCH = tempfile.mkdtemp(prefix=prefix)
    try:
        cases[sys.argv[2]]()
    except Failure as e:
        print("FAILED %s: %s" % (sys.argv[2], e))
        return 1
    finally:
        shutil.rmtree(SCRATCH, ignore_errors=True)
    print("passed %s" % sys.argv[2])
    return 0


def main():
    global PROGRAM, SCRATCH, CASE_RENDERER
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print("usage: gloamward_check.py <gloamward> <%s>" % "|".join(sorted(CASES)))
        return 2
    if sys.argv[2] in CLOCK_TIMED_CASES:
        CASE_RENDERER = "gl"
    PROGRAM = os.path.abspath(sys.argv[1])
    SCRATCH = tempfile.mkdtemp(prefix="gloamward-check-")
    try:
        CASES[sys.argv[2]]()
    except Failure as e:
        print("FAILED %s: %s" % (sys.argv[2], e))
        return 1
    except Skipped as e:
        print("skipped %s: %s" % (sys.argv[2], e))
        return SKIPPED
    finally:
        shutil.rmtree(SCRATCH, ignore_errors=True)
    print("passed %s" % sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
