#!/usr/bin/env python3
"""What the event scripts change in the world as a player meets it: the real gloamward on
the sample block (m10_00_00_00), driven by scripted input and checked through its
end-of-run report ("world_items") and its pictures.

    gloamward_events_check.py <gloamward> <case>

The old bell stands beside the question's region: a bronze bell in a wooden frame (map
piece m0003B0 at (-8.6, 0, 6.6), north of the walk to the sign) and a collision part far
below the floor, both under the bell's group id 1000550. The question's yes
("Ring the old bell?") hides the group's map pieces and disables its collisions
(the scripts' group calls); its no leaves them.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as g  # noqa: E402
import gloamward_world_check as world  # noqa: E402

SAMPLE = ["--headless", "--map", "m10_00_00_00"]
# The group's state rows: [frame, pieces, pieces shown, collisions, collisions enabled].
WHOLE = [1, 1, 1, 1]
HIDDEN = [1, 0, 1, 0]


# The picture after either answer (both come before it; the checks say so when not), and
# the part of it where the bell stands, right of the dialog: the bell's bronze and its
# frame's wood fill thousands of its pixels; nothing else in it is warm (the floor is
# green, the wall blue-grey, the sky grey).
SHOT = 860
BELL_BOX = (1000, 260, 1280, 620)


def bell_run(answer_taps, frames, shot=None, program=None):
    args = SAMPLE + ["--frames", str(frames)] + world.ANSWER_UNTIL
    if shot:
        # Fixed step: the answer's presses and the picture go by frames of the fixed step's
        # timeline (the window check bell_stands_until_the_yes_rings_it plays the same on
        # the wall clock, waiting on the report).
        args = [g.FIXED_STEP] + args + ["--hide-characters", "--screenshot-at", str(SHOT), shot]
    # Only the frames before the picture are drawn: it is the only one read.
    return g.run_with_report(args, script=world.TO_THE_QUESTION + "640 tap pad.a\n" + answer_taps,
                             program=program, dialogs=True, draw_before_shots=g.DRAW_BEFORE_SHOTS if shot else None)


def bell_states(w, p):
    """The group's rows once its block is in (pieces counted)."""
    rows = [row for row in w.get("bell_group", []) if row[1] > 0]
    g.check(rows, "no bell group in the report: %s" % w.get("bell_group"), p)
    return rows


def answered_at(w, answer, p):
    frames = [f for f, t, a in world.dialogs_of(w, world.QUESTION_TEXT) if a == answer]
    g.check(frames, "the question was not answered %d: %s" % (answer, w["dialogs"]), p)
    return frames[0]


def bell_in_bell_box(path):
    _, _, rows = g.read_png(path)
    x0, y0, x1, y1 = BELL_BOX

    def warm(pixel):
        r, gr, b = pixel[:3]
        return r >= 40 and r >= gr + 12 and gr >= b + 6
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if warm(rows[y][x]))


YES = "700 tap pad.a\n"
NO = "700 tap pad.right\n720 tap pad.a\n"


def case_question_yes_hides_the_bell_group():
    # The bell's piece and collision stand whole from the start; the yes to the question
    # takes the piece's event show bit and the collision's enabled bit away in the frame
    # the handler sets the question's flag, and they stay so. The no changes neither.
    for answer, taps, hides in [("yes", YES, True), ("no", NO, False)]:
        p, r = bell_run(taps, 860)
        g.check(p.returncode == 0, "%s: exit code %d" % (answer, p.returncode), p)
        w = world.world_items(r, p)
        rows = bell_states(w, p)
        g.check(rows[0][1:] == WHOLE, "%s: the bell did not stand whole: %s" % (answer, rows), p)
        flag = world.flag_frame(w, world.QUESTION_FLAG)
        if hides:
            g.check(flag > 0, "yes: the question's flag did not come on: %s" % w["flags_on"], p)
            g.check(len(rows) == 2 and rows[1][1:] == HIDDEN and rows[1][0] == flag,
                    "yes: the bell group after the yes at %d: %s" % (flag, rows), p)
        else:
            answered_at(w, 2, p)
            g.check(flag == -1 and len(rows) == 1, "no: the bell group changed: %s (flag %d)" % (rows, flag), p)
    # Where no bell stands (the variant without map pieces writes none) the same yes finds
    # no group and changes nothing.
    p, r = bell_run(YES, 860, program=g.program_with_variant("no-map-pieces"))
    w = world.world_items(r, p)
    g.check(world.flag_frame(w, world.QUESTION_FLAG) > 0 and all(row[1:] == [0, 0, 0, 0] for row in w["bell_group"]),
            "the group without the bell: %s" % w["bell_group"], p)


def case_question_yes_takes_the_bell_out_of_the_picture():
    # As the player sees it (characters not drawn): after the no the bell still hangs in its
    # frame right of where the dialog was; after the yes that place holds no bronze or wood.
    counts = {}
    for answer, taps, code in [("yes", YES, 1), ("no", NO, 2)]:
        shot = os.path.join(g.SCRATCH, "bell-%s.png" % answer)
        p, r = bell_run(taps, SHOT + 5, shot)
        g.check(p.returncode == 0 and os.path.exists(shot), "%s: no picture (exit code %d)" % (answer, p.returncode), p)
        w = world.world_items(r, p)
        g.check(answered_at(w, code, p) < SHOT, "%s: answered after the picture: %s" % (answer, w["dialogs"]), p)
        counts[answer] = bell_in_bell_box(shot)
    g.check(counts["no"] > 2000, "the bell is not in the picture after the no: %s" % counts, None)
    g.check(counts["yes"] == 0, "the bell is still in the picture after the yes: %s" % counts, None)


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    try:
        return g.run_case_from_arguments(CASES, "gloamward_events_check.py", "gloamward-events-")
    except g.Skipped as e:
        print("skipped %s: %s" % (sys.argv[2], e))
        return g.SKIPPED


if __name__ == "__main__":
    sys.exit(main())
