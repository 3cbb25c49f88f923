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
from gloamward_check import check  # noqa: E402


def sheet_script(at):
    """The pad's presses from the title's keys (frame `at`) to the face editor: the new
    game, the sheet's rows and their lists as the creation check takes them, then the face
    editor's row. Returns the script's lines and the frame after the last press."""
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
    for moves in ([], ["down"], [], [], ["down", "down"], [], []):  # rows 1..7 and their lists
        tap("a")
        for m in moves:
            tap(m)
        tap("a")
    tap("right")
    tap("a", 60)  # the face editor
    return lines, frame[0], tap, frame


def open_editor():
    """A saved character (so the new game goes straight to the sheet) and the title's frame
    at which its keys open."""
    p, r = gc.run_with_report(["--headless", "--map", gc.SAVED_MAP, "--frames", "600"], timeout=1200)
    check(p.returncode == 0 and r["game_data"]["profile_slots_used"][0] == 1, "slot 0 was not saved: %s"
          % r["game_data"].get("profile_slots_used"), p)
    p, r = gc.run_with_report(["--headless", "--frames", "300"])
    opened = gc.title_events(r, "title_open")
    check(p.returncode == 0 and len(opened) == 1, "the title did not open: %s" % r["title"]["events"], p)
    return opened[0]["frame"] + gc.TITLE_KEYS


# The face's place on the editor's screen and the age slider's row (its knob a light bar).
FACE_BOX = (760, 100, 1200, 540)
AGE_ROW = (100, 230, 440, 260)
KNOB = (240, 240, 240)


def changed(a, b, box):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if a[y][x] != b[y][x])


def knob_x(image, box):
    """The middle of the knob's light pixels across the row, None without any."""
    x0, y0, x1, y1 = box
    xs = [x for y in range(y0, y1) for x in range(x0, x1) if image[y][x] == KNOB]
    return sum(xs) / len(xs) if xs else None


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
    shots = still + [moved]
    args = ["--headless", "--frames", str(moved + 5)]
    paths = [os.path.join(gc.SCRATCH, "face-%d.png" % s) for s in shots]
    for s, path in zip(shots, paths):
        args += ["--screenshot-at", str(s), path]
    p, r = gc.run_with_report(args, script="\n".join(lines) + "\n", timeout=1200)
    check(p.returncode == 0, "the run with the pad: %s" % r.get("exit_reason"), p)
    made = r["character_creation"]
    phases = made["face_edit_phases"]
    check([v for _, v in phases] == [1, 2] and phases[1][0] < still[0],
          "the face editor was not up on its main screen before %d: %s" % (still[0], phases), p)
    # The age (face parameter 101) went up by 5 a press from the first press on.
    ages = [(f, v) for f, id_, v in made["face_params"] if id_ == 101]
    before = [v for f, v in ages if f < pressed]
    after = [v for f, v in ages if f >= pressed]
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


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_face_check.py", "gloamward-face-check-")


if __name__ == "__main__":
    sys.exit(main())
