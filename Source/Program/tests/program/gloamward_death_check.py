#!/usr/bin/env python3
"""The player's death and its return, read from the report.

    gloamward_death_check.py <gloamward> <case>

Headless runs of the sample's start block. When the local player has died, its death
animation plays out and it lies dead; the sample's common event script then sends it back
to its return point: the bonfire it last rested at (the return point's map point beside
the fire), else the block's start. The world is read anew (a map change), so that the
enemies stand again; the player arrives there revived with full HP and plays on, its souls
and humanity left in its bloodstain where it fell. The map change's save keeps the living
character.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
from gloamward_check import check  # noqa: E402

ENEMY = "c2230_0000"
ENEMY_AT = (3.0, -2.0)
ENEMY_HP, ENEMY_SOULS = 500, 176
# The return point of the first block's bonfire (its entity id + 1000), beside the fire.
RETURN_AT = (0.2, 7.7)
BONFIRE = 1001960
REST_EVENT = 1117
# The debug start's 5 hero points and 250 souls; the player's 421 hit points.
START_HUMANITY, START_SOULS = 5, 250
# The walk into the bonfire's reach (the stick held until the player stands 8.8 m or more
# along z, by the fire), and the rest's press (the action button).
BONFIRE_WALK = ("600 axis pad.lx -0.45\n600 axis pad.ly -0.89\n601 when player.position.2 >= 8.8 within 300\n"
                "602 axis pad.lx 0\n602 axis pad.ly 0\n620 tap pad.a\n")
# The walk around the wall to the sample enemy (held until the player stands 3.2 m or more
# along x, before it), and the right-hand key's seven blows from frame 800 on.
ENEMY_WALK = ("600 axis pad.lx -0.4\n600 axis pad.ly 1\n601 when player.position.0 >= 3.2 within 400\n"
              "602 axis pad.lx 0\n602 axis pad.ly 0\n")
# The sample enemy's blows on the player (through the damage dispatch, 90 each after the
# damage rules): the fifth takes its last hit points.
BLOWS_FROM, BLOW_GAP = 1200, 5
# The player's death in the enemy's check: a hit of 99999 after the kill.
DEATH_AT = 1500
# The death animation lasts 2 s; the player lies dead 1.8 s into it.
LIES_DEAD_AFTER = 54


def returned(at):
    """Script lines from frame `at`: waits for the death, for the player's return (HP again,
    the new visit's first frames: its frame count starts again) and its landing, then the
    walk off the arrival place with the pad's stick (the later frames count on from the
    frame the waits ended)."""
    return ("%d when player.hp = 0\n%d when player.hp > 0\n%d when player.track.frames_in_world < 100\n"
            "%d when player.landed = true\n%d axis pad.ly 1\n%d axis pad.ly 0\n" %
            (at, at + 1, at + 2, at + 3, at + 123, at + 153))


def check_death_and_return(r, p, back_at, souls=None):
    """The player's HP went to 0 once, the death played out and the map change took it to
    `back_at` with full HP, where it walked on; its stain holds its hero points and `souls`
    (the start's when None). Returns the frame of the death."""
    souls = START_SOULS if souls is None else souls
    hp = r["player_actions"]["hp_changes"]
    deaths = [f for v, f in hp if v <= 0]
    check(len(deaths) == 1, "the player's HP: %s" % hp, p)
    died = deaths[0]
    changes = r["map_changes"]
    check(len(changes) == 1, "the map changes: %s" % changes, p)
    change = changes[0]
    # The event script's return waits for the death animation to have played out.
    check(change["frame"] >= died + LIES_DEAD_AFTER and change["map"] == r["map"]["id"] and change["point"] == -1,
          "the return's map change %s after the death at %d" % (change, died), p)
    arrival = change["arrival_position"]
    check(math.hypot(arrival[0] - back_at[0], arrival[2] - back_at[1]) < 0.05,
          "the player came back at %s, not at %s" % (arrival, back_at), p)
    player = r["player"]
    check(player["hp"] == player["max_hp"] and player["max_hp"] > 0 and r["map"]["in_world"],
          "the player after the return: %s" % player, p)
    check([v for v, f in hp if f > died] == [player["max_hp"]], "the HP after the death: %s" % hp, p)
    visits = r["player_visits"]
    check(len(visits) == 2 and visits[1]["left_that_part"] is not None, "the visits: %s" % visits, p)
    moved = math.hypot(player["position"][0] - arrival[0], player["position"][2] - arrival[2])
    check(moved > 0.5 and player["landed"], "the player did not walk on after the return: %s" % player, p)
    # The souls and humanity stay in the own stain where it fell; the player has none.
    stain, data = r["game_data"]["own_bloodstain"], r["game_data"]["player"]
    check(stain["present"] == 1 and stain["flag"] == 1 and stain["hero_point"] == START_HUMANITY and
          stain["soul"] == souls and data["soul"] == 0 and data["humanity"] == 0 and data["hp"] == data["max_hp"],
          "the stain %s and the player's data %s after the return" % (stain, data), p)
    check(data["death_count"] == 1, "the death count: %s" % data, p)
    return died


def case_killed_player_returns_to_the_rested_bonfire():
    # The player walks into the bonfire's reach and rests by the action button (the rest
    # makes the fire's return point the player's). The sample enemy's blows then take its
    # hit points: it falls, and once its death animation has played out it comes back at
    # the bonfire's return point, not at the block's start, with full HP, and walks on.
    # (The waits for the return stand before the blows, whatever the walk's wait shifted.)
    script = BONFIRE_WALK + returned(900)
    blows = []
    for k in range(8):
        blows += ["--hit-player-at", str(BLOWS_FROM + BLOW_GAP * k), ENEMY, "0"]
    p, r = gc.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "1800"] + blows, script=script,
                              timeout=1200)
    check(p.returncode == 0 and "still not true" not in p.stdout, "exit code %d" % p.returncode, p)
    rest = gc.script_message(r["event_info"], 6, REST_EVENT)
    check(rest is not None and rest["param2"] == BONFIRE and rest["first_frame"] < BLOWS_FROM,
          "no rest at the bonfire before the blows: %s" % r["event_info"], p)
    died = check_death_and_return(r, p, RETURN_AT)
    check(died > BLOWS_FROM, "the death at %d" % died, p)
    stain = r["game_data"]["own_bloodstain"]["position"]
    check(math.hypot(stain[0] - RETURN_AT[0], stain[2] - RETURN_AT[1]) < 3.0,
          "the stain is not by the bonfire, where the player fell: %s" % stain, p)


