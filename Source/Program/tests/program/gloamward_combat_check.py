#!/usr/bin/env python3
"""What the hit reception does with the player's guard in the running game, read from the report.

    gloamward_combat_check.py <gloamward> <case>

Headless runs in the sample block (--map m10_00_00_00). The left-hand key (Left Shift) held
takes the player's action script to its guard, whose time-act raises the guard flag; the
report's player actions show the frames in which the hit reception's guard test was open
and the player's HP as it changed. The enemy's blow is the harness's strike of the map
part's character on the player through the damage dispatch.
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


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_combat_check.py", "gloamward-combat-check-")


if __name__ == "__main__":
    sys.exit(main())
