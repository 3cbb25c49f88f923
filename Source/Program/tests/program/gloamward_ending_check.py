#!/usr/bin/env python3
"""The sample's ending and the new cycle, read from the report.

    gloamward_ending_check.py <gloamward> <case>

Headless runs of the sample's second block (m10_01_00_00). Walking into its ending region
(the stick pushed right from the start) sets the ending flag; the in-world flow ends play
with the ending (the clear state, the next character type, the new cycle's flag clearing
that keeps the thousands group 6), the ending step plays the ending's movie with its
closing line (read off the screen), and play starts again on the new game's first map (m18_01_00_00) without
passing the title: the new cycle, where the character plays on as the ending's character
type with what it carried.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
import gloamward_text_check as text  # noqa: E402
from gloamward_check import check  # noqa: E402

BLOCK = "m10_01_00_00"
NEW_CYCLE_MAP = "m18_01_00_00"
ENDING_FLAG, KEPT_FLAG, BLOCK_FLAG = 20, 6000, 11010100
ENDING_LINE = "The vale sleeps. A new age begins."
# The ending's character type and the clear state of the first ending flag.
ENDING_CHR_TYPE, CLEAR_STATE = 8, 1
# Half a second after the world is shown, the stick pushed right for 4 s: the player walks
# into the ending region some 5 m away (in less than 4 s) and play ends there. Once the
# ending's line shows (the run's first caption), its picture.
WALK = "1 when player.track.world_shown_frame >= 0 within 1500\n16 axis pad.lx 1\n136 axis pad.lx 0\n"
SHOT = "137 when captions.0.0 > 0 within 1500\n142 shot %s\n"
# Where the caption's line stands on the screen, white over the clip's grey band.
LINE_BOX = (560, 635, 1280, 700)


def carried(r):
    return sorted((e["item_id"], e["category"], e["count"]) for e in r["game_data"]["player"]["inventory"])


def flag_changes(ending, flag):
    return [(f, on) for f, id_, on in ending["flags"] if id_ == flag]


def case_ending_region_ends_play_and_starts_a_new_cycle():
    # Standing at the start: no ending, play goes on on the block.
    p, before = gc.run_with_report(["--headless", "--map", BLOCK, "--frames", "600"])
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    e = before["ending"]
    check([v for _, v in e["requested"]] == [0] and e["ending_step_frames"] == [] and
          before["map"]["name"] == BLOCK and before["map"]["in_world"], "an ending without the region: %s" % e, p)
    check([on for _, on in flag_changes(e, BLOCK_FLAG)] == [False, True], "the block's entry flag: %s" % e["flags"], p)
    # Walked into the ending region.
    p, r = gc.run_with_report(["--headless", "--map", BLOCK, "--frames", "1600"], script=WALK, timeout=1200)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    e = r["ending"]
    requested = e["requested"]
    check([v for _, v in requested] == [0, 1, 0], "the ending request: %s" % requested, p)
    at = requested[1][0]
    # The ending state: the clear state of flag 20 and the next character type, taken by
    # the new cycle's character.
    check(e["clear_state"][-1] == [at, CLEAR_STATE], "the clear state: %s (ending at %d)" % (e["clear_state"], at), p)
    chr_types = [v for _, v in e["next_chr_type"]]
    check(chr_types == [-1, ENDING_CHR_TYPE, -1] and e["next_chr_type"][1][0] == at,
          "the next character type: %s" % e["next_chr_type"], p)
    check(e["chr_type"][-1][1] == ENDING_CHR_TYPE and e["chr_type"][-1][0] == e["next_chr_type"][2][0],
          "the new cycle's character type: %s" % e["chr_type"], p)
    # The flags: the ending flag never stays on, the kept record (group 6) came on with the
    # ending and stays on in the new cycle, the block's entry flag is cleared by the ending.
    check(all(not on for _, on in flag_changes(e, ENDING_FLAG)), "the ending flag stayed on: %s" % e["flags"], p)
    check(flag_changes(e, KEPT_FLAG) == [(1, False), (at, True)], "the kept flag: %s" % e["flags"], p)
    block = flag_changes(e, BLOCK_FLAG)
    check([on for _, on in block] == [False, True, False] and block[2][0] == at,
          "the block's entry flag was not cleared by the ending at %d: %s" % (at, e["flags"]), p)
    # The ending step ran after the request, and the ending's movie played its 4 s within
    # it, its closing line shown as its caption.
    steps = e["ending_step_frames"]
    check(len(steps) == 2 and at < steps[0] < steps[1], "the ending step: %s (ending at %d)" % (steps, at), p)
    movies = [m for m in r["movie"]["playing_frames"] if steps[0] <= m[0] <= steps[1]]
    check(len(movies) == 1 and movies[0][1] - movies[0][0] >= 100, "the ending's movie: %s (step %s)" %
          (r["movie"]["playing_frames"], steps), p)
    shown = [f for f, text in r["captions"] if text == ENDING_LINE]
    check(len(shown) == 1 and movies[0][0] <= shown[0] <= movies[0][1], "the ending's line: %s" % r["captions"], p)

    # The new cycle: play starts on the new game's first map after the ending step, and the
    # character carries what it carried.
    visits = r["player_visits"]
    check([v["map"] for v in visits] == [BLOCK, NEW_CYCLE_MAP] and visits[1]["world_shown_frame"] > steps[1],
          "the visits: %s (ending step %s)" % ([(v["map"], v["world_shown_frame"]) for v in visits], steps), p)
    check(r["map"]["name"] == NEW_CYCLE_MAP and r["map"]["in_world"] and r["map"]["playing"] == 1,
          "the new cycle's map: %s" % r["map"], p)
    check(carried(r) == carried(before), "the new cycle's inventory: %s, before %s" % (carried(r), carried(before)), p)
    # The same walk drawn: the ending's line on the screen while it shows.
    picture = os.path.join(gc.SCRATCH, "ending.png")
    p, drawn = gc.run_with_report(["--headless", "--map", BLOCK, "--frames", "1200"], script=WALK + SHOT % picture,
                                  timeout=1200, renderer="gl")
    check(p.returncode == 0 and os.path.exists(picture), "the drawn run's picture: exit code %d" % p.returncode, p)
    read = text.read(picture, LINE_BOX, bright=200)
    check(ENDING_LINE.lower() in " ".join(read.split()).lower(), "the ending's line on the screen reads %r" % read, p)


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_ending_check.py", "gloamward-ending-check-")


if __name__ == "__main__":
    sys.exit(main())
