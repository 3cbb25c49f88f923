#!/usr/bin/env python3
"""The characters' world in play: the local player's weapon wears as its blows land.

    gloamward_chr_world_check.py <gloamward> <case>

Headless runs of the sample's start block with scripted input (the pad's stick walks, the
right-hand key H strikes), read back from the end-of-run report ("chr_world": every change
of the durability of the weapons in the player's two right-hand slots; "player_actions":
the player's attacks with the characters each one hit).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
from gloamward_check import check  # noqa: E402

ENEMY = "c2230_0000"
# The sample start weapon's durability (full at the start) and its second weapon's.
START_DURABILITY = 100
SECOND_DURABILITY = 50


def case_weapon_durability_falls_as_it_hits():
    # The fight of the sample: the walk around the wall brings the enemy to the player,
    # who strikes with the right-hand key seven times; six blows land on the enemy (the
    # sixth kills it), the seventh finds nothing. Each blow that lands takes one point of
    # the start weapon's durability in the frames of that attack (the hit's wear of the
    # damage dispatch, for the local player's weapon in the hand that struck); the blow
    # that hits nothing takes none, and the second weapon, not in the hand, keeps its own.
    script = "600 axis pad.lx -0.4\n600 axis pad.ly 1\n790 axis pad.lx 0\n790 axis pad.ly 0\n" + gc.blows(800, 7)
    p, r = gc.run_with_report(["--headless", "--map", gc.SAVED_MAP, "--frames", "1100"], script=script, timeout=1200)
    check(p.returncode == 0 and "was not taken" not in p.stderr, "the fight: %s" % p.stderr[-2000:], p)
    wear = r.get("chr_world", {}).get("right_weapon_durability")
    check(wear, "no durability in the report: %s" % r.get("chr_world"), p)
    full = [f for f, first, second in wear if (first, second) == (START_DURABILITY, SECOND_DURABILITY)]
    check(full, "the weapons' durability at the start: %s" % wear, p)
    attacks = r["player_actions"]["attacks"]
    landed = [a for a in attacks if ENEMY in a["hits"]]
    missed = [a for a in attacks if not a["hits"]]
    check(len(landed) >= 3, "the player's blows did not land: %s" % attacks, p)
    after = [(f, first, second) for f, first, second in wear if f > full[0]]
    check(all(second == SECOND_DURABILITY for _, _, second in after), "the second weapon wore: %s" % wear, p)
    # One fall of one point per landed blow, inside that blow's frames, and no other.
    check([first for _, first, _ in after] == [START_DURABILITY - k for k in range(1, len(landed) + 1)],
          "the durability's changes %s for %d landed blows" % (after, len(landed)), p)
    for (f, _, _), attack in zip(after, landed):
        check(attack["first_frame"] <= f <= attack["last_frame"] + 1,
              "the wear at frame %d is not the blow's (%s)" % (f, attack), p)
    for attack in missed:
        check(not [f for f, _, _ in after if attack["first_frame"] <= f <= attack["last_frame"] + 1],
              "a blow that hit nothing wore the weapon: %s in %s" % (attack, wear), p)


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_chr_world_check.py", "gloamward-chr-world-check-")


if __name__ == "__main__":
    sys.exit(main())
