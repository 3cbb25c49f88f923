#!/usr/bin/env python3
"""The player's spells and humanity in play, read from the report.

    gloamward_chr_player_check.py <gloamward> <case>

Headless runs of the sample's start block with the caster's start: a settings file gives
"Game.InitEquipParamId" the sample's caster row (9001), the debug start with a catalyst
in the right hand, the caster's spell attuned in its first spell slot and one humanity
ember as its only goods. The right-hand key H is the cast key with a catalyst in the hand:
the player's action script enters its casting state (8) while the selected spell may be
cast, and the cast animation's time-act casts it. The report's "chr_world" gives every
change of the first spell slot ([frame, spell, uses]) and of the humanity ([frame,
humanity]); "player_actions" the action states entered, the goods used up and the special
effects put on the player.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
from gloamward_check import check  # noqa: E402

CASTER_ROW = 9001
CASTER_SPELL = 3013
CASTING_STATE = 8
CAST_FRAMES = 24  # the cast animation's 0.8 s at 30 frames a second
EMBER = 351
EMBER_EFFECT = 223351
# Well after the world is in (the player's first action state comes some 390 frames in).
PRESS = 600
GAP = 60


def caster_visit(frames, script):
    path = os.path.join(gc.SCRATCH, "caster.properties")
    with open(path, "w") as f:
        f.write("Game.InitEquipParamId=%d\n" % CASTER_ROW)
    p, r = gc.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames), "--TLsysprop", path],
                              script=script)
    check(p.returncode == 0, "exit code %d: %s" % (p.returncode, p.stderr[-1500:]), p)
    check(r.get("player_actions") and r.get("chr_world"), "no local player in the run", p)
    return p, r


def cast_presses(count):
    return "".join("%d down H\n%d up H\n" % (f, f + 6) for f in range(PRESS, PRESS + GAP * count, GAP))


def case_spell_uses_go_down_and_the_spell_is_refused_when_none_are_left():
    # Without a press the attuned spell keeps its uses and no cast is entered. Each press
    # of the cast key while uses are left enters the casting state, and in that cast's
    # frames the slot's uses fall by one cast's charge; once they are 0, the presses after
    # are refused: no casting state, the uses stay 0.
    p, r = caster_visit(PRESS + 60, "")
    slot = r["chr_world"]["first_spell_slot"]
    check(slot and slot[-1][1] == CASTER_SPELL and slot[-1][2] > 0, "the attuned spell at the start: %s" % slot, p)
    start = slot[-1][2]
    check(all(s != CASTING_STATE for s, _ in r["player_actions"]["active_states"]),
          "a cast without a press: %s" % r["player_actions"]["active_states"], p)
    presses = 4
    p, r = caster_visit(PRESS + GAP * presses + 60, cast_presses(presses))
    slot = [(f, spell, uses) for f, spell, uses in r["chr_world"]["first_spell_slot"] if spell == CASTER_SPELL]
    check(slot and slot[0][2] == start, "the spell's uses at the start: %s" % slot, p)
    casts = [f for s, f in r["player_actions"]["active_states"] if s == CASTING_STATE]
    falls = [(f, before[2] - uses, uses) for (f, _, uses), before in zip(slot[1:], slot) if uses < before[2]]
    check(len(falls) == len(slot) - 1, "the uses rose: %s" % slot, p)
    check(falls and slot[-1][2] == 0, "the uses did not run out: %s" % slot, p)
    charge = falls[0][1]
    check(all(c == charge for _, c, _ in falls) and start == charge * len(falls),
          "the uses did not fall by one charge a cast: %s from %d" % (falls, start), p)
    # One cast per press while uses are left, each within a few frames of its press, and
    # each fall inside its cast's frames.
    check(len(casts) == len(falls) and len(falls) < presses, "casts at %s for the falls %s" % (casts, falls), p)
    for k, (cast, (fall, _, _)) in enumerate(zip(casts, falls)):
        press = PRESS + GAP * k
        check(press <= cast <= press + 3, "the cast of the press at %d began at %d" % (press, cast), p)
        check(cast <= fall <= cast + CAST_FRAMES, "the uses fell at %d, outside the cast at %d" % (fall, cast), p)
    effects = [f for e, f in r["player_actions"]["special_effects"] if e == CASTER_SPELL]
    check(effects and casts[0] <= effects[0] <= casts[0] + CAST_FRAMES,
          "the spell's effect: %s" % r["player_actions"]["special_effects"], p)
    refused = [PRESS + GAP * k for k in range(len(falls), presses)]
    print("spell uses %d, %d a cast: casts at %s, presses refused at %s" % (start, charge, casts, refused))


def case_humanity_rises_when_the_ember_is_used():
    # The ember used from the inventory (its first row: the start menu, the items tab, the
    # row's command menu, its use) is used up and puts its effect on the player, whose
    # hero-point loss of -1 gives one humanity each frame it is on: the humanity rises from
    # the start's only then, by one a frame of the effect, and never falls. Without the use
    # the humanity keeps the start's.
    frames = PRESS + 400
    p, r = caster_visit(frames, "")
    humanity = r["chr_world"]["humanity"]
    check(humanity and humanity[-1][1] == gc.START_HUMANITY, "the humanity without a use: %s" % humanity, p)
    p, r = caster_visit(frames, "\n".join(gc.inventory_use_lines(PRESS, 1)) + "\n")
    a = r["player_actions"]
    used = [c for c in a["goods_changes"] if c[0] == EMBER]
    check(len(used) == 1 and used[0][1] == 0, "the ember was not used up: %s" % a["goods_changes"], p)
    on = [f for e, f in a["special_effects"] if e == EMBER_EFFECT]
    check(on and abs(on[0] - used[0][2]) <= 2, "the ember's effect: %s" % a["special_effects"], p)
    humanity = r["chr_world"]["humanity"]
    before = [h for f, h in humanity if f < on[0]]
    check(before and before[-1] == gc.START_HUMANITY, "the humanity before the use: %s" % humanity, p)
    after = [(f, h) for f, h in humanity if f >= on[0]]
    check(after and all(h > previous for (_, h), previous in zip(after, [gc.START_HUMANITY] + [h for _, h in after])),
          "the humanity did not rise after the use at %d: %s" % (on[0], humanity), p)
    frames_on = after[-1][0] - after[0][0] + 1
    check(after[-1][1] - gc.START_HUMANITY == len(after) == frames_on,
          "not one humanity a frame of the effect: %s" % humanity, p)
    print("humanity %d to %d from frame %d" % (gc.START_HUMANITY, after[-1][1], after[0][0]))


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_chr_player_check.py", "gloamward-chr-player-check-")


if __name__ == "__main__":
    sys.exit(main())
