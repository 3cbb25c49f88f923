#!/usr/bin/env python3
"""What the hit reception and the bullets do to the player in the running game, read from the report.

    gloamward_combat_check.py <gloamward> <case>

Headless runs in the sample block (--map m10_00_00_00). The left-hand key (Left Shift) held
takes the player's action script to its guard, whose time-act raises the guard flag; the
report's player actions show the frames in which the hit reception's guard test was open
and the player's HP as it changed. The blow the guard meets is the sample enemy's own (the
enemy-blow variant, whose enemy strikes instead of shooting): its attack's time-act window
and hit sphere, the frame it hit the player. The enemy's shots stick where they hit: the
report lists the effects stuck on the player as they come.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
from gloamward_check import check  # noqa: E402
from gloamward_chr_actions_check import BLOW_VARIANT, LANDED, WINDS_UP, hp_lost_at, struck_visit  # noqa: E402

GUARD_STATE = 7
GUARD_ANIM = 706
# The share of a physical blow the bare hand's guard lets through (the sample's guard cut
# of the bare hand is 60 percent).
GUARD_PASSES = 0.4


def case_guard_holds_a_blow():
    # The enemy's own blow takes the standing player's HP whole in the frame its window
    # opens. Pressed as the enemy winds up, the left-hand key starts the guard (its state
    # and animation) and the guard test is open from then until the key is let go; the
    # enemy's blow from in front meets it and only the share the guard lets through lowers
    # the HP. Let go once that blow has been taken, the guard is over and the enemy's next
    # blow lands whole again.
    program = gc.program_with_variant(BLOW_VARIANT)
    p, r, blows = struck_visit(LANDED, program)
    whole = hp_lost_at(r, blows[0]["player_hit_frame"])
    check(blows[0]["player_hit_frame"] == blows[0]["first_frame"] and whole > 0,
          "the enemy's blow %s did not strike the standing player: %s" % (blows[0], r["player_actions"]["hp_changes"]), p)
    check(r["player_actions"]["action_flags"]["guarding"] == [], "a guard without the key: %s" %
          r["player_actions"]["action_flags"], p)

    script = LANDED + WINDS_UP + "3 down Left_Shift\n4 when player_actions.hp_changes >= 2\n8 up Left_Shift\n"
    p, r, blows = struck_visit(script, program)
    actions = r["player_actions"]
    guarded_blow, next_blow = blows[0], blows[1]
    entered = [f for s, f in actions["active_states"] if s == GUARD_STATE]
    check(entered and entered[0] < guarded_blow["first_frame"], "no guard before the blow at %d: %s" %
          (guarded_blow["first_frame"], actions["active_states"]), p)
    check([a for a, f in actions["action_anims"] if a == GUARD_ANIM], "the guard's animation did not play: %s" %
          actions["action_anims"], p)
    spans = actions["action_flags"]["guarding"]
    struck = guarded_blow["player_hit_frame"]
    check(len(spans) == 1 and spans[0][0] <= struck <= spans[0][1], "the guard test's span %s misses the blow %s" %
          (spans, guarded_blow), p)
    guarded = hp_lost_at(r, struck)
    check(0 < guarded < whole and abs(guarded - whole * GUARD_PASSES) <= 1,
          "the guarded blow took %d HP, the whole one %d (the guard lets %.0f%% through)" %
          (guarded, whole, GUARD_PASSES * 100), p)
    check(spans[0][1] < next_blow["player_hit_frame"] and hp_lost_at(r, next_blow["player_hit_frame"]) == whole,
          "the blow after the guard %s was let go: %s, HP %s" % (spans, next_blow, actions["hp_changes"]), p)
    print("whole blow %d HP, guarded %d HP (blow at %d, guard %s)" % (whole, guarded, struck, spans))


STUCK_SHOT = 211011
# The stuck shot deletes itself 2 s (60 frames) after it is made.
STUCK_FRAMES = 60
# The stick of the enemy's strike check: it places the player in front of the enemy by
# frame 790, where the enemy's shots hit it.
IN_FRONT = "600 axis pad.lx -0.4\n600 axis pad.ly 1\n790 axis pad.lx 0\n790 axis pad.ly 0\n"


def case_enemy_shot_sticks_in_the_player():
    # The enemy's shot carries the stick bit: every shot that hits the player (its HP
    # falls) leaves its stuck shot in a rigid-offset effect slot of the player, made in that
    # frame through the attach effect backend, and the stuck shot lets go after its 2 s.
    frames = 1000
    p, r = gc.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=IN_FRONT)
    check(p.returncode == 0, "exit code %d: %s" % (p.returncode, r.get("exit_reason")), p)
    actions = r["player_actions"]
    hp = actions["hp_changes"]
    hits = [f for (h, f), (before, _) in zip(hp[1:], hp) if h < before]
    check(len(hits) >= 3, "the enemy's shots hit the player only at %s" % hits, p)
    stuck = [f for e, part, f in actions["stuck_effects"] if e == STUCK_SHOT]
    check(len(stuck) == len(hits) and all(abs(s - h) <= 1 for s, h in zip(stuck, hits)),
          "shots stuck at %s, the player hit at %s" % (stuck, hits), p)
    check(STUCK_SHOT in gc.attach_effect_ids(p, "made"), "the stuck shot was not made: %s" %
          gc.attach_effect_ids(p, "asked"), p)
    tally = gc.effect_tallies(p).get(STUCK_SHOT)
    over = len([f for f in stuck if f <= frames - STUCK_FRAMES - 5])
    check(tally is not None and tally["made"] == len(stuck) and over <= tally["ended"] <= len(stuck),
          "%d shots stuck (%d of them over), their effects: %s" % (len(stuck), over, tally), p)
    print("shots stuck at %s" % stuck)


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_combat_check.py", "gloamward-combat-check-")


if __name__ == "__main__":
    sys.exit(main())
