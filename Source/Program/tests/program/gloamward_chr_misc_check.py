#!/usr/bin/env python3
"""The follow camera among the characters: it keeps out of an enemy's territory.

    gloamward_chr_misc_check.py <gloamward> <case>

Headless runs of the sample's start block, read back from the end-of-run report ("camera":
the view camera's position; "world"."characters": the placed characters' positions).
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
from gloamward_check import check  # noqa: E402

ENEMY = "c2230_0000"
# The territory variant's radius around the enemy's camera point (tools/sampledata,
# kSampleTerritoryRadius), and that point's height on its model.
TERRITORY_RADIUS = 14.0
CAMERA_POINT_HEIGHT = 1.0


def camera_and_territory(program):
    """The camera's distance from the enemy's camera point and the player's, after the
    player has stood at the start long enough for the camera to settle behind it."""
    p, r = gc.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "500"], program=program,
                              timeout=900)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    camera = (r.get("camera") or {}).get("position")
    player = (r.get("player") or {}).get("position")
    enemies = [c for c in (r.get("world") or {}).get("characters", []) if c["name"] == ENEMY]
    check(camera and player and len(enemies) == 1, "no camera, player or enemy: %s" % r.get("world"), p)
    at = enemies[0]["position"]
    point = [at[0], at[1] + CAMERA_POINT_HEIGHT, at[2]]
    return p, math.dist(camera, point), math.dist(player, point)


def case_camera_keeps_out_of_the_enemys_territory():
    # The start stands about 9 m from the enemy, and the camera settles 4 m behind the
    # player: in the plain sample that is within 14 m of the enemy. In the territory variant
    # the enemy's camera point (its action point of dummy polygon 228, published by its
    # action-point slot with the radius of its NpcParam row) marks 14 m around it as a
    # territory: the follow camera, reading the action points, backs out along its view
    # line to the territory's edge, while the player stays inside it.
    p, plain, _ = camera_and_territory(None)
    check(plain < TERRITORY_RADIUS - 1.0, "the plain sample's camera is already %.3f m from the enemy" % plain, p)
    p, kept, player = camera_and_territory(gc.program_with_variant("territory"))
    check(player < TERRITORY_RADIUS - 1.0, "the player stands %.3f m from the enemy, not in its territory" % player, p)
    check(kept >= TERRITORY_RADIUS - 1e-3, "the camera stays %.3f m from the enemy, inside its territory" % kept, p)
    check(kept < TERRITORY_RADIUS + 0.5, "the camera backed out %.3f m, past the territory's edge" % kept, p)


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_chr_misc_check.py", "gloamward-chr-misc-check-")


if __name__ == "__main__":
    sys.exit(main())
