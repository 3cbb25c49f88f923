#!/usr/bin/env python3
"""Saves that fail in play, and saves folders the program cannot name or make.

usage: gloamward_saves_check.py GLOAMWARD CASE

Each case runs the real program headless on the sample data, in the sample area with the
harness's character in slot 0 (--map), with its saves in a scratch documents folder that
the check itself makes small, read-only or unnameable:

- full_saves_folder_in_play: the documents folder is a 6 MB tmpfs in a private mount
  namespace (unshare -rm), room for the save file but not for the copy beside it that every
  later save writes first. Every save in play fails for want of space: the game shows the
  "not enough free space" notice in its in-play box, the standard error says once that the
  game could not be saved in the saves folder and why, no save is counted as completed, the
  stop says what it could not write, and the next start says what the run lost.
- read_only_saves_folder_in_play: a save file made by a first run; the second runs with the
  documents folder bound read-only over itself. The game shows the save-failed notice, the
  standard error names the read-only file system, and the next start says what was lost.
- saves_folder_cannot_be_named: HOME unset with a relative XDG_DOCUMENTS_DIR, a documents
  path of 260 characters or more, and a read-only documents folder without the game's
  folders: each is said at start-up as a folder that cannot be made, with the reason (a
  read-only file system named as such), and the report says the saves folder was not made.

- saves_and_settings_on_one_full_disk: the documents folder and the settings folder on one
  24 MB tmpfs (a home folder on one disk), filled once the player is in the world. The saves
  fail for want of space, and the note of what was lost still reaches the settings folder
  (through the room the start kept for it), so the next start says the loss.
- write_held_past_the_stop: the system holds the save's sync (a preloaded shim, built here
  with the C compiler) from 12 s before a SIGTERM to long after it. The program ends within
  the stop's bound, not with the hold; the stop says the write's outcome is not known (the
  report's record "unknown"), and the next start looks at the file and says that the write
  did not land (and, the same note read again over a file replaced since, that it did).
- write_held_into_the_stop: the same hold, ending while the stop still drains (after its
  cancel reached the write): the record says the save was written, the file holds it, and
  the next start says nothing was lost.
- saves_folder_path_at_the_bound: documents folders whose save file's temporary copy (the
  longest path the saves use) is 259 units in drive form (the game saves) and 260 (said at
  start-up as a folder that cannot be made, the name too long; the title asks to play on
  without saving, as for any such folder, and nothing is written).
- documents_folder_not_utf8: a documents folder whose name ends in a Latin-1 byte: the game
  saves inside that very folder, and nothing is made under another name beside it.

A case is skipped where no private mount namespace (or no C compiler for the shim) is there.
"""
import os
import shlex
import hashlib
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as g  # noqa: E402
from gloamward_check import Failure, Skipped, check, title_events  # noqa: E402

PLAY_FRAMES = 900
NO_SPACE_NOTICE = (45100, "There is not enough free space to save the game.")
SAVE_FAILED_NOTICE = (45110, "The game could not be saved. Progress since the last save will be lost if the game ends now.")
LOST_LINE = "gloamward: the last run's progress since its last save was lost: "
# "The folder for the save data cannot be made, so nothing can be saved. Play on without saving?"
NO_SAVES_FOLDER_QUESTION = 45140


def documents():
    return os.path.join(g.SCRATCH, "documents")


def saves_folder():
    """The saves folder the title binds (with the online name's level)."""
    return os.path.dirname(g.save_file())


def wrapper(name, body):
    """A program in the scratch folder that runs the real one after the shell lines of
    `body` ("$D" is the documents folder the run was given)."""
    path = os.path.join(g.SCRATCH, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\nD=\"$XDG_DOCUMENTS_DIR\"\n%s\nexec %s \"$@\"\n" % (body, shlex.quote(g.PROGRAM)))
    os.chmod(path, 0o755)
    return path


