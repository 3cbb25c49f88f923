#!/usr/bin/env python3
"""Every screen the sample offers says its texts: no stand-in on any of them.

    gloamward_texts_check.py <gloamward> <gw_live_broker> every_screen_of_the_sample_says_its_texts
    gloamward_texts_check.py <gloamward> <gw_live_broker> lists_boxes_and_palettes_read_in_a_window

every_screen_of_the_sample_says_its_texts: the routes of the program checks that open the
sample's screens, each played as its own check plays it (headless, by the keyboard and the
pad, with the report): the character sheet and each of its lists (the first start, the
hair list among them), the equipment screen and its
candidates, the ring panel, the inventory and its goods menu, the storage box (by the box
and at the talk), the status screen, the warp list and the bonfire's rest, the gesture
list and the gesture palette, the contents help, the smith's shops, the written message's
sub menu and composition, the help request's sign and the player assessment, the kick menu
and the revenge query, the online menus (the ranking screen, a message written online),
a bloodstain's message between two peers, the door's prompts and the places the sample's
blocks announce on the way. The program names every text it shows as a stand-in ("messages: no text N of
category C") on its standard error; each route's program runs are followed (their
standard error read as the route's check reads it) and no run may print such a line. A
route whose own check fails fails this check too: its screens were not all shown.

lists_boxes_and_palettes_read_in_a_window: see its case below: the hair list, the equipment
candidates, the storage box and the gesture palette read back by Tesseract from a window.
Runs with the system's Python (Pillow).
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
    # The door's prompt, shut and open.
    ("gloamward_check.py", ["opened_door_lets_the_player_in"]),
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
    # The routes of one program at once; then those of two peers, one at a time (a peer's
    # session waits on its partner within a bound that other runs beside it could use up).
    queue = [(k, r) for k, r in enumerate(ROUTES) if "{broker}" not in r[1]]
    peers = [(k, r) for k, r in enumerate(ROUTES) if "{broker}" in r[1]]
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
    queue.extend(peers)
    worker()
    failed = {name: r[1][-1500:] for name, r in results.items() if r[0] != 0}
    missing = {}
    for name, r in results.items():
        for line in r[2]:
            missing.setdefault(name, []).append(line)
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


# The window check's screens: (step, boxes (left, top, right, bottom) of the 1280 x 720
# frame with the texts each must read), the words the sample's banks give them.
HAIR_ROWS = (566, 88, 894, 626)
# The first three hair styles of either gender (the sheet lists those of the character's).
HAIR_NAMES = (["Long and Straight", "Ponytail", "Braided Crown"], ["Short Crop", "Swept Back", "Shaven"])
CANDIDATE_NAME = (612, 444, 760, 472)
BOX_TITLE = (96, 150, 600, 192)
BOX_ROWS = (100, 200, 600, 372)
BOX_HELP = (96, 380, 1180, 412)
BOX_GUIDE = (96, 414, 1180, 446)
PALETTE_NAME = (700, 496, 860, 528)
# The palette's cells (left, top; 80 x 50) and the orange of the gesture icons' hand.
PALETTE_CELLS = [(600, 200), (500, 260), (700, 260), (600, 320), (500, 380)]
HAND = (0xF0, 0x80, 0x40)
GESTURE_NAMES = ["Point forward", "Bow", "Wave", "Beckon", "Joy", "Applause", "Warm welcome", "Prostrate",
                 "Look skyward", "Well! What is it?", "Shake head", "Kneel", "Pray", "Hurrah", "Rest"]


def hand_pixels(picture, cell):
    from PIL import Image
    image = Image.open(picture).convert("RGB")
    left, top = cell
    n = 0
    for y in range(top, top + 50):
        for x in range(left, left + 80):
            r, g_, b = image.getpixel((x, y))
            n += abs(r - HAND[0]) < 40 and abs(g_ - HAND[1]) < 40 and abs(b - HAND[2]) < 40
    return n


def case_lists_boxes_and_palettes_read_in_a_window(program, scratch):
    """The hair list of the first start's character sheet, the equipment screen's weapon
    candidates, the storage box (after a deposit) and the gesture palette, each played in a
    window (Xvfb, OpenGL on Mesa, the fixed-step clock) and read back by Tesseract: the
    hair list's rows, the weapon candidate's name, the box's title, its
    row's item, its line help and key guide, and the palette's gesture name in the
    sample's own words; the palette's cells show their gestures' icon (the hand). Skipped
    (exit code 77) where there is no Xvfb or no OpenGL context on its window."""
    sys.path.insert(0, HERE)
    import gloamward_check as g
    import gloamward_text_check as t
    import gloamward_window_read_check as w
    g.PROGRAM = program
    faults = []

    def screen(step, script, args, frame, logos, reads, looks=None):
        g.SCRATCH = os.path.join(scratch, step)
        os.makedirs(g.SCRATCH)
        try:
            wp, r, kept, pictures = w.play_in_a_window("lists_boxes_and_palettes/" + step, script, args,
                                                       [(step, frame)], frame + 2, logos)
        finally:
            # (the window's X server is gone: the headless runs after it start without one)
            for name in ("DISPLAY", "SDL_VIDEODRIVER"):
                os.environ.pop(name, None)
        g.check(wp.returncode == 0, "%s: exit code %d %s" % (step, wp.returncode, wp.stderr[-1500:]), wp)
        picture = pictures[step]
        said = sorted(set(line for line in wp.stderr.splitlines() if STAND_IN in line))
        if said:
            faults.append("%s: texts shown as their stand-ins: %s" % (step, said))
        for what, box, choices in reads:
            # (texts, or a tuple of lists of texts any one of which is to be read)
            tried = []
            for texts in (choices if isinstance(choices, tuple) else (choices,)):
                try:
                    t.check_read(picture, box, texts, "%s, %s" % (step, what), bright=128)
                    tried = []
                    break
                except g.Failure as e:
                    tried.append(str(e))
            faults.extend(tried)
        if looks:
            faults.extend(looks(picture))
        print("%s read (picture %s)" % (step, picture))

    # The hair list: the first start's route, the picture taken while the sheet's list of
    # kind 6 (the hair styles) stands open (phase 3), as a headless run of it reports.
    # Fixed step: the window's run (which keeps the fixed step) takes its picture at the
    # frame this run found, the same moment on the fixed step only.
    g.SCRATCH = os.path.join(scratch, "hair-headless")
    os.makedirs(g.SCRATCH)
    p, r = g.run_with_report([g.FIXED_STEP, "--verbose", "--headless", "--frames", "2600"], script=w.ROUTE, logos=True,
                             dialogs=True)
    g.check(p.returncode == 0, "the first start: exit code %d" % p.returncode, p)
    made = r["character_creation"]
    hair = [f for f, v in made["items"] if v == 6]
    g.check(hair, "the hair list never opened: %s" % made["items"], p)
    opened = [f for f, v in made["phases"] if v == 3 and f >= hair[0]]
    g.check(opened, "the hair list never stood open: %s" % made["phases"], p)
    screen("hair_list", w.ROUTE, [], opened[0] + 8, True, [("the rows", HAIR_ROWS, HAIR_NAMES)])
    # The equipment screen's right-hand slot and its candidate list, the cursor moved to
    # the second weapon.
    script = "600 tap pad.start\n640 tap pad.right\n660 tap pad.a\n700 tap pad.a\n740 tap pad.down\n"
    screen("equipment_candidates", script, ["--map", "m10_00_00_00"], 770, False,
           [("the candidate's name", CANDIDATE_NAME, ["Dusk Rapier"])])
    # The storage box from the talk, after the deposit of the herbs.
    g.SCRATCH = os.path.join(scratch, "box-headless")
    os.makedirs(g.SCRATCH)
    talk, asked = g.talk_choice_taps(30)
    script = talk + "%d axis pad.rt 1\n%d axis pad.rt 0\n" % (asked + 40, asked + 41)
    screen("storage_box", script, ["--map", "m10_00_00_00"], asked + 80, False,
           [("the title", BOX_TITLE, ["Storage Box"]), ("the rows", BOX_ROWS, ["Sample herb"]),
            ("the line help", BOX_HELP, ["Move items between your pack and the box"]),
            ("the key guide", BOX_GUIDE, ["Decide: take or store"])])

    # The gesture palette (the pad's gesture button), its middle button selected.
    def palette_looks(picture):
        found = []
        seen = t.read(picture, PALETTE_NAME, bright=220)
        if not any(all(part.lower() in seen.lower() for part in name.split()) for name in GESTURE_NAMES):
            found.append("gesture_palette: no gesture's name is read under the palette: %r" % seen)
        shown = [hand_pixels(picture, cell) for cell in PALETTE_CELLS]
        if sum(1 for n in shown if n >= 20) < len(PALETTE_CELLS):
            found.append("gesture_palette: cells without their gesture's icon (the hand's pixels %s)" % shown)
        return found

    screen("gesture_palette", "600 tap pad.back\n", ["--map", "m10_00_00_00"], 660, False, [], palette_looks)
    if faults:
        raise AssertionError("screens that do not read in the sample's words:\n" + "\n".join(faults))
    print("the hair list, the equipment candidates, the storage box and the gesture palette read in the sample's words")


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
    cases = ("every_screen_of_the_sample_says_its_texts", "lists_boxes_and_palettes_read_in_a_window")
    if len(sys.argv) != 4 or sys.argv[3] not in cases:
        print("usage: gloamward_texts_check.py <gloamward> <gw_live_broker> <%s>" % "|".join(cases))
        return 2
    import shutil
    import tempfile
    scratch = tempfile.mkdtemp(prefix="gloamward-texts-")
    case = sys.argv[3]
    try:
        if case == cases[0]:
            case_every_screen_of_the_sample_says_its_texts(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]),
                                                           scratch)
        else:
            sys.path.insert(0, HERE)
            import gloamward_check as g
            try:
                case_lists_boxes_and_palettes_read_in_a_window(os.path.abspath(sys.argv[1]), scratch)
            except g.Skipped as e:
                print("skipped: %s" % e)
                return g.SKIPPED
            except g.Failure as e:
                raise AssertionError(str(e))
    except AssertionError as e:
        print("FAILED %s: %s" % (case, e))
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("passed %s" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
