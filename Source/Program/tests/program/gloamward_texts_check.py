#!/usr/bin/env python3
"""Every screen the sample offers says its texts: no stand-in on any of them.

    gloamward_texts_check.py <gloamward> <gw_live_broker> every_screen_of_the_sample_says_its_texts

every_screen_of_the_sample_says_its_texts: the routes of the program checks that open the
sample's screens, each played as its own check plays it (headless, by the keyboard and the
pad, with the report): the character sheet and each of its lists (the first start, the
hair list among them), the equipment screen and its
candidates, the ring panel, the inventory and its goods menu, the storage box (by the box
and at the talk), the status screen, the warp list and the bonfire's rest, the gesture
list and the gesture palette, the contents help, the smith's shops, the written message's
sub menu and composition, the help request's sign and the player assessment, the kick menu
and the revenge query, the online menus (the ranking screen, a message written online),
a bloodstain's message between two peers and the places the sample's blocks announce on
the way. The program names every text it shows as a stand-in ("messages: no text N of
category C") on its standard error; each route's program runs are followed (their
standard error read as the route's check reads it) and no run may print such a line. A
route whose own check fails fails this check too: its screens were not all shown.
Runs with the system's Python.
"""
import os
import re
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
STAND_IN = "messages: no text"
STAND_IN_LOG = "GW_STAND_IN_LOG"

# The routes: (the check's script, its arguments after the program; "{broker}" is the
# broker's path), each the check that opens the screens named beside it.
ROUTES = [
    # The first start's character sheet and each of its lists, the world, the menus and
    # the load, the talk of the sample region.
    ("gloamward_sample_texts_check.py", ["no_missing_text_on_the_sample_route"]),
    ("gloamward_check.py", ["sample_item_list_box_in_play"]),
    ("gloamward_check.py", ["equipment_screen_from_the_start_menu"]),
    ("gloamward_check.py", ["equipment_list_equips_the_other_weapon"]),
    ("gloamward_check.py", ["equipment_list_ring_panel"]),
    ("gloamward_check.py", ["inventory_use_opens_the_goods_menu"]),
    ("gloamward_check.py", ["storage_box_deposit_and_withdraw"]),
    ("gloamward_check.py", ["storage_box_at_the_talk"]),
    ("gloamward_check.py", ["status_screen_from_the_start_menu"]),
    ("gloamward_check.py", ["warp_menu_lists_and_hands_over"]),
    ("gloamward_check.py", ["bonfire_rest_opens_the_warp_list"]),
    ("gloamward_check.py", ["gesture_list_orders_and_equips"]),
    ("gloamward_check.py", ["gesture_palette_performs_a_gesture"]),
    ("gloamward_check.py", ["talk_teaches_a_gesture"]),
    ("gloamward_check.py", ["contents_help_over_the_start_menu"]),
    ("gloamward_check.py", ["smith_reinforces_armour_and_customises"]),
    ("gloamward_check.py", ["written_message_composed_from_the_sub_menu"]),
    ("gloamward_check.py", ["help_request_sign_and_player_assessment"]),
    ("gloamward_check.py", ["kick_menu_and_revenge_query_close_themselves"]),
    ("gloamward_online_menus_check.py", ["{broker}", "ranking_screen"]),
    ("gloamward_online_menus_check.py", ["{broker}", "message_written_online"]),
    ("gloamward_bloodstain_check.py", ["{broker}"]),
]
# Routes played at once (each program run takes a core or two).
PARALLEL = 3


