#!/usr/bin/env python3
"""Two players on loopback trade blows: a red phantom's light attack hurts its host, and the
host's hurts the phantom.

usage: gloamward_peer_hit_check.py GLOAMWARD BROKER

Both instances run the red-sign variant of the sample (tools/sampledata: its chalk draws a
red sign). Instance A ("Alpha") uses the chalk from the inventory once its summon-sign
database has a peer: its red sign goes down where it stands and reaches B ("Bravo",
GLOAMWARD_PEER=connect:Alpha), whose player steps back and presses at the sign and says
"yes" (the two-player check's presses). B hosts, A joins B's session as a red phantom
(character type 2), hostile to its host, and arrives beside B's character. (A white
phantom would not do: its team type 2 and its host's team type 1 do not hit each other by
the hit acceptance's team table, whichever strikes, so neither blow reaches a packet.) Each player then
presses the right shoulder (the light attack of the right-hand weapon) four times: a blow
that meets the other player's character on the attacker's machine goes to the other
machine as a hit packet, which rebuilds it with the sender as attacker and applies it to
the local player there. A strikes first, B once A's blows have landed on it; each input
script ends once its player's blows are out and, for A, the host's blow has landed. Both
reports then show the blow from both sides: the sender's packets, the receiver's applied
hits with the HP they took, no refused packet and the player's HP lowered by as much. The
light attack's row carries a damage level (the sample's kSamplePlayerAttackDamageLevel),
which the hit packet brings along: the host's action control takes it and its action
script plays its hit reaction (animation kSamplePlayerDamageAnimId) once the phantom's
first blow has landed. Each player's summary carries its shown special effects (its
display list), which the other's copy of it takes over. Nothing leaves 127.0.0.0/8.
"""
import json
import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
from gloamward_session_check import launch_peer_pair, peer_base, print_last_lines, sign_item_lines  # noqa: E402
from gloamward_session_check import start_broker  # noqa: E402

# The light attack: the right shoulder held for six frames, SWINGS times SWING_EVERY frames
# apart, once the other player stands within REACH m (the sample weapon's sphere is 2 m
# about a point above the player). Four blows of the sample's weapon (90 HP each) leave
# the other player (421 HP) standing.
SWINGS, SWING_EVERY, REACH = 4, 60, 1.8
# tools/sampledata/SampleData.h: the light attack's damage level and the hit reaction's animation.
DAMAGE_LEVEL, REACTION_ANIM = 1, 8100
# The presses are frames apart. On the wall clock an unpaced headless frame lasts a few
# milliseconds, so a swing's second press would meet the first swing still running (1 s)
# and each blow's hit reaction (0.8 s) would take a press that met it: there both instances
# are paced at 50 ms frames, which keeps the presses seconds apart as on the fixed step.
PACED = {"GW_HEADLESS_FRAME_MS": "50"} if os.environ.get("GW_CHECK_WALL_CLOCK") == "1" else {}


def swings(at):
    lines = ["%d when session.nearest_remote <= %g" % (at, REACH)]
    for k in range(SWINGS):
        press = at + 30 + SWING_EVERY * k
        lines += ["%d down pad.rb" % press, "%d up pad.rb" % (press + 6)]
    return lines, at + 40 + SWING_EVERY * SWINGS


def in_session(at):
    return ["%d when session.multiplay = true" % at, "%d when session.remote_players > 0" % (at + 1)]


def alpha_script():
    """A: the red sign from the inventory; once it stands beside its host, its blows; then
    it waits for the host's."""
    # It strikes once it stands in the host's world as the red phantom (its character
    # type and team taken), a second later.
    blows, after = swings(300)
    lines = (["1 when summon_signs.peers > 0"] + sign_item_lines(10) + in_session(200) +
             ["240 when session.local_chr_type = 2"] + blows + ["%d when session.peer_hits.applied >= 1" % after])
    return "\n".join(lines) + "\n"


def bravo_script():
    """B: the two-player check's presses at the sign (five of them); once the red phantom's
    blows have all landed on it (each one's hit reaction would take the swing of a press
    that met it), its own blows, and it waits until it has sent them."""
    from gloamward_two_players_check import CYCLE, FIRST_PRESS
    from gloamward_two_players_check import bravo_script as presses
    last = FIRST_PRESS + 5 * CYCLE
    blows, after = swings(last + 103)
    lines = in_session(last + 100) + ["%d when session.peer_hits.applied >= %d" % (last + 102, SWINGS)] + blows + \
        ["%d when session.peer_hits.sent >= 1" % after]
    return presses(last) + "\n".join(lines) + "\n"


def report_of(program):
    with open(program.report) as f:
        return json.load(f)


