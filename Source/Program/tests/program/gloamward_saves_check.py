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

A case is skipped where no private mount namespace can be made.
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as g  # noqa: E402
from gloamward_check import Failure, Skipped, check, title_events  # noqa: E402

PLAY_FRAMES = 900
NO_SPACE_NOTICE = (45100, "There is not enough free space to save the game.")
SAVE_FAILED_NOTICE = (45110, "The game could not be saved. Progress since the last save will be lost if the game ends now.")
LOST_LINE = "gloamward: the last run's progress since its last save was lost: "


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