def case_enemy_stands_again_after_the_death():
    # The player kills the sample enemy with the right-hand key's blows (no harness blows),
    # then dies without having rested: it comes back at the block's start, and the world
    # read anew has the enemy standing again with all its hit points. The save the return
    # made keeps the living character: loaded from the title, it stands in the block with
    # full HP, its stain still holding what it lost.
    script = ENEMY_WALK + gc.blows(800, 7) + returned(1150)
    p, r = gc.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(DEATH_AT + 500),
                               "--player-hit-at", str(DEATH_AT), "99999"], script=script, timeout=1200)
    check(p.returncode == 0 and "still not true" not in p.stdout, "exit code %d" % p.returncode, p)
    killed = [c for c in r["character_actions"] if c["character"] == ENEMY]
    check(killed and any(v <= 0 for v, _ in killed[0]["hp_changes"]) and killed[0]["rewarded_frame"] < DEATH_AT,
          "the enemy was not killed before the player's death: %s" % killed, p)
    # The kill's souls went with the start's into the stain.
    check_death_and_return(r, p, gc.START, START_SOULS + ENEMY_SOULS)
    standing = [c for c in r["world"]["characters"] if c["name"] == ENEMY]
    check(len(standing) == 1 and standing[0]["hp"] == ENEMY_HP and abs(standing[0]["position"][1]) < 0.5 and
          math.hypot(standing[0]["position"][0] - ENEMY_AT[0], standing[0]["position"][2] - ENEMY_AT[1]) < 12.0,
          "the enemy after the return: %s" % standing, p)
    # The load of the return's save: alive, with full HP, nothing lost again.
    p, r = gc.title_load_script(1000)
    check(p.returncode == 0 and r["game_data"]["last_load_result"] == 0, "the load: %s" % r["game_data"], p)
    check(r["map"]["name"] == "m10_00_00_00" and r["map"]["in_world"], "the loaded map: %s" % r["map"], p)
    player, data = r["player"], r["game_data"]["player"]
    check(player["hp"] == player["max_hp"] > 0 and data["death_count"] == 1 and
          [v for v, _ in r["player_actions"]["hp_changes"] if v <= 0] == [],
          "the loaded player: %s %s %s" % (player, data, r["player_actions"]["hp_changes"]), p)
    stain = r["game_data"]["own_bloodstain"]
    check(stain["present"] == 1 and stain["soul"] == START_SOULS + ENEMY_SOULS and stain["hero_point"] == START_HUMANITY,
          "the loaded stain: %s" % stain, p)


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_death_check.py", "gloamward-death-check-")


if __name__ == "__main__":
    sys.exit(main())