def blow_taken(report, who):
    """What the report says of the blows its player took from the other and dealt to it."""
    session = report["session"]
    hits = session["peer_hits"]
    gc.check(hits["sent"] >= 1, "%s sent no hit packet for its blows: %s" % (who, hits))
    gc.check(hits["applied"] >= 1 and hits["hp_taken"] > 0,
             "%s took no HP from the other player's blows: %s" % (who, hits))
    gc.check(hits["refused"] == 0, "%s refused the other player's packets: %s" % (who, hits))
    actions = report["player_actions"]
    hp = actions["hp_changes"]
    drops = [(before - h, f) for (h, f), (before, _) in zip(hp[1:], hp) if h < before]
    gc.check(drops, "%s's HP never went down: %s" % (who, hp))
    # The blows the player took are the HP it lost (the block's enemy stays away).
    gc.check(sum(d for d, _ in drops) == hits["hp_taken"] and report["player"]["hp"] == hp[0][0] - hits["hp_taken"],
             "%s lost %s, the applied blows took %d: %s" % (who, drops, hits["hp_taken"], hits))
    remotes = session["remote_players"]
    gc.check(len(remotes) == 1, "%s's world holds %d other players" % (who, len(remotes)))
    return hits, drops


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-peer-hit-")
    gc.PROGRAM = os.path.abspath(game_exe)
    gc.SCRATCH = scratch
    base = peer_base()
    programs = []
    started = time.time()
    try:
        red_a = gc.program_with_variant("red-sign")
        red_b = gc.program_with_variant("red-sign")
        port = start_broker(broker_exe, base, programs)
        # Loopback addresses of their own (no other peer check takes .231/.232).
        a, b = launch_peer_pair((red_a, red_b), scratch, base, port, programs,
                                {"xuid": "0009000000000A31", "address": 231, "wishes": PACED,
                                 "script": alpha_script()},
                                {"xuid": "0009000000000B32", "address": 232, "wishes": PACED,
                                 "script": bravo_script()})
        a.expect("summon sign put down in block", 600)
        b.expect("summon signs shown: 1 from Alpha", 300)
        b.expect("summon data sent: 1", 1200)
        line = a.expect("summon answered: joining the host's session", 300)
        gc.check("refused" not in line, "A's join was refused: %r" % line)
        # Each script plays out once its player has taken a blow from the other.
        a.expect("input script played out at frame", 1500)
        b.expect("input script played out at frame", 600)
        for p in (a, b):
            p.stop()
        ra, rb = report_of(a), report_of(b)
        gc.check(ra["session"]["local_chr_type"] == 2, "A came as character type %d, not as a red phantom" %
                 ra["session"]["local_chr_type"])
        gc.check(rb["session"]["remote_players"][0]["chr_type"] == 2,
                 "B's world holds A as character type %d" % rb["session"]["remote_players"][0]["chr_type"])
        for r, who in ((rb, "B, the host,"), (ra, "A, the phantom,")):
            hits, drops = blow_taken(r, who)
            print("%s took %d HP in %d blows from the other player (HP lost, at frames: %s); it sent %d hit "
                  "packets" % (who, hits["hp_taken"], hits["applied"], drops, hits["sent"]))
        # Each player's summary took its shown special effects along (the display list, kind
        # 58), and the other's copy of it took the list over.
        for r, who in ((ra, "A"), (rb, "B")):
            gc.check(r["session"]["effect_list_packets"] >= 1,
                     "%s's copy of the other player took no special-effect list: %s" % (who, r["session"]))
        # The host's hit reaction: the blow's damage level reached its action control, and
        # its action script played the reaction once the first blow had taken its HP.
        hits, drops = rb["session"]["peer_hits"], [f for (h, f), (before, _) in
                                                   zip(rb["player_actions"]["hp_changes"][1:],
                                                       rb["player_actions"]["hp_changes"]) if h < before]
        gc.check(hits["last_damage_level"] == DAMAGE_LEVEL,
                 "B's action control took damage level %d from A's blow, not %d: %s" % (
                     hits["last_damage_level"], DAMAGE_LEVEL, hits))
        reactions = [f for a, f in rb["player_actions"]["action_anims"] if a == REACTION_ANIM]
        gc.check(reactions and drops[0] <= reactions[0] <= drops[0] + 30,
                 "B's hit reaction (animation %d) did not play within a second of A's first blow (frame %d): "
                 "its action animations %s" % (REACTION_ANIM, drops[0], rb["player_actions"]["action_anims"]))
        print("B's hit reaction: damage level %d, animation %d at frame %d (the first blow at %d)" % (
            hits["last_damage_level"], REACTION_ANIM, reactions[0], drops[0]))
        print("the red phantom's blows hurt its host and the host's hurt the phantom (%.0f s)" % (time.time() - started))
    except (SystemExit, gc.Failure):
        print_last_lines(programs[1:], 30)
        # What each end-of-run report says of the blows, to tell which way they failed.
        for p in programs[1:]:
            p.stop()
            try:
                r = report_of(p)
                print("%s's report: chr type %s, peer hits %s, attacks %s, HP %s" % (
                    p.name, r["session"]["local_chr_type"], r["session"].get("peer_hits"),
                    r["player_actions"]["attacks"][-3:], r["player_actions"]["hp_changes"][-5:]))
            except (OSError, ValueError, KeyError, TypeError) as e:
                print("%s's report: %s" % (p.name, e))
        raise
    finally:
        for p in reversed(programs):
            p.stop(signal.SIGTERM)
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