def private_mount(name, setup):
    """A wrapper that runs the program in a private mount namespace of its own after the
    mount lines of `setup` (on "$D"); skipped where the machine allows none."""
    try:
        probe = subprocess.run(["unshare", "-rm", "true"], capture_output=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as e:
        raise Skipped("unshare cannot run here: %s" % e)
    if probe.returncode != 0:
        raise Skipped("no private mount namespace here: %s" % probe.stderr.decode(errors="replace").strip())
    inner = "D=\"$1\"; shift; %s && exec \"$@\"" % setup
    path = os.path.join(g.SCRATCH, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\nexec unshare -rm sh -c %s sh \"$XDG_DOCUMENTS_DIR\" %s \"$@\"\n"
                % (shlex.quote(inner), shlex.quote(g.PROGRAM)))
    os.chmod(path, 0o755)
    return path


def failure_lines(p):
    return [line for line in p.stderr.splitlines() if "could not be saved" in line]


def check_failed_play(p, r, notice, reason):
    """A run in play whose every save failed: the notice up in the in-play box, one line on
    the standard error naming the saves folder and the reason, no save completed, and the
    stop's line for slot 0."""
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    check(r["map"] is not None and r["map"]["in_world"], "the run did not play: %s" % r.get("map"), p)
    folder = saves_folder()
    said = failure_lines(p)
    want = ("gloamward: the game could not be saved in %s (%s); what is done from now on is lost if the game ends "
            "before a save works" % (folder, reason))
    check(said == [want], "the standard error's save failure (once): %s, not [%s]" % (said, want), p)
    shown = [e["value"] for e in title_events(r, "dialog_message") if e["value"] in (45100, 45110)]
    check(shown == [notice[0]], "the in-play notices asked for: %s, not [%d]" % (shown, notice[0]), p)
    dialog = r["title"]["general_dialog"]
    check(dialog is not None and dialog["type"] == 7 and dialog["body"] == notice[1],
          "the in-play box does not show the notice: %s" % dialog, p)
    check(r["game"]["completed_saves"] == 0, "a failed save was counted: %s" % r["game"], p)
    stop = r["save_stop"]
    check(stop is not None and any(n["slot"] == 0 and n["code"] in (7, 9) for n in stop["not_written"]),
          "the stop's record: %s" % stop, p)
    told = [line for line in p.stderr.splitlines() if line.startswith("gloamward: the save of slot 0 in %s " % folder)]
    check(told == ["gloamward: the save of slot 0 in %s was not written as the game stopped (%s)" % (folder, reason)],
          "the stop's line: %s" % told, p)
    return told[0][len("gloamward: "):]


def check_next_start_says(lost):
    """The next plain start says what the last run lost, once."""
    p, r = g.run_with_report(["--headless", "--frames", "60"])
    said = [line for line in p.stderr.splitlines() if line.startswith(LOST_LINE)]
    check(said == [LOST_LINE + lost], "the next start's account: %s" % said, p)
    p, r = g.run_with_report(["--headless", "--frames", "60"])
    check(not [line for line in p.stderr.splitlines() if line.startswith(LOST_LINE)],
          "the account was given twice", p)


def case_full_saves_folder_in_play():
    os.makedirs(documents())
    program = private_mount("full.sh", "mount -t tmpfs -o size=6m tmpfs \"$D\"")
    p, r = g.run_with_report(["--headless", "--map", g.SAVED_MAP, "--frames", str(PLAY_FRAMES)], program=program,
                             dialogs=True, timeout=1200)
    lost = check_failed_play(p, r, NO_SPACE_NOTICE, "no space left on the device")
    check(r["game_data"]["last_save_result"] == 7, "the last save's result: %s" % r["game_data"], p)
    check_next_start_says(lost)


def case_read_only_saves_folder_in_play():
    p, r = g.run_with_report(["--headless", "--map", g.SAVED_MAP, "--frames", "500"], timeout=1200)
    check(p.returncode == 0 and r["game"]["completed_saves"] >= 1 and os.path.exists(g.save_file()),
          "the first run saved nothing: %s" % r["game"], p)
    before = g.read_bytes(g.save_file())
    program = private_mount("read-only.sh", "mount --bind \"$D\" \"$D\" && mount -o remount,bind,ro \"$D\"")
    p, r = g.run_with_report(["--headless", "--map", g.SAVED_MAP, "--frames", str(PLAY_FRAMES)], program=program,
                             dialogs=True, timeout=1200)
    lost = check_failed_play(p, r, SAVE_FAILED_NOTICE, "the file system is read-only")
    check("permission denied" not in p.stderr, "the read-only file system is called permission denied", p)
    check(g.read_bytes(g.save_file()) == before, "the save file changed under a read-only mount", p)
    check_next_start_says(lost)


def case_saves_folder_cannot_be_named():
    effect = "the game cannot save"
    # No HOME and a relative documents variable: no folder is named at all.
    program = wrapper("no-home.sh", "unset HOME\nexport XDG_DOCUMENTS_DIR=Documents")
    p, r = g.run_with_report(["--headless", "--frames", "200"], program=program)
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    told = [line for line in p.stderr.splitlines() if "saves folder" in line]
    want = ("gloamward: the saves folder cannot be made (no folder is named for it: HOME is not set and its XDG "
            "variable is no absolute path); %s" % effect)
    check(told == [want], "the start-up line: %s" % told, p)
    check("saves in (no save folder)" in p.stdout, "the start-up line of the folders: %s" % p.stdout[:2000], p)
    saves = r["known_folders"]["saves"]
    check(saves["made"] is False and saves["reason"].startswith("no folder is named"), "the report: %s" % saves, p)
    check(r["known_folders"]["settings"]["made"] is True, "the settings folder: %s" % r["known_folders"], p)
    # A documents path of 260 characters or more.
    long = os.path.join(g.SCRATCH, "d" * max(1, 262 - len(g.SCRATCH)))
    os.makedirs(long)
    program = wrapper("long.sh", "export XDG_DOCUMENTS_DIR=%s" % shlex.quote(long))
    p, r = g.run_with_report(["--headless", "--frames", "200"], program=program)
    told = [line for line in p.stderr.splitlines() if "saves folder" in line]
    want = "gloamward: the saves folder %s/OSTR/Gloamward cannot be made (%s: the name is too long); %s" % (long, long, effect)
    check(told == [want], "the start-up line for the long path: %s" % told, p)
    saves = r["known_folders"]["saves"]
    check(saves["made"] is False and saves["reason"] == "the name is too long" and
          saves["folder"] == long + "/OSTR/Gloamward", "the report for the long path: %s" % saves, p)
    check(not os.path.exists(os.path.join(long, "OSTR")), "a folder was made under the long path", p)
    # A read-only documents folder without the game's folders: the system's reason is the
    # read-only file system, not a permission.
    os.makedirs(documents())
    program = private_mount("read-only-start.sh", "mount --bind \"$D\" \"$D\" && mount -o remount,bind,ro \"$D\"")
    p, r = g.run_with_report(["--headless", "--frames", "200"], program=program)
    told = [line for line in p.stderr.splitlines() if "saves folder" in line]
    # The folder with its user level (the online name's).
    want = ("gloamward: the saves folder %s cannot be made (%s/OSTR: the file system is read-only); %s"
            % (saves_folder(), documents(), effect))
    check(told == [want], "the start-up line on a read-only folder: %s, not [%s]" % (told, want), p)
    saves = r["known_folders"]["saves"]
    check(saves["made"] is False and saves["reason"] == "the file system is read-only", "the report: %s" % saves, p)


def file_digest(path):
    try:
        with open(path, "rb") as f:
            return hashlib.sha1(f.read()).hexdigest()
    except OSError:
        return None


def walk_script(until=20000):
    """Presses that walk the player forth and back from frame 420 on, so that the game
    saves as it goes."""
    lines, frame, key = [], 420, "W"
    while frame < until:
        lines += ["%d down %s" % (frame, key), "%d up %s" % (frame + 50, key)]
        key = "S" if key == "W" else "W"
        frame += 70
    return "\n".join(lines) + "\n"


class Started:
    """The program started in the world on the wall clock, its output read as it comes; the
    line of the landing is waited for with landed()."""

    def __init__(self, args, env_changes=None, program=None):
        path = os.path.join(g.SCRATCH, "walk.txt")
        with open(path, "w") as f:
            f.write(walk_script())
        command = [program or g.PROGRAM, "--skip-logos", "--answer-dialogs", "--verbose", "--headless",
                   "--wall-clock", "--map", g.SAVED_MAP, "--input-script", path, "--report", g.report_path()] + args
        env = dict(os.environ)
        env["XDG_DOCUMENTS_DIR"] = documents()
        env["XDG_DATA_HOME"] = os.path.join(g.SCRATCH, "local-data")
        env.update(env_changes or {})
        g.renderer_env(env, command)
        self.out, self.err = [], []
        self.landed_event = threading.Event()
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        errors="replace", cwd=g.SCRATCH, env=env)

        def read_out():
            for line in self.process.stdout:
                self.out.append(line)
                if "player landed at frame" in line:
                    self.landed_event.set()

        def read_err():
            self.err.append(self.process.stderr.read())

        self.readers = [threading.Thread(target=read_out, daemon=True), threading.Thread(target=read_err, daemon=True)]
        for reader in self.readers:
            reader.start()

    def landed(self, timeout=600):
        if not self.landed_event.wait(timeout):
            self.process.kill()
            self.finish(60)
            raise Failure("the player did not land:\n" + "".join(self.out)[-3000:] + "".join(self.err)[-3000:])

    def finish(self, timeout):
        """Waits for the end; the completed process (text output)."""
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Failure("the program did not end within %d s" % timeout)
        for reader in self.readers:
            reader.join(timeout=30)
        return subprocess.CompletedProcess(self.process.args, self.process.returncode, "".join(self.out),
                                           "".join(self.err))


