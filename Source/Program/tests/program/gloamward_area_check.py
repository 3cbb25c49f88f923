#!/usr/bin/env python3
"""The status icons of the HUD and a boss kill's humanity drop, in play.

    gloamward_area_check.py <gloamward> <case>

The report's "hud_notices"."state_icons" gives each change of the icons the HUD's
state-icon row shows (its first five cells, -1 where one shows none; "shown") and of the
local player's nine icon records (their effect ids; "records"), and where the row's cells
stand on the 1280 x 720 screen ("rects"). "chr_world"."area_counters" gives each change of
the area table's humanity counters ([frame, row, points, level, ...]) and
"chr_world"."humanity" each change of the player's humanity.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
from gloamward_check import check  # noqa: E402

ENEMY = "c2230_0000"
STRONG_POISON = 223301  # one blow poisons: a build-up of 1000, 10 s
POISON_ICON = 2601  # a green drop
POISON_SLOT = 0
CASTER_ROW = 9001
CASTER_SPELL = 3013  # its effect lasts 1 s
BUFF_ICON = 2602  # a golden sun
BOSS = "c2230_0060"
BOSS_AREA_ROW = 1000800
BOSS_THRESHOLD = 2  # level 0's; the boss's lot draws 2 goods
HIT = 650
# On the wall clock a slow frame takes more of the game's time than its step, so an
# effect's seconds pass in fewer frames than at 30 a second.
WALL_CLOCK = os.environ.get("GW_CHECK_WALL_CLOCK") == "1"


def lasted(frames, seconds):
    """Whether a span of frames is an effect's seconds: exactly (within 3 frames) at 30
    frames a second on the fixed-step clock, no more than that and at least a third of it
    on the wall clock."""
    full = 30 * seconds
    return frames is not None and (abs(frames - full) <= 3 if not WALL_CLOCK else full / 3 <= frames <= full + 3)


def shown_runs(changes, icon):
    """The frame spans [first, last) in which the row's first cell showed the icon (last is
    None while it still showed at the end)."""
    runs, start = [], None
    for row in changes:
        frame, first = row[0], row[1]
        if first == icon and start is None:
            start = frame
        elif first != icon and start is not None:
            runs.append((start, frame))
            start = None
    if start is not None:
        runs.append((start, None))
    return runs


def green_drop_pixels(path, rect):
    """The pixels of the picture inside the cell's rectangle that are the poison icon's
    green (strong green, little red and blue)."""
    width, height, rows = gc.read_png(path)
    sx, sy = width / 1280.0, height / 720.0
    left, top, right, bottom = [int(round(v)) for v in rect]
    count = 0
    for y in range(int(top * sy), int(bottom * sy)):
        for x in range(int(left * sx), int(right * sx)):
            r, g, b = rows[y][x]
            if g > 170 and r < 110 and b < 120:
                count += 1
    return count


def case_poisoned_player_sees_the_poison_icon_until_it_ends():
    # After frame 650 the sample enemy's blow carries the strong poison: the player's
    # poison resistance gives way at once and the poison stays on the player for its 10 s.
    # The HUD's state-icon row shows the poison's icon in its first cell from the blow on
    # and not once the poison has ended; the player's game data keeps the poison in its
    # icon record 0 as long. In the picture the cell shows the icon's green drop while the
    # poison is on, and no green once it has ended.
    on_shot = os.path.join(gc.SCRATCH, "poisoned.png")
    off_shot = os.path.join(gc.SCRATCH, "recovered.png")
    on_at, off_at = HIT + 60, HIT + 30 * 10 + 60
    p, r = gc.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(off_at + 5),
                               "--hit-player-at", str(HIT), ENEMY, str(STRONG_POISON),
                               "--screenshot-at", str(on_at), on_shot, "--screenshot-at", str(off_at), off_shot])
    check(p.returncode == 0, "exit code %d: %s" % (p.returncode, p.stderr[-1500:]), p)
    check("was not taken" not in p.stderr, "the blow: %s" % p.stderr[-2000:], p)
    icons = r["hud_notices"]["state_icons"]
    runs = shown_runs(icons["shown"], POISON_ICON)
    check(len(runs) == 1, "the poison icon's spans in the row: %s" % icons["shown"], p)
    start, end = runs[0]
    check(HIT <= start <= HIT + 3, "the poison icon showed from frame %d, not at the blow (%d)" % (start, HIT), p)
    check(end is not None and lasted(end - start, 10),
          "the poison icon did not go when the poison ended: %s" % icons["shown"], p)
    check(all(row[2:] == [-1, -1, -1, -1] for row in icons["shown"]), "other icons in the row: %s" % icons["shown"], p)
    records = [(row[0], row[1 + POISON_SLOT]) for row in icons["records"]]
    kept = [f for f, effect in records if effect == STRONG_POISON]
    check(kept and abs(kept[0] - start) <= 2, "the poison's icon record: %s" % icons["records"], p)
    check(records[-1][1] == -1 and abs(records[-1][0] - end) <= 2,
          "the poison's record did not go with its icon at %d: %s" % (end, icons["records"]), p)
    rect = icons["rects"][0]
    check(len(rect) == 4 and rect[2] - rect[0] >= 24 and rect[3] - rect[1] >= 24, "the first cell: %s" % rect, p)
    on, off = green_drop_pixels(on_shot, rect), green_drop_pixels(off_shot, rect)
    # The drop fills some 300 of the cell's 1024 pixels.
    check(on >= 150, "the poisoned player's first icon cell holds %d green pixels" % on, p)
    check(off <= 5, "the cell still holds %d green pixels after the poison" % off, p)
    print("poison icon from frame %d to %d; the cell's green pixels %d on, %d after" % (start, end, on, off))


def case_buffed_caster_sees_the_spell_icon_until_it_ends():
    # The caster's start: the cast key casts the attuned spell, whose effect (1 s) puts the
    # spell's icon into the HUD's row from the cast on; the icon goes when the effect ends.
    path = os.path.join(gc.SCRATCH, "caster.properties")
    with open(path, "w") as f:
        f.write("Game.InitEquipParamId=%d\n" % CASTER_ROW)
    # The press comes well after the landing (the player's action script is running by then).
    # The run keeps the fixed-step clock: on the wall clock the cast key's press casts
    # nothing (the caster's own check, spell_uses_go_down..., fails there the same way; see
    # docs/STATUS.md), so the icon would have no effect to follow.
    press = 350
    p, r = gc.run_with_report(["--headless", "--fixed-step", "--map", "m10_00_00_00", "--frames", "1100", "--TLsysprop",
                               path],
                              script="1 when player.landed = true\n%d down H\n%d up H\n" % (press, press + 6))
    check(p.returncode == 0, "exit code %d: %s" % (p.returncode, p.stderr[-1500:]), p)
    check("still not true" not in p.stdout, "the input script waited in vain", p)
    effects = [f for e, f in r["player_actions"]["special_effects"] if e == CASTER_SPELL]
    check(effects, "the spell's effect: %s" % r["player_actions"]["special_effects"], p)
    runs = shown_runs(r["hud_notices"]["state_icons"]["shown"], BUFF_ICON)
    check(len(runs) == 1, "the spell icon's spans: %s" % r["hud_notices"]["state_icons"]["shown"], p)
    start, end = runs[0]
    check(abs(start - effects[0]) <= 2 and end is not None and lasted(end - start, 1),
          "the spell's icon from %s while its effect came at %d" % (runs, effects[0]), p)
    print("spell icon from frame %d to %d" % (start, end))


def case_boss_kill_counts_up_the_area_and_gives_humanity():
    # The boss variant: the boss stands on the first block's floor, in the play region of
    # area row 1000800. The player's blow after frame 650 fells it; its kill adds the counts
    # of a draw of its item lot (2) to the area's humanity points, which reach level 0's
    # threshold (2): the level rises to 1 and the player gains one humanity. Without the
    # kill nothing counts.
    program = gc.program_with_variant("boss")
    frames = HIT + 60
    p, r = gc.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], program=program)
    check(p.returncode == 0, "exit code %d: %s" % (p.returncode, p.stderr[-1500:]), p)
    areas = r["chr_world"]["area_counters"]
    check(areas and areas[-1][1:4] == [BOSS_AREA_ROW, 0, 0], "the area's counters without a kill: %s" % areas, p)
    humanity = r["chr_world"]["humanity"]
    check(humanity and humanity[-1][1] == gc.START_HUMANITY, "the humanity without a kill: %s" % humanity, p)

    p, r = gc.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames), "--hit-at", str(HIT), BOSS],
                              program=program)
    check(p.returncode == 0, "exit code %d: %s" % (p.returncode, p.stderr[-1500:]), p)
    check("was not taken" not in p.stderr, "the blow: %s" % p.stderr[-2000:], p)
    boss = [c for c in r["character_actions"] if c["character"] == BOSS]
    check(boss, "no %s in the report" % BOSS, p)
    killed = [f for hp, f in boss[0]["hp_changes"] if hp <= 0]
    check(killed and HIT <= killed[0] <= HIT + 5, "the boss's HP: %s" % boss[0]["hp_changes"], p)
    areas = r["chr_world"]["area_counters"]
    counted = [row for row in areas if row[1] == BOSS_AREA_ROW and row[2] > 0]
    check(counted and counted[0][2:4] == [BOSS_THRESHOLD, 1] and counted[0][0] >= killed[0],
          "the area's counters after the kill at %d: %s" % (killed[0], areas), p)
    check(areas[-1][2:4] == [BOSS_THRESHOLD, 1], "the area's counters at the end: %s" % areas, p)
    humanity = r["chr_world"]["humanity"]
    gained = [(f, h) for f, h in humanity if f >= killed[0]]
    check(gained and gained[0][1] == gc.START_HUMANITY + 1 and humanity[-1][1] == gc.START_HUMANITY + 1
          and abs(gained[0][0] - counted[0][0]) <= 1,
          "the humanity after the kill at %d: %s" % (killed[0], humanity), p)

    print("boss killed at %d: area %s, humanity %s" % (killed[0], counted[0], gained[0]))


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_area_check.py", "gloamward-area-check-")


if __name__ == "__main__":
    sys.exit(main())
