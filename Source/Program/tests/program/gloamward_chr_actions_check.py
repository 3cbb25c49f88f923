#!/usr/bin/env python3
"""What the characters' time-act action flags do in the running game, read from the report.

    gloamward_chr_actions_check.py <gloamward> <case>

Headless runs in the sample block (--map m10_00_00_00). The roll key (Space) released with
the stick at rest is a back-step request: the player's action script plays its back step,
whose time-act raises the untargetable flag (sub-type 8) through its first 0.5 s and the
gravity-off flag (sub-type 27) through its hop. The report's player actions show the spans
of frames in which the flag block the character rules read (the player's manager entry's)
held each bit, and those in which the player's gravity was suspended.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
from gloamward_check import check  # noqa: E402

BACK_STEP_ANIM = 705
BACK_STEP_STATE = 6
# The back step's time-act (30 frames a second): untargetable from its start to 0.5 s,
# gravity off from 0.1 s to 0.3 s.
SAFE_FRAMES = 15
HOP_FRAMES = (3, 9)
# Well after the world is in (its first HP report comes some 370 frames into a visit).
PRESS = 600
ENEMY = "c2230_0000"


def visit(frames, script="", extra=(), refused=False):
    """A visit; `refused`: the harness's blow is expected to be refused by the hit rules
    (the program says so), else every blow must be taken."""
    p, r = gc.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)] + list(extra),
                              script=script)
    check(p.returncode == 0, "exit code %d: %s" % (p.returncode, r.get("exit_reason")), p)
    check(("was not taken" in p.stderr) == refused, "the blow %s: %s" % ("was taken" if refused else "was refused",
                                                                        p.stderr[-1500:]), p)
    check(r.get("player_actions"), "no local player in the run", p)
    return p, r


def back_step_spans(p, r, press):
    """The back step the press started: the frame its state was entered and the spans of
    the untargetable and gravity-off bits (each must be one span)."""
    actions = r["player_actions"]
    entered = [f for s, f in actions["active_states"] if s == BACK_STEP_STATE and f > press]
    check(entered and entered[0] <= press + 3, "no back step after the press at %d: %s" % (press, actions["active_states"]), p)
    check([a for a, f in actions["action_anims"] if a == BACK_STEP_ANIM], "the back step's animation did not play: %s" %
          actions["action_anims"], p)
    flags = actions["action_flags"]
    safe = [s for s in flags["untargetable"] if s[0] >= entered[0]]
    hop = [s for s in flags["gravity_off"] if s[0] >= entered[0]]
    check(len(safe) == 1 and abs((safe[0][1] - safe[0][0] + 1) - SAFE_FRAMES) <= 1,
          "the untargetable span of the back step entered at %d: %s" % (entered[0], flags), p)
    check(len(hop) == 1 and abs((hop[0][1] - hop[0][0] + 1) - (HOP_FRAMES[1] - HOP_FRAMES[0])) <= 1 and
          safe[0][0] <= hop[0][0] <= hop[0][1] <= safe[0][1], "the gravity-off span: %s" % flags, p)
    return entered[0], safe[0], hop[0]


def case_back_step_flags_reach_the_rules():
    # Without a press no flag of the back step is up; with it, the untargetable bit is up
    # for the back step's first 15 frames and the gravity-off bit for its hop, in the block
    # the rules read; the gravity rule (the character's no-gravity test) follows the
    # gravity-off bit: suspended exactly in its frames, never before the back step.
    p, r = visit(PRESS + 60)
    flags = r["player_actions"]["action_flags"]
    check(flags["untargetable"] == [] and flags["gravity_off"] == [] and flags["gravity_suspended"] == [],
          "flags up without a back step: %s" % flags, p)
    p, r = visit(PRESS + 60, "%d tap Space\n" % PRESS)
    entered, safe, hop = back_step_spans(p, r, PRESS)
    suspended = r["player_actions"]["action_flags"]["gravity_suspended"]
    check(suspended == [hop], "gravity suspended in %s, the gravity-off bit in %s" % (suspended, hop), p)
    print("back step entered at %d: untargetable %s, gravity off %s" % (entered, safe, hop))


def case_back_step_takes_no_blow_in_its_invulnerable_frames():
    # The enemy's blow (the harness's strike of the map part's character on the player
    # through the damage dispatch, physical power 100) lowers the standing player's HP the
    # frame after it. A back step whose untargetable frames cover the blow's frame takes no
    # HP; one that has ended before the blow (its untargetable span over) takes it.
    blow = PRESS + 8
    strike = ["--hit-player-at", str(blow), ENEMY, "0"]

    def lowered(r, after):
        hp = r["player_actions"]["hp_changes"]
        return [(h, f) for (h, f), (before, _) in zip(hp[1:], hp) if h < before and f >= after]

    p, r = visit(blow + 40, extra=strike)
    struck = lowered(r, blow)
    check(struck and struck[0][1] <= blow + 2, "the blow at %d did not lower the standing player's HP: %s" %
          (blow, r["player_actions"]["hp_changes"]), p)
    p, r = visit(blow + 40, "%d tap Space\n" % PRESS, strike, refused=True)
    entered, safe, _ = back_step_spans(p, r, PRESS)
    check(safe[0] <= struck[0][1] <= safe[1], "the blow landed at %d, outside the untargetable span %s" %
          (struck[0][1], safe), p)
    check(lowered(r, PRESS) == [], "the back step took the blow in its invulnerable frames %s: %s" %
          (safe, r["player_actions"]["hp_changes"]), p)
    early = blow - SAFE_FRAMES - 12
    p, r = visit(blow + 40, "%d tap Space\n" % early, strike)
    _, over, _ = back_step_spans(p, r, early)
    check(over[1] < blow, "the early back step's span %s reaches the blow at %d" % (over, blow), p)
    check(lowered(r, blow), "the blow after the back step's invulnerable frames %s did not land: %s" %
          (over, r["player_actions"]["hp_changes"]), p)


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_chr_actions_check.py", "gloamward-chr-actions-check-")


if __name__ == "__main__":
    sys.exit(main())
