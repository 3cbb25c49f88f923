#!/usr/bin/env python3
"""A rest at the bonfire refills the player's healing flasks, read from the report.

    gloamward_refill_check.py <gloamward> <case>

A headless run of the sample's start block with the rester's start: a settings file gives
"Game.InitEquipParamId" the sample's rester row (9002), the debug start whose only goods
are three healing flasks (goods 210, at most 20 to a stack, refilled at a rest). The
player walks into the first block's bonfire's reach, uses a flask from the inventory and
rests by the action button. The rest's script asks for the regeneration at the bonfire,
and the bonfire condition refills the flasks to the bonfire's replenish count. The
report's "player_actions" gives every change of a goods count ([goods, count, frame]),
"bonfires" the bonfire condition's replenish count and "event_info" the rest's frame.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
from gloamward_check import check  # noqa: E402

RESTER_ROW = 9002
FLASK = 210
FLASK_START = 3
FLASK_MAX = 20
BONFIRE = 1001960
REST_EVENT = 1117
# In the bonfire's reach (the walk ends at 685); the use's lines then hold until its
# screens and its effect are over, and the rest's press comes after them.
USE_AT = 700
REST_AFTER_USE = 40


def case_rest_refills_the_used_flasks_to_the_bonfire_count():
    # Used once, the flasks fall from the start's three to two and stay there until the
    # rest; within a few frames of the rest's event they are refilled to the bonfire's
    # replenish count, which is neither the start's count nor the stack's maximum.
    path = os.path.join(gc.SCRATCH, "rester.properties")
    with open(path, "w") as f:
        f.write("Game.InitEquipParamId=%d\n" % RESTER_ROW)
    use = gc.inventory_use_lines(USE_AT, 1)
    rest_press = USE_AT + 114 + REST_AFTER_USE
    script = gc.BONFIRE_WALK + "\n".join(use) + "\n%d tap pad.a\n" % rest_press
    p, r = gc.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(rest_press + 200),
                               "--TLsysprop", path], script=script)
    check(p.returncode == 0, "exit code %d: %s" % (p.returncode, p.stderr[-1500:]), p)
    check("still not true" not in p.stdout, "the input script waited in vain", p)
    a = r.get("player_actions")
    check(a is not None, "no local player in the run", p)
    flasks = [(count, frame) for goods, count, frame in a["goods_changes"] if goods == FLASK]
    bonfire = [c for c in r["bonfires"]["conditions"] if c["entity"] == BONFIRE]
    check(len(bonfire) == 1, "no condition for the sample bonfire: %s" % r["bonfires"], p)
    count = bonfire[0]["replenish_count"]
    check(FLASK_START < count < FLASK_MAX, "the bonfire's replenish count: %s" % bonfire[0], p)
    rest = gc.script_message(r["event_info"], 6, REST_EVENT)
    check(rest is not None and rest["param2"] == BONFIRE, "no rest at the bonfire: %s" % r["event_info"], p)
    check(len(flasks) == 2 and flasks[0][0] == FLASK_START - 1 and flasks[0][1] < rest["first_frame"],
          "the flask's use before the rest: %s (rest at %d)" % (flasks, rest["first_frame"]), p)
    check(flasks[1][0] == count and rest["first_frame"] <= flasks[1][1] <= rest["first_frame"] + 5,
          "the flasks after the rest at %d: %s, the bonfire's count %d" % (rest["first_frame"], flasks, count), p)
    print("flasks %d, used to %d at %d, refilled to %d at %d (rest at %d)" %
          (FLASK_START, flasks[0][0], flasks[0][1], flasks[1][0], flasks[1][1], rest["first_frame"]))


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_refill_check.py", "gloamward-refill-check-")


if __name__ == "__main__":
    sys.exit(main())