def hold_shim():
    """The shim that holds a file's sync (gloamward_hold_sync.c), built in the scratch
    folder."""
    compiler = shutil.which("cc") or shutil.which("gcc")
    if not compiler:
        raise Skipped("no C compiler to build the sync-holding shim")
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gloamward_hold_sync.c")
    shim = os.path.join(g.SCRATCH, "hold_sync.so")
    made = subprocess.run([compiler, "-shared", "-fPIC", "-O1", "-o", shim, source, "-ldl"], capture_output=True,
                          text=True, timeout=300)
    if made.returncode != 0:
        raise Failure("the shim did not build: %s" % made.stderr)
    return shim


# The stop's own bound: 7 s for its writes, 10 s for the library's sessions, 3 s for its
# thread; the rest of a loaded machine's shutdown comes on top.
STOP_BOUND_SECONDS = 20
SHUTDOWN_ALLOWANCE_SECONDS = 20


def held_write_run(hold_seconds, term_after):
    """A run whose next save's sync the system holds for hold_seconds, with SIGTERM
    term_after seconds into the hold. The completed process, its report, the seconds from
    the signal to the end, the hold's marks and the save file's digest when the hold began."""
    shim = hold_shim()
    # A save file first, so that the held write replaces one.
    p, r = g.run_with_report(["--headless", "--map", g.SAVED_MAP, "--frames", "500"], timeout=1200)
    check(p.returncode == 0 and os.path.exists(g.save_file()), "the first run saved nothing: %s" % r["game"], p)
    arm, mark = os.path.join(g.SCRATCH, "hold-armed"), os.path.join(g.SCRATCH, "hold-marks")
    asan = os.environ.get("ASAN_OPTIONS", "")
    run = Started(["--frames", "1000000"], {
        "LD_PRELOAD": shim, "GW_HOLD_MATCH": ".sl2.tmp", "GW_HOLD_SECONDS": str(hold_seconds),
        "GW_HOLD_ARM": arm, "GW_HOLD_MARK": mark,
        # The sanitizers' runtime need not come first among the preloaded libraries.
        "ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0"})
    run.landed()
    time.sleep(3)
    with open(arm, "w"):
        pass
    began = time.monotonic()
    while not (os.path.exists(mark) and "hold" in g.read_bytes(mark).decode()):
        if run.process.poll() is not None or time.monotonic() - began > 300:
            p = run.finish(60)
            raise Failure("no save came to be held", p)
        time.sleep(0.05)
    os.remove(arm)
    at_hold = file_digest(g.save_file())
    time.sleep(term_after)
    sent = time.monotonic()
    run.process.send_signal(signal.SIGTERM)
    p = run.finish(hold_seconds + 120)
    took = time.monotonic() - sent
    return p, g.read_report(p), took, g.read_bytes(mark).decode(), at_hold