def follow_program_runs():
    """From here on every run of the program whose standard error is read through a pipe
    has its stand-in lines copied to the log STAND_IN_LOG names: the pipe the caller reads
    is fed through a reader that looks at each line first."""
    log = os.environ.get(STAND_IN_LOG)
    real = subprocess.Popen
    guard = threading.Lock()

    class FollowedPopen(real):
        def __init__(self, args, *rest, **kwargs):
            first = args[0] if isinstance(args, (list, tuple)) and args else ""
            # The pipe its standard error goes to: its own, or the one it shares with its
            # standard output.
            stream = "stderr" if kwargs.get("stderr") == subprocess.PIPE else \
                "stdout" if kwargs.get("stderr") == subprocess.STDOUT and kwargs.get("stdout") == subprocess.PIPE else None
            if not log or rest or not stream or not os.path.basename(str(first)).startswith("gloamward"):
                super().__init__(args, *rest, **kwargs)
                return
            child_read, child_write = os.pipe()
            caller_read, caller_write = os.pipe()
            kwargs[stream] = child_write
            if stream == "stdout":
                kwargs["stderr"] = subprocess.STDOUT
            try:
                super().__init__(args, **kwargs)
            finally:
                os.close(child_write)
            text = any(kwargs.get(k) for k in ("text", "universal_newlines", "encoding", "errors"))
            if text:
                setattr(self, stream, open(caller_read, "r", encoding=kwargs.get("encoding") or "utf-8",
                                           errors=kwargs.get("errors") or "strict"))
            else:
                setattr(self, stream, open(caller_read, "rb"))

            def copy():
                pending = b""
                with open(child_read, "rb") as source, open(caller_write, "wb", buffering=0) as sink:
                    while True:
                        chunk = source.read1(65536) if hasattr(source, "read1") else source.read(65536)
                        if not chunk:
                            break
                        try:
                            sink.write(chunk)
                        except BrokenPipeError:
                            pass
                        pending += chunk
                        *lines, pending = pending.split(b"\n")
                        said = [line.decode("utf-8", "replace") for line in lines if STAND_IN.encode() in line]
                        if said:
                            with guard, open(log, "a") as f:
                                f.write("".join(line + "\n" for line in said))
                if STAND_IN.encode() in pending:
                    with guard, open(log, "a") as f:
                        f.write(pending.decode("utf-8", "replace") + "\n")

            threading.Thread(target=copy, daemon=True).start()

    subprocess.Popen = FollowedPopen


def play_route(program, broker, script, arguments, folder):
    """One route's check, its program runs followed: (exit code, output, stand-in lines)."""
    os.makedirs(folder, exist_ok=True)
    log = os.path.join(folder, "stand-ins.txt")
    open(log, "w").close()
    env = dict(os.environ)
    env[STAND_IN_LOG] = log
    command = [sys.executable, os.path.abspath(__file__), "--follow", os.path.join(HERE, script), program] + \
        [a.replace("{broker}", broker) for a in arguments]
    p = subprocess.run(command, capture_output=True, text=True, errors="replace", timeout=3000, env=env, cwd=folder)
    output = p.stdout + p.stderr
    with open(log) as f:
        said = f.read().splitlines()
    # A run whose standard error the check did not take goes to the check's own.
    said += [line for line in output.splitlines() if STAND_IN in line]
    return p.returncode, output, sorted(set(line[line.index(STAND_IN):] for line in said))


def case_every_screen_of_the_sample_says_its_texts(program, broker, scratch):
    results = {}
    queue = list(enumerate(ROUTES))
    lock = threading.Lock()

    def worker():
        while True:
            with lock:
                if not queue:
                    return
                k, (script, arguments) = queue.pop(0)
            name = "%s %s" % (script, " ".join(a for a in arguments if a != "{broker}"))
            results[name] = play_route(program, broker, script, arguments, os.path.join(scratch, "route-%02d" % k))
            print("%s: exit code %d, %d stand-in line(s)" % (name, results[name][0], len(results[name][2])), flush=True)

    threads = [threading.Thread(target=worker) for _ in range(PARALLEL)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    failed = {name: r[1][-1500:] for name, r in results.items() if r[0] != 0}
    missing = {name: r[2] for name, r in results.items() if r[2]}
    problems = []
    if failed:
        problems.append("routes whose checks did not pass (their screens were not all shown):\n" +
                        "\n".join("  %s:\n%s" % (n, o) for n, o in failed.items()))
    if missing:
        problems.append("texts shown as their stand-ins:\n" +
                        "\n".join("  %s:\n    %s" % (n, "\n    ".join(s)) for n, s in missing.items()))
    if problems:
        raise AssertionError("\n".join(problems))
    print("no stand-in text on the screens of %d routes" % len(results))


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--follow":
        # A route's check, its program runs followed.
        follow_program_runs()
        sys.path.insert(0, HERE)
        script = sys.argv[2]
        sys.argv = [script] + sys.argv[3:]
        import runpy
        runpy.run_path(script, run_name="__main__")
        return 0
    if len(sys.argv) != 4 or sys.argv[3] != "every_screen_of_the_sample_says_its_texts":
        print("usage: gloamward_texts_check.py <gloamward> <gw_live_broker> every_screen_of_the_sample_says_its_texts")
        return 2
    import shutil
    import tempfile
    scratch = tempfile.mkdtemp(prefix="gloamward-texts-")
    try:
        case_every_screen_of_the_sample_says_its_texts(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]),
                                                       scratch)
    except AssertionError as e:
        print("FAILED every_screen_of_the_sample_says_its_texts: %s" % e)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("passed every_screen_of_the_sample_says_its_texts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
