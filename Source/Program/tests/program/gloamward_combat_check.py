#!/usr/bin/env python3
"""What the hit reception and the bullets do to the player in the running game, read from the report.

    gloamward_combat_check.py <gloamward> <case>

Headless runs in the sample block (--map m10_00_00_00). The left-hand key (Left Shift) held
takes the player's action script to its guard, whose time-act raises the guard flag; the
report's player actions show the frames in which the hit reception's guard test was open
and the player's HP as it changed. The enemy's blow is the harness's strike of the map
part's character on the player through the damage dispatch. The enemy's shots stick where
they hit: the report lists the effects stuck on the player as they come.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
from gloamward_check import check  # noqa: E402
from gloamward_chr_actions_check import ENEMY, PRESS, visit  # noqa: E402

GUARD_STATE = 7
GUARD_ANIM = 706
# The share of a physical blow the bare hand's guard lets through (the sample's guard cut
# of the bare hand is 60 percent).
GUARD_PASSES = 0.4


def blow_loss(p, r, blow):
    """The HP the blow at `blow` took (it must land within two frames)."""
    hp = r["player_actions"]["hp_changes"]
    lowered = [(before - h, f) for (h, f), (before, _) in zip(hp[1:], hp) if h < before and f >= blow]
    check(lowered and lowered[0][1] <= blow + 2, "the blow at %d did not lower the player's HP: %s" % (blow, hp), p)
    return lowered[0][0]


def case_guard_holds_a_blow():
    # The standing player takes the whole blow. Held, the left-hand key starts the guard
    # (its state and animation) and the guard test is open from then until the key is let
    # go; a blow from the enemy in front meets it and only the share the guard lets
    # through lowers the HP. Let go before the blow, the guard is over and the blow lands
    # whole again.
    blow = PRESS + 10
    strike = ["--hit-player-at", str(blow), ENEMY, "0"]
    p, r = visit(blow + 30, extra=strike)
    whole = blow_loss(p, r, blow)
    check(r["player_actions"]["action_flags"]["guarding"] == [], "a guard without the key: %s" %
          r["player_actions"]["action_flags"], p)

    p, r = visit(blow + 30, "%d down Left_Shift\n%d up Left_Shift\n" % (PRESS, blow + 20), strike)
    actions = r["player_actions"]
    entered = [f for s, f in actions["active_states"] if s == GUARD_STATE and f >= PRESS]
    check(entered and entered[0] <= PRESS + 3, "no guard after the press at %d: %s" % (PRESS, actions["active_states"]), p)
    check([a for a, f in actions["action_anims"] if a == GUARD_ANIM], "the guard's animation did not play: %s" %
          actions["action_anims"], p)
    spans = actions["action_flags"]["guarding"]
    check(len(spans) == 1 and spans[0][0] <= blow <= spans[0][1], "the guard test's span %s misses the blow at %d" %
          (spans, blow), p)
    guarded = blow_loss(p, r, blow)
    check(0 < guarded < whole and abs(guarded - whole * GUARD_PASSES) <= 1,
          "the guarded blow took %d HP, the whole one %d (the guard lets %.0f%% through)" %
          (guarded, whole, GUARD_PASSES * 100), p)

    p, r = visit(blow + 30, "%d down Left_Shift\n%d up Left_Shift\n" % (PRESS, blow - 6), strike)
    spans = r["player_actions"]["action_flags"]["guarding"]
    check(spans and spans[-1][1] < blow, "the guard let go at %d still open at the blow: %s" % (blow - 6, spans), p)
    check(blow_loss(p, r, blow) == whole, "the blow after the guard was let go: %s" %
          r["player_actions"]["hp_changes"], p)
    print("whole blow %d HP, guarded %d HP" % (whole, guarded))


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