def case_write_held_past_the_stop():
    hold, term_after = 60, 12
    p, r, took, marks, at_hold = held_write_run(hold, term_after)
    check(p.returncode == 128 + signal.SIGTERM, "exit code %d, not %d" % (p.returncode, 128 + signal.SIGTERM), p)
    check(took < STOP_BOUND_SECONDS + SHUTDOWN_ALLOWANCE_SECONDS,
          "the program ended %.1f s after SIGTERM (the stop's bound is %d s; the hold ends %d s after it)"
          % (took, STOP_BOUND_SECONDS, hold - term_after), p)
    check("end" not in marks, "the hold ended before the program did: %s" % marks, p)
    stop = r["save_stop"]
    check(stop is not None and stop["not_written"] == [{"slot": 0, "reason": "unknown", "code": -2}] and
          stop["session_thread_left"] is True, "the stop's record: %s" % stop, p)
    folder = saves_folder()
    told = [line for line in p.stderr.splitlines() if line.startswith("gloamward: the save of slot 0 in ")]
    want = ("gloamward: the save of slot 0 in %s was still being written when the game stopped; whether it was kept "
            "is not known" % folder)
    check(told == [want], "the stop's line: %s, not [%s]" % (told, want), p)
    check(file_digest(g.save_file()) == at_hold, "the save file changed although its write never ended", p)
    # The next start looks at the file: as it was when the write was held.
    note = os.path.join(g.SCRATCH, "local-data", "OSTR", "Gloamward", "unsaved-progress.txt")
    kept_note = g.read_bytes(note)
    start = "gloamward: the last run stopped while the save of slot 0 in %s was being written; " % g.save_file()
    next_says = start + "the file is as it was before that write: the progress since its last save was lost"
    p, r = g.run_with_report(["--headless", "--frames", "60"])
    said = [line for line in p.stderr.splitlines() if "the last run" in line]
    check(said == [next_says], "the next start's account: %s, not [%s]" % (said, next_says), p)
    p, r = g.run_with_report(["--headless", "--frames", "60"])
    check(not [line for line in p.stderr.splitlines() if "the last run" in line], "the account was given twice", p)
    # Had the file been replaced since (as a write the system let go after the stop's record
    # replaces it), the same note reads as a write that was kept.
    with open(note, "wb") as f:
        f.write(kept_note)
    replaced = g.save_file() + ".replacing"
    shutil.copy2(g.save_file(), replaced)
    os.replace(replaced, g.save_file())
    p, r = g.run_with_report(["--headless", "--frames", "60"])
    said = [line for line in p.stderr.splitlines() if "the last run" in line]
    want = start + "the file was replaced after the stop began: that write was kept"
    check(said == [want], "the account of a replaced file: %s, not [%s]" % (said, want), p)


