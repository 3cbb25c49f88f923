#!/usr/bin/env python3
"""A blow's hit spark is seen where the blow met the world.

    gloamward_hit_spark_check.py <gloamward> <case>

Headless runs drawn with OpenGL (Mesa's software renderer), the characters hidden so that
only the world and its effects are drawn: at the start the player faces the end of the
start block's wall (the one that hides the start from the block's enemy, at the left of the
start view), within the reach of its right-hand weapon. The right shoulder swings it: the
attack's sphere meets the wall, the map parts' hit reaction (kind 0, selector 0, the floor
part's material 0) starts the map-hit spark 100000000 of block m10_00's effect binder at the
contact point, and the report lists it ("detached_effects": the effect, the frame, the
place). Pictures of a run of frames around the blow, against the same frames of a run
without it, show the spark (a 0.4 m additive billboard of a pale orange, 0.3 s) around the
contact point's projected place while it lives, and nothing there once it has gone.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
from gloamward_check import check  # noqa: E402

SPARK = 100000000
# The wall's box (x, y, z from and to): the end of it the blow meets.
WALL = ((-1.3, 0.3), (0.0, 3.0), (4.3, 4.5))
# The attack's sphere: 2 m about a point 1.5 m above the player.
REACH = 2.0
# The spark's life in frames (0.3 s), and the pictures' frames relative to the press.
LIFE = 9
SHOTS = list(range(4, 41, 2))
# Around the projected contact point: the radius (pixels) looked at, the least number of
# the spark's pixels there while it lives, and how far their middle may lie from the point
# (the wall in front hides the half of the billboard that stands in it).
RADIUS = 70
SPARK_PIXELS = 400
OFF_CENTRE = 45


def is_spark(pixel):
    """A pixel of the spark's pale orange (0.7, 0.6, 0.35) added over the sky's grey or the
    wall's blue-grey: red leads green, green leads blue, red well above blue. The floor's
    green, the wall's blue-grey and the sky's grey are none."""
    r, g, b = pixel[:3]
    return r >= 150 and r >= g >= b and r - b >= 60


def spark_pixels(image, at):
    width, height, rows = image
    x0, y0 = at
    return [(x, y) for y in range(max(0, y0 - RADIUS), min(height, y0 + RADIUS + 1))
            for x in range(max(0, x0 - RADIUS), min(width, x0 + RADIUS + 1))
            if (x - x0) ** 2 + (y - y0) ** 2 <= RADIUS ** 2 and is_spark(rows[y][x])]


def drawn_run(press, blow):
    """A headless drawn run, the characters hidden, that presses the right shoulder at frame
    `press` when `blow` (the press waits until the world is shown); pictures at the frames
    SHOTS after `press`. Returns the process, the report and the pictures by frame."""
    shown = os.path.join(gc.SCRATCH, "world-shown")
    if os.path.exists(shown):
        os.remove(shown)
    script = "%d wait %s\n" % (press - 10, shown)
    if blow:
        script += "%d down pad.rb\n%d up pad.rb\n" % (press, press + 6)
    frames = [press + s for s in SHOTS]
    # Fixed step: the run without the press must keep the view of the run with it to the
    # thousandth, and the spark's life is counted in frames of a step's game time each.
    args = [gc.FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", str(frames[-1] + 2), "--hide-characters"]
    paths = {}
    for f in frames:
        paths[f] = os.path.join(gc.SCRATCH, "%s-%d.png" % ("blow" if blow else "still", f))
        args += ["--screenshot-at", str(f), paths[f]]
    # Drawn from DRAW_BEFORE_SHOTS frames before the first picture on (the spark's whole life).
    p, r = gc.run_with_report(args, script=script, marks=[(gc.WORLD_SHOWN_LINE, 1, shown)],
                              draw_before_shots=gc.DRAW_BEFORE_SHOTS)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(all(os.path.exists(path) for path in paths.values()), "pictures missing", p)
    return p, r, {f: gc.read_png(path) for f, path in paths.items()}


def case_player_blow_on_the_wall_shows_its_spark():
    # The press waits for the world to be shown; where the wait held it (a world shown
    # late) the spark comes after the pictures: the blow is pressed again later.
    press = 600
    for _ in range(3):
        p, r, blow = drawn_run(press, True)
        sparks = [d for d in r["detached_effects"] if d["effect"] == SPARK]
        check(len(sparks) == 1 and sparks[0]["made"], "the blow's spark: %s" % r["detached_effects"], p)
        spark = sparks[0]
        if press + SHOTS[0] < spark["frame"] and spark["frame"] + 16 <= press + SHOTS[-1]:
            break
        shown = gc.world_shown_frame(r)
        press = max(press, (shown or press) + 40, spark["frame"] + 40)
    else:
        check(False, "the spark came outside the pictures three times: %s" % spark, p)
    # The blow was the player's: one attack of its weapon, the spark within its frames and
    # reach, on the end of the wall.
    attacks = r["player_actions"]["attacks"]
    check(len(attacks) == 1 and attacks[0]["slot"] == 0, "the player's attacks: %s" % attacks, p)
    attack = attacks[0]
    at = spark["at"]
    check(attack["first_frame"] - 2 <= spark["frame"] <= attack["last_frame"],
          "the spark at frame %d, the attack in frames %d-%d" % (spark["frame"], attack["first_frame"],
                                                                 attack["last_frame"]), p)
    check(math.dist(at, attack["at"]) <= REACH + 1e-3, "the spark %s out of the attack's reach %s" % (at, attack["at"]), p)
    check(all(lo - 0.01 <= v <= hi + 0.01 for v, (lo, hi) in zip(at, WALL)), "the spark %s is not on the wall" % at, p)
    width, height, _ = next(iter(blow.values()))
    point = gc.project_on_screen(r["camera"], at, width, height)
    check(point is not None, "the contact point %s is not in the view %s" % (at, r["camera"]), p)
    # Without the press: no spark, and the same view.
    q, s, still = drawn_run(press, False)
    check(not [d for d in s["detached_effects"] if d["effect"] == SPARK], "a spark without the blow: %s" %
          s["detached_effects"], q)
    check(all(abs(a - b) < 1e-3 for key in ("position", "world_rows") for a, b in zip(r["camera"][key], s["camera"][key])),
          "the view moved between the runs: %s / %s" % (r["camera"], s["camera"]), q)
    living = [f for f in blow if 1 <= f - spark["frame"] <= LIFE - 3]
    gone = [f for f in blow if f - spark["frame"] >= LIFE + 5]
    check(living and gone, "no pictures while the spark lives or after: spark at %d, pictures %s" %
          (spark["frame"], sorted(blow)), p)
    for f in living:
        seen = spark_pixels(blow[f], point)
        check(len(seen) >= SPARK_PIXELS, "frame %d: %d pixels of the spark around %s" % (f, len(seen), point), p)
        middle = (sum(x for x, _ in seen) / len(seen), sum(y for _, y in seen) / len(seen))
        check(math.dist(middle, point) <= OFF_CENTRE, "frame %d: the spark's pixels centre on %s, the contact point "
              "shows at %s" % (f, middle, point), p)
        quiet = spark_pixels(still[f], point)
        check(len(quiet) < 20, "frame %d without the blow: %d pixels of the spark's colour" % (f, len(quiet)), q)
    for f in gone:
        left = spark_pixels(blow[f], point)
        check(len(left) < 20, "frame %d, the spark gone: %d pixels of its colour" % (f, len(left)), p)


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_hit_spark_check.py", "gloamward-hit-spark-check-")


if __name__ == "__main__":
    sys.exit(main())
