#!/usr/bin/env python3
"""The face editor's sliders, read from the report and the pictures.

    gloamward_face_check.py <gloamward> <case>

Headless runs of the title's new game: with a character saved the new game opens the
character sheet, whose rows are taken in turn on the pad, then the face editor's row opens
the face editor beside the face it edits. Its slider rows move with the pad's right and
change the face as they move; its detailed edit row opens the list of the face's parts,
and a part opens the detail editor, whose rows of sliders each change one of the face's
parameters.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
import gloamward_text_check as text  # noqa: E402
from gloamward_check import check  # noqa: E402


def sheet_script(at):
    """The pad's presses from the title's keys (frame `at`) to the face editor: the new
    game, the sheet's rows and their lists as the creation check takes them, then the face
    editor's row. Returns the script's lines and the frame after the last press."""
    lines, tap, frame, _ = gc.sheet_presses(at)
    tap("right")
    tap("a", 60)  # the face editor
    return lines, frame[0], tap, frame


def open_editor():
    """A saved character (so the new game goes straight to the sheet) and the title's frame
    at which its keys open (on the fixed step, see shoot)."""
    p, r = gc.run_with_report(["--headless", "--map", gc.SAVED_MAP, "--frames", "600"], timeout=1200)
    check(p.returncode == 0 and r["game_data"]["profile_slots_used"][0] == 1, "slot 0 was not saved: %s"
          % r["game_data"].get("profile_slots_used"), p)
    p, r = gc.run_with_report([gc.FIXED_STEP, "--headless", "--frames", "300"])
    opened = gc.title_events(r, "title_open")
    check(p.returncode == 0 and len(opened) == 1, "the title did not open: %s" % r["title"]["events"], p)
    return opened[0]["frame"] + gc.TITLE_KEYS


# The face's place on the editor's screens, the main screen's age slider (its knob a light
# bar on its track) and the detail editor's first parameter row's slider.
FACE_BOX = (790, 100, 1230, 540)
AGE_ROW = (272, 230, 592, 260)
FIRST_PARAMETER_ROW = (370, 130, 690, 160)
KNOB = (240, 240, 240)


def changed(a, b, box):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if a[y][x] != b[y][x])


def knob_x(image, box):
    """The middle of the knob's light pixels across the row, None without any."""
    x0, y0, x1, y1 = box
    xs = [x for y in range(y0, y1) for x in range(x0, x1) if image[y][x] == KNOB]
    return sum(xs) / len(xs) if xs else None


def shoot(lines, shots, frames):
    """The run of the script's presses with pictures at the frames `shots`: its process,
    report and pictures' paths. On the fixed step, as the title's run that timed them:
    the presses and pictures go by frames counted from the title's opening there (the
    drawn run's title would open at other frames on the wall clock)."""
    args = [gc.FIXED_STEP, "--headless", "--frames", str(frames)]
    paths = [os.path.join(gc.SCRATCH, "face-%d.png" % s) for s in shots]
    for s, path in zip(shots, paths):
        args += ["--screenshot-at", str(s), path]
    p, r = gc.run_with_report(args, script="\n".join(lines) + "\n", timeout=1200)
    check(p.returncode == 0, "the run with the pad: %s" % r.get("exit_reason"), p)
    return p, r, paths


def param_steps(made, param, pressed):
    """A face parameter's values before the first press (the last one) and from it on."""
    values = [(f, v) for f, id_, v in made["face_params"] if id_ == param]
    return [v for f, v in values if f < pressed], [v for f, v in values if f >= pressed], values


