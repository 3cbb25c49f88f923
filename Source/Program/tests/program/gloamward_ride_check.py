#!/usr/bin/env python3
"""Riding a moving map object in play: the real gloamward on the sample block
(m10_00_00_00), driven by scripted pad input and checked through its end-of-run report
("ride": the map object under the player's feet, the sample platform's body position, and
every fifth frame the player stood on a map object, its position and that body's).

    gloamward_ride_check.py <gloamward> <case>

The block's moving platform (o1005_platform, a 2 m slab on the ground whose centre rests
at (-5, 0, -4) for 4 s) then goes 3 m along -x and back in 6 s, over and over.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as g  # noqa: E402

SAMPLE = ["--headless", "--map", "m10_00_00_00"]
PLATFORM = "o1005_platform"
REST_X = -5.0
TRAVEL = 3.0
# From the start (-1.5, 6): the camera turned to look along -x, a walk ahead to x -5; the
# camera turned to look along -z, a walk ahead to z -1.5 (1.5 m north of the platform's rest
# place); once the platform has been out and is back at rest, a walk ahead until the player
# stands on it and 20 frames on (0.5 m past its edge); then nothing.
TO_THE_PLATFORM = """\
600 axis pad.rx 1
601 when camera.world_rows.8 <= -0.97 within 600
602 axis pad.rx 0
610 axis pad.ly 1
611 when player.position.0 <= -5.0 within 400
612 axis pad.ly 0
620 axis pad.rx 1
621 when camera.world_rows.10 <= -0.97 within 600
622 axis pad.rx 0
630 axis pad.ly 1
631 when player.position.2 <= -1.5 within 400
632 axis pad.ly 0
640 when ride.platform.0 <= -7.5 within 400
641 when ride.platform.0 >= -5.01 within 400
642 axis pad.ly 1
643 when ride.on_platform >= 1 within 120
664 axis pad.ly 0
"""
# Frames after the keys are let go before the player counts as standing still.
SETTLE = 20
RIDE_FRAMES = 1900


def case_player_is_carried_by_the_moving_platform():
    # On the platform with no key held, the player goes where the platform goes: over the
    # samples after it came to rest on it, its place less the platform's stays the same
    # while the platform travels on.
    p, r = g.run_with_report(SAMPLE + ["--frames", str(RIDE_FRAMES)], script=TO_THE_PLATFORM, timeout=1200)
    g.check(p.returncode == 0 and "still not true" not in p.stdout, "exit code %d" % p.returncode, p)
    ride = r["ride"]
    g.check(ride["platform_found"], "the platform is not in the world: %s" % ride, p)
    samples = ride["samples"]
    g.check(samples, "the player never stood on a map object: %s" % ride, p)
    # The keys are let go 20 frames after the first frame on it.
    boarded = samples[0]["frame"] + 20
    still = [s for s in samples if s["frame"] >= boarded + SETTLE]
    for s in still[::6]:
        print("frame %d: player %s, platform %s" % (s["frame"], [round(v, 2) for v in s["player"]],
                                                     [round(v, 2) for v in s["body"]]))
    g.check(len(still) >= 2, "the player stood on the platform only at %s" % [s["frame"] for s in samples], p)
    # The farthest the platform took the player from where it stood still.
    first = still[0]
    far = max(still, key=lambda s: abs(s["body"][0] - first["body"][0]))
    moved = [far["body"][k] - first["body"][k] for k in (0, 2)]
    carried = [far["player"][k] - first["player"][k] for k in (0, 2)]
    g.check(abs(moved[0]) >= 0.8 * TRAVEL,
            "the platform moved only %s under the player (frames %d to %d)" % (moved, first["frame"], still[-1]["frame"]),
            p)
    start = [first["player"][k] - first["body"][k] for k in (0, 2)]
    for s in still:
        offset = [s["player"][k] - s["body"][k] for k in (0, 2)]
        g.check(all(abs(offset[i] - start[i]) < 0.15 for i in (0, 1)),
                "at frame %d the player %s is not carried by the platform %s (it stood %s off it at %d)" %
                (s["frame"], s["player"], s["body"], start, first["frame"]), p)
    g.check(abs(carried[0] - moved[0]) < 0.15, "the player moved %s, the platform %s" % (carried, moved), p)
    print("carried %.2f m along x while the platform moved %.2f m" % (carried[0], moved[0]))


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    """One case on one program."""
    return g.run_case_from_arguments(CASES, "gloamward_ride_check.py", "gloamward-ride-")


if __name__ == "__main__":
    sys.exit(main())