def case_write_held_into_the_stop():
    # The hold ends 16 s after the signal: past the stop's own 7 s and the drain's cancel
    # (7 s later), before the drain gives up.
    hold, term_after = 17, 1
    p, r, took, marks, at_hold = held_write_run(hold, term_after)
    check(p.returncode == 128 + signal.SIGTERM, "exit code %d, not %d" % (p.returncode, 128 + signal.SIGTERM), p)
    check("end" in marks, "the hold did not end before the program did: %s" % marks, p)
    check(took < STOP_BOUND_SECONDS + SHUTDOWN_ALLOWANCE_SECONDS, "the program ended %.1f s after SIGTERM" % took, p)
    stop = r["save_stop"]
    check(stop is not None and stop["not_written"] == [] and stop["session_thread_left"] is False,
          "the stop's record: %s" % stop, p)
    check(not [line for line in p.stderr.splitlines() if line.startswith("gloamward: the save of slot")],
          "the stop said a save was lost: %s" % p.stderr[-3000:], p)
    check(file_digest(g.save_file()) != at_hold, "the held write did not reach the file", p)
    p, r = g.run_with_report(["--headless", "--frames", "60"])
    check(not [line for line in p.stderr.splitlines() if "the last run" in line],
          "the next start said a loss: %s" % p.stderr[-3000:], p)