def case_face_editor_sliders_change_the_face():
    # The editor up (its fade in done): two pictures 5 frames apart, then the cursor three
    # rows down to the age slider and the pad's right twenty times (5 each), and a picture.
    at = open_editor()
    lines, _, tap, frame = sheet_script(at)
    still = [frame[0] + 5, frame[0] + 10]
    frame[0] += 15
    for _ in range(3):
        tap("down")
    pressed = frame[0]
    for _ in range(20):
        tap("right", 4)
    moved = frame[0] + 15
    p, r, paths = shoot(lines, still + [moved], moved + 5)
    made = r["character_creation"]
    phases = made["face_edit_phases"]
    check([v for _, v in phases] == [1, 2] and phases[1][0] < still[0],
          "the face editor was not up on its main screen before %d: %s" % (still[0], phases), p)
    # The age (face parameter 101) went up by 5 a press from the first press on.
    before, after, ages = param_steps(made, 101, pressed)
    check(before and after and after[-1] == min(254, before[-1] + 100) and len(after) >= 19,
          "the age slider's presses: %s (first press at %d)" % (ages, pressed), p)
    first, second, last = (gc.read_png(path)[2] for path in paths)
    # Nothing pressed, nothing changes; the presses move the age knob right and reshape
    # the face.
    check(changed(first, second, FACE_BOX) == 0, "the face changed without a press", p)
    was, now = knob_x(second, AGE_ROW), knob_x(last, AGE_ROW)
    check(was is not None and now is not None and now - was > 100,
          "the age knob did not move right: from %s to %s" % (was, now), p)
    reshaped = changed(second, last, FACE_BOX)
    check(reshaped >= 1000, "the face did not change with the age slider: %d pixels" % reshaped, p)


def case_detail_editor_sliders_change_the_face():
    # The main screen's detailed edit row (nine rows down) opens the part list (phase 3),
    # whose first part, the face, opens the detail editor (4) on the part's first page;
    # one row down, its first parameter (0: from 32 to 223), and the pad's right twenty
    # times (5 each, up to the bound).
    at = open_editor()
    lines, _, tap, frame = sheet_script(at)
    frame[0] += 15
    for _ in range(9):
        tap("down")
    tap("a", 30)
    parts = frame[0]
    tap("a", 30)
    tap("down")
    detail = frame[0]
    pressed = frame[0] + 5
    frame[0] = pressed
    for _ in range(20):
        tap("right", 4)
    moved = frame[0] + 15
    p, r, paths = shoot(lines, [parts, detail, moved], moved + 5)
    made = r["character_creation"]
    phases = made["face_edit_phases"]
    check([v for _, v in phases] == [1, 2, 3, 4] and phases[2][0] < parts and phases[3][0] < detail,
          "the face editor's phases: %s (part list shot at %d, detail editor at %d)" % (phases, parts, detail), p)
    before, after, values = param_steps(made, 0, pressed)
    check(before and after and after[-1] == min(223, before[-1] + 100) and max(after) == after[-1],
          "the first parameter's presses: %s (first press at %d)" % (values, pressed), p)
    # What a person reads (the white letters on their grey plates): the parts' names, the
    # part's page and the row's caption and ends.
    listed = text.read(paths[0], (100, 80, 760, 510), bright=200)
    for word in ("Face", "Brow", "Forehead", "Eyes", "Nose", "Cheeks", "Mouth", "Jaw", "Hair colour"):
        check(word.lower() in listed.lower(), "the part list does not read %r: %r" % (word, listed), p)
    shown = text.read(paths[1], (100, 80, 760, 160), bright=200)
    for word in ("Face 1 of 2", "Face size", "Small", "Large"):
        check(word.lower() in shown.lower(), "the detail editor does not read %r: %r" % (word, shown), p)
    first, last = (gc.read_png(path)[2] for path in paths[1:])
    was, now = knob_x(first, FIRST_PARAMETER_ROW), knob_x(last, FIRST_PARAMETER_ROW)
    check(was is not None and now is not None and now - was > 50,
          "the first parameter's knob did not move right: from %s to %s" % (was, now), p)
    reshaped = changed(first, last, FACE_BOX)
    check(reshaped >= 1000, "the face did not change with the parameter's slider: %d pixels" % reshaped, p)


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_face_check.py", "gloamward-face-check-")


if __name__ == "__main__":
    sys.exit(main())
