#!/usr/bin/env python3
"""What the characters' time-act action flags do in the running game, read from the report.

    gloamward_chr_actions_check.py <gloamward> <case>

Headless runs in the sample block (--map m10_00_00_00). The roll key (Space) released with
the stick at rest is a back-step request: the player's action script plays its back step,
whose time-act raises the untargetable flag (sub-type 8) through its first 0.5 s and the
gravity-off flag (sub-type 27) through its hop. The report's player actions show the spans
of frames in which the flag block the character rules read (the player's manager entry's)
held each bit, and those in which the player's gravity was suspended. The blows are the
sample enemy's own (the enemy-blow variant): the report lists each of its attack
instances, the frame it hit the player and how near it came.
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


def visit(frames, script="", extra=(), program=None):
    """A visit of the sample block, headless; the picture is never read, so no frame is drawn."""
    p, r = gc.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)] + list(extra),
                              script=script, program=program, draw_before_shots=1)
    check(p.returncode == 0, "exit code %d: %s" % (p.returncode, r.get("exit_reason")), p)
    check(r.get("player_actions"), "no local player in the run", p)
    return p, r


# The enemy-blow variant's enemy strikes instead of shooting: its attack animation
# (ENEMY_ATTACK_ANIM) opens its attack slot for its blow (behaviour ENEMY_BLOW, one sphere
# of ENEMY_REACH m around a point 1.5 m up its body) 0.4 s to 0.5 s into it. Standing at the
# start, the player meets it once the enemy has come to fight it, some 1200 frames into
# the visit; it strikes about once a second from then on.
BLOW_VARIANT = "enemy-blow"
ENEMY_ATTACK_ANIM = 3000
ENEMY_BLOW = 200000101
ENEMY_REACH = 4.5
STRUCK_FRAMES = 1800
# Conditions of an input script: the player is in the world, the enemy has begun its
# attack (its first: the animation stays on from one strike to the next).
LANDED = "1 when player.landed = true\n"
WINDS_UP = "2 when characters_now.%s.upper_anim = %d\n" % (ENEMY, ENEMY_ATTACK_ANIM)


def struck_visit(script, program):
    """A visit of the enemy-blow variant where the enemy strikes the player: the enemy's
    blows (its attack instances of ENEMY_BLOW, each with the frame it hit the player, -1
    none, and how near its centre came) and the player's HP changes."""
    p, r = visit(STRUCK_FRAMES, script, program=program)
    enemy = [c for c in r["character_actions"] if c["character"] == ENEMY]
    check(enemy, "no %s in the run" % ENEMY, p)
    blows = [a for a in enemy[0]["attacks"] if a["behavior"] == ENEMY_BLOW]
    check(len(blows) >= 2, "the enemy struck %d times: %s" % (len(blows), enemy[0]["attacks"]), p)
    return p, r, blows


def hp_lost_at(r, frame):
    """The HP the player lost in the frame (0: none)."""
    hp = r["player_actions"]["hp_changes"]
    return sum(before - h for (h, f), (before, _) in zip(hp[1:], hp) if f == frame and h < before)


def back_step_spans(p, r, press):
    """The back step the press at frame `press` started (0: the run's first back step):
    the frame its state was entered and the spans of the untargetable and gravity-off
    bits (each must be one span)."""
    actions = r["player_actions"]
    entered = [f for s, f in actions["active_states"] if s == BACK_STEP_STATE and f > press]
    check(entered and (press == 0 or entered[0] <= press + 3), "no back step after the press at %d: %s" %
          (press, actions["active_states"]), p)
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
    # The enemy's own blow (its attack's time-act window and hit sphere) lowers the standing
    # player's HP in the frame it opens. A back step begun as the enemy winds up (the roll
    # key as its attack animation starts) covers the blow's window with its untargetable
    # frames: the blow passes the player as near as it struck the standing one, hits
    # nothing and takes no HP. The enemy's next blow comes after the back step's
    # untargetable frames and lands.
    program = gc.program_with_variant(BLOW_VARIANT)
    p, r, blows = struck_visit(LANDED, program)
    first = blows[0]
    whole = hp_lost_at(r, first["player_hit_frame"])
    check(first["player_hit_frame"] == first["first_frame"] and whole > 0,
          "the enemy's blow %s did not strike the standing player: %s" % (first, r["player_actions"]["hp_changes"]), p)
    check(first["nearest_to_player"] <= ENEMY_REACH, "the blow struck from beyond its reach: %s" % first, p)
    p, r, blows = struck_visit(LANDED + WINDS_UP + "3 tap Space\n", program)
    entered, safe, _ = back_step_spans(p, r, 0)
    missed, next_blow = blows[0], blows[1]
    check(safe[0] <= missed["first_frame"] and missed["last_frame"] <= safe[1],
          "the blow's window %d-%d is not inside the untargetable span %s" %
          (missed["first_frame"], missed["last_frame"], safe), p)
    check(missed["player_hit_frame"] == -1 and abs(missed["nearest_to_player"] - first["nearest_to_player"]) < 0.05,
          "the blow in the back step's invulnerable frames: %s (the standing player's: %s)" % (missed, first), p)
    hp = r["player_actions"]["hp_changes"]
    check([f for (h, f), (before, _) in zip(hp[1:], hp) if h < before and f <= safe[1]] == [],
          "the back step took HP in its invulnerable frames %s: %s" % (safe, hp), p)
    check(next_blow["first_frame"] > safe[1] and next_blow["player_hit_frame"] == next_blow["first_frame"] and
          hp_lost_at(r, next_blow["player_hit_frame"]) == whole,
          "the blow after the untargetable span %s: %s, HP %s" % (safe, next_blow, hp), p)
    print("blow window %d-%d inside the untargetable span %s; the next blow at %d took %d HP" %
          (missed["first_frame"], missed["last_frame"], safe, next_blow["first_frame"], whole))


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_chr_actions_check.py", "gloamward-chr-actions-check-")


if __name__ == "__main__":
    sys.exit(main())