def case_saves_and_settings_on_one_full_disk():
    os.makedirs(documents())
    try:
        probe = subprocess.run(["unshare", "-rm", "true"], capture_output=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as e:
        raise Skipped("unshare cannot run here: %s" % e)
    if probe.returncode != 0:
        raise Skipped("no private mount namespace here: %s" % probe.stderr.decode(errors="replace").strip())
    fill, copy = os.path.join(g.SCRATCH, "fill-now"), os.path.join(g.SCRATCH, "volume-copy")
    # In the namespace: the volume over the documents folder, the settings on it too, a
    # filler that takes the rest once asked, and the volume's files copied out at the end.
    inner = ('D="$1"; shift; mount -t tmpfs -o size=24m tmpfs "$D" || exit 77; mkdir -p "$D/.local-share"; '
             'export XDG_DATA_HOME="$D/.local-share"; '
             '( while [ ! -e %s ]; do sleep 0.2; done; dd if=/dev/zero of="$D/filler" bs=64k 2>/dev/null ) & '
             '"$@"; code=$?; touch %s; wait; rm -f "$D/filler"; mkdir -p %s; cp -a "$D/." %s/; exit $code'
             % (shlex.quote(fill), shlex.quote(fill), shlex.quote(copy), shlex.quote(copy)))
    program = os.path.join(g.SCRATCH, "one-disk.sh")
    with open(program, "w") as f:
        f.write("#!/bin/sh\nexec unshare -rm sh -c %s sh \"$XDG_DOCUMENTS_DIR\" %s \"$@\"\n"
                % (shlex.quote(inner), shlex.quote(g.PROGRAM)))
    os.chmod(program, 0o755)
    run = Started(["--frames", "1500"], program=program)
    run.landed()
    time.sleep(2)
    with open(fill, "w"):
        pass
    p = run.finish(1200)
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    r = g.read_report(p)
    check(any(
        line.startswith("gloamward: the game could not be saved in ") and "no space left on the device" in line
        for line in p.stderr.splitlines()), "no save failed for want of space: %s" % p.stderr[-3000:], p)
    told = [line for line in p.stderr.splitlines() if line.startswith("gloamward: the save of slot 0 in ")]
    check(len(told) == 1, "the stop's line: %s" % told, p)
    check(not [line for line in p.stderr.splitlines() if "could not be written in" in line],
          "the note was not written: %s" % p.stderr[-3000:], p)
    settings = os.path.join(copy, ".local-share", "OSTR", "Gloamward")
    check(os.path.exists(os.path.join(settings, "unsaved-progress.txt")),
          "no note on the full volume: %s" % sorted(os.listdir(settings)), p)
    # The next start on the same files (room again), with the settings where they were.
    shutil.copytree(copy, documents(), dirs_exist_ok=True, symlinks=True)
    program = wrapper("next.sh", "export XDG_DATA_HOME=%s" % shlex.quote(os.path.join(documents(), ".local-share")))
    p, r = g.run_with_report(["--headless", "--frames", "60"], program=program)
    said = [line for line in p.stderr.splitlines() if line.startswith(LOST_LINE)]
    want = LOST_LINE + told[0][len("gloamward: "):]
    check(said == [want], "the next start's account: %s, not [%s]" % (said, want), p)


def case_saves_folder_path_at_the_bound():
    level = os.path.basename(saves_folder())
    tail = "/OSTR/Gloamward/" + (level + "/" if level else "") + "GLOAM0005.sl2.tmp"
    for units, saves in ((259, True), (260, False)):
        base = os.path.join(g.SCRATCH, "docs%d" % units)
        # Drive form: "Z:" and the host path.
        docs = base + "/" + "e" * (units - 2 - len(tail) - len(base) - 1)
        check(len("Z:" + docs + tail) == units, "the path is %d units" % len("Z:" + docs + tail))
        os.makedirs(docs)
        program = wrapper("docs%d.sh" % units, "export XDG_DOCUMENTS_DIR=%s" % shlex.quote(docs))
        folder = docs + "/OSTR/Gloamward" + ("/" + level if level else "")
        if saves:
            p, r = g.run_with_report(["--headless", "--map", g.SAVED_MAP, "--frames", "500"], program=program,
                                     timeout=1200)
            check(p.returncode == 0, "exit code %d at %d units" % (p.returncode, units), p)
            check(not [line for line in p.stderr.splitlines() if "saves folder" in line],
                  "a folder failure was said at %d units: %s" % (units, p.stderr[-2000:]), p)
            check(r["known_folders"]["saves"]["made"] is True, "the report at %d units: %s" % (units, r["known_folders"]), p)
            check(r["game"]["completed_saves"] >= 1 and os.path.exists(folder + "/GLOAM0005.sl2"),
                  "no save at %d units: %s" % (units, r["game"]), p)
        else:
            p, r = g.run_with_report(["--headless", "--frames", "900"], program=program, dialogs=True)
            check(p.returncode == 0, "exit code %d at %d units" % (p.returncode, units), p)
            told = [line for line in p.stderr.splitlines() if "saves folder" in line]
            want = ("gloamward: the saves folder %s cannot be made (%s/GLOAM0005.sl2.tmp: the name is too long); the "
                    "game cannot save" % (folder, folder))
            check(told == [want], "the start-up line at %d units: %s, not [%s]" % (units, told, want), p)
            saves_report = r["known_folders"]["saves"]
            check(saves_report["made"] is False and saves_report["reason"] == "the name is too long",
                  "the report at %d units: %s" % (units, saves_report), p)
            # The title asks to play on without saving, as for a folder that cannot be made,
            # and nothing is written.
            shown = [e["value"] for e in title_events(r, "dialog_message")]
            check(NO_SAVES_FOLDER_QUESTION in shown, "the title's questions at %d units: %s" % (units, shown), p)
            written = [os.path.join(d, f) for d, _, files in os.walk(docs) for f in files]
            check(written == [], "files were written under the too deep path: %s" % written, p)


def case_documents_folder_not_utf8():
    docs = os.fsencode(g.SCRATCH) + b"/Documents\xe9"
    os.makedirs(docs)
    program = os.path.join(g.SCRATCH, "latin1.sh")
    with open(program, "wb") as f:
        f.write(b"#!/bin/sh\nexport XDG_DOCUMENTS_DIR='" + docs + b"'\nexec '" + os.fsencode(g.PROGRAM) +
                b"' \"$@\"\n")
    os.chmod(program, 0o755)
    run = Started(["--frames", "700"], program=program)
    run.landed()
    p = run.finish(1200)
    check(p.returncode == 0, "exit code %d, not 0" % p.returncode, p)
    r = g.read_report(p)
    check(not [line for line in p.stderr.splitlines() if "folder" in line], "a folder failure: %s" % p.stderr[-2000:], p)
    level = os.fsencode(os.path.basename(saves_folder()))
    save = docs + b"/OSTR/Gloamward/" + (level + b"/" if level else b"") + b"GLOAM0005.sl2"
    check(r["game"]["completed_saves"] >= 1 and os.path.exists(save), "no save in the Latin-1 folder: %s" % r["game"], p)
    others = sorted(os.listdir(os.fsencode(g.SCRATCH)))
    check(b"Documents\xef\xbf\xbd" not in others, "a sibling folder was made: %s" % others, p)


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print("usage: gloamward_saves_check.py <gloamward> <%s>" % "|".join(sorted(CASES)))
        return 2
    g.PROGRAM = os.path.abspath(sys.argv[1])
    g.SCRATCH = tempfile.mkdtemp(prefix="gloamward-saves-")
    try:
        CASES[sys.argv[2]]()
    except Failure as e:
        print("FAILED %s: %s" % (sys.argv[2], e))
        return 1
    except Skipped as e:
        print("skipped %s: %s" % (sys.argv[2], e))
        return g.SKIPPED
    finally:
        shutil.rmtree(g.SCRATCH, ignore_errors=True)
    print("passed %s" % sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
