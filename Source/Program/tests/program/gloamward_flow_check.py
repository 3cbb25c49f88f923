#!/usr/bin/env python3
"""The game flow in the running program, on the sample data:

    gloamward_flow_check.py <gloamward> <case>

loading_screen_between_maps: the warp from the first block to the second shows the loading
screen (the menu manager's loading state opens, is open while the second block loads,
closes once play starts there and its dialog goes) with a tip from the tip table, named by the sample's texts;
without a warp no loading screen opens after play started.
loading_screen_tip_read_in_a_window: the same warp in a window; the picture taken while
the loading screen is open shows the tip the report names (read back by Tesseract).
loading_picture_shown_while_warping: the same warp in a window; while the loading screen
is open its picture stands in the middle of the dark plate: a dusk sky (deep blue above,
amber at the horizon) over dark hills, the texture the menu manager chose for that screen.
placed_sound_plays_and_stops: the first block's placed sound plays in the world once play
starts (the world sound manager's play-allowed byte set, its instance active) and stops at
the map change; the area's own sound is asked for while play runs; the sound kit's master
volume is 0 while the next block loads and back at 1 once it plays.
script_return_to_title: the second block's event, run when the player walks into its
return region, returns to the title: play there ends (no map change asked for) and the
title screen opens; standing at the start, play goes on.
enemy_common_held_between_maps: the in-game stay step holds the enemy data manager's common
data (the player model's) from before the first block's play to the end, through the warp
to the second block: its users never fall to 0 once raised, and it is ready before the
first block's play starts.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as g  # noqa: E402
import gloamward_text_check as t  # noqa: E402

# The first block's second region lies to the right of the start: the stick pushed right
# from frame 600 takes the player there and its handler warps to the second block.
WARP_STICK = "600 axis pad.lx 1\n660 axis pad.lx 0\n"
SECOND_BLOCK = (10 << 24) | (1 << 16)
# Where the loading screen's tip stands on the 1280 x 720 screen: the tip item's name and,
# under it, its caption.
TIP_BOX = (200, 530, 1080, 640)
# What the message manager answers for an item without a text.
STAND_IN_NAME, STAND_IN_CAPTION = "?ItemName?", "?ItemCaption?"


def states_after(changes, frame):
    return [(f, s) for f, s in changes if f >= frame]


def warp_run(frames=1000):
    p, r = g.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(frames)], script=WARP_STICK)
    g.check(p.returncode == 0, "exit code %d" % p.returncode, p)
    changes = r["map_changes"]
    g.check(len(changes) == 1 and changes[0]["map"] == SECOND_BLOCK and changes[0]["arrival_frame"] > changes[0]["frame"],
            "the warp to the second block: %s" % changes, p)
    return p, r, changes[0]


def case_loading_screen_between_maps():
    # Without a warp: the loading screen of the first block's load closed once play
    # started, and none opens again.
    p, r = g.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "700"])
    g.check(p.returncode == 0, "exit code %d" % p.returncode, p)
    first = r["loading_screen"]["changes"]
    g.check([s for _, s in first] == [1, 2, 3, 4, 0], "the first block's loading screen: %s" % first, p)
    g.check(r["loading_screen"]["state"] == 0 and first[-1][0] < 300, "a loading screen in play: %s" % first, p)
    # The warp: the end of play on the first block opens it (state 1 within frames of
    # the map change), it is open (2) while the second block loads, and the second block's
    # play start moves it to closing (3, at the arrival) before it has faded out (4) and
    # its dialog has gone (0).
    p, r, change = warp_run()
    screen = r["loading_screen"]
    later = states_after(screen["changes"], change["frame"])
    g.check([s for _, s in later] == [1, 2, 3, 4, 0], "the loading screen of the warp: %s (map change at %d)" %
            (screen["changes"], change["frame"]), p)
    opened, shown, closing, gone, _ = [f for f, _ in later]
    g.check(change["frame"] <= opened <= change["frame"] + 3, "opened at %d, the map change at %d" %
            (opened, change["frame"]), p)
    g.check(shown < change["arrival_frame"] <= closing <= change["arrival_frame"] + 40 and closing < gone,
            "open %d, closing %d, gone %d: the arrival at %d" % (shown, closing, gone, change["arrival_frame"]), p)
    g.check(0 <= screen["picture"] <= 16, "the loading screen's picture: %s" % screen["picture"], p)
    # Its tip: named while it is up, from the sample's tip texts (no stand-in).
    tips = [x for x in screen["tips"] if opened <= x["frame"] <= gone]
    g.check(tips, "no tip named while the loading screen was up: %s" % screen["tips"], p)
    for tip in tips:
        g.check(tip["name"] and STAND_IN_NAME not in tip["name"] and tip["caption"] and
                STAND_IN_CAPTION not in tip["caption"], "a tip without its texts: %s" % tip, p)
    # Then the world of the second block.
    g.check(r["map"]["name"] == "m10_01_00_00" and r["map"]["in_world"], "the visit at the end: %s" % r["map"], p)


def warp_in_a_window(case):
    """The warp played in a window: (run, the picture taken while the loading screen is
    open, the loading screen's report at that picture)."""
    kept = g.artefact_folder(case)
    picture = os.path.join(kept, "loading.png")
    script = WARP_STICK + "661 when loading_screen.state = 2 within 600\n680 shot %s\n" % picture
    folder = os.path.join(g.SCRATCH, "x")
    os.makedirs(folder)
    server, display = g.start_xvfb(folder)
    try:
        os.environ["DISPLAY"] = display
        os.environ["SDL_VIDEODRIVER"] = "x11"
        w = None
        for attempt in range(5):
            w = g.run(["--map", "m10_00_00_00", "--frames", "900", "--report", g.report_path()], script=script,
                      timeout=2400, renderer="gl")
            if "gloamward: 0 frames run" not in w.stdout:
                break
            g.time.sleep(2 + 3 * attempt)
    finally:
        server.terminate()
        server.wait()
    log = w.stdout + w.stderr
    if "drawing in memory only" in log:
        raise g.Skipped("no OpenGL context on the X server's window")
    g.check(w.returncode == 0 and os.path.exists(picture) and os.path.exists(picture + ".json"),
            "no picture of the loading screen", w)
    with open(picture + ".json") as f:
        shot = json.load(f)["loading_screen"]
    g.check(shot["state"] == 2, "the loading screen at the shot: %s" % shot, w)
    r = g.read_report(w)
    g.check(r["map"]["name"] == "m10_01_00_00" and r["map"]["in_world"], "the visit at the end: %s" % r["map"], w)
    return w, picture, shot


def case_loading_screen_tip_read_in_a_window():
    w, picture, shot = warp_in_a_window("loading_screen_tip_read_in_a_window")
    g.check(shot["tip_name"] and shot["tip_caption"], "the loading screen at the shot: %s" % shot, w)
    print("the tip at the shot: %r, %r" % (shot["tip_name"], shot["tip_caption"]))
    t.check_read(picture, TIP_BOX, [shot["tip_name"], shot["tip_caption"]], "the loading screen's tip", bright=60)


# Where the loading screen draws its picture (800 x 400 in the middle, above the tip),
# its upper quarter (the sky's deep blue) and the band about the horizon (its amber).
PICTURE_BOX = (240, 80, 1040, 480)
SKY_BAND = (250, 85, 1030, 160)
HORIZON_BAND = (250, 230, 1030, 330)


def is_plate(pixel):
    # The loading screen's dark plate (10, 10, 16); the picture's darkest, its near
    # hills, are (22, 18, 26).
    r, gr, b = pixel[:3]
    return r <= 15 and gr <= 15 and b <= 21


def is_dusk_blue(pixel):
    r, gr, b = pixel[:3]
    return b >= 60 and b > r + 15 and b > gr + 15


def is_amber(pixel):
    r, gr, b = pixel[:3]
    return r >= 150 and 70 <= gr <= 170 and b <= 120 and r > gr + 40


def case_loading_picture_shown_while_warping():
    w, picture, shot = warp_in_a_window("loading_picture_shown_while_warping")
    g.check(0 <= shot["picture"] <= 16, "the loading screen's picture: %s" % shot["picture"], w)
    image = g.read_png(picture)
    plate = g.region_share(image, PICTURE_BOX, is_plate)
    sky = g.region_share(image, SKY_BAND, is_dusk_blue)
    amber = g.region_share(image, HORIZON_BAND, is_amber)
    print("picture %d: plate %.2f of its box, sky %.2f, amber %.2f" % (shot["picture"], plate, sky, amber))
    g.check(plate < 0.05, "the picture's box is the bare plate: %.2f of it (%s)" % (plate, picture))
    g.check(sky > 0.9 and amber > 0.2, "the picture does not show its dusk: sky %.2f, amber %.2f (%s)" %
            (sky, amber, picture))
    # Round it, the plate as before.
    g.check(g.region_share(image, (0, 0, 1280, 70), is_plate) > 0.95, "the plate above the picture (%s)" % picture)


def case_placed_sound_plays_and_stops():
    p, r, change = warp_run()
    sound = r["world_sound"]
    changes = sound["changes"]
    # In the first block: its one placed sound, active once play allowed it.
    playing = [c for c in changes if c["instances"] == 1 and c["active"] == 1 and c["allowed"]]
    g.check(playing and playing[0]["frame"] < change["frame"], "the placed sound did not play: %s" % changes, p)
    started = playing[0]["frame"]
    before = [c for c in changes if c["frame"] < started]
    g.check(all(c["active"] == 0 for c in before), "a placed sound active before play: %s" % changes, p)
    # It plays until the map change and stops there: no active sound from the frames
    # after the change on (the second block places none).
    stopped = [c for c in changes if c["frame"] > started and c["active"] == 0]
    g.check(stopped and change["frame"] <= stopped[0]["frame"] <= change["frame"] + 40,
            "the placed sound did not stop at the map change (%d): %s" % (change["frame"], changes), p)
    g.check(not [c for c in changes if c["frame"] > stopped[0]["frame"] and c["active"] > 0] and sound["active"] == 0,
            "a placed sound plays after the map change: %s" % changes, p)
    g.check(sound["manager"] and sound["allowed"], "the second block's world sound: %s" % sound, p)
    # The area's own sound (area 10's ambience, y100000000) is asked for once play runs.
    area = [c for c in r["area_cues_played"] if c["cue"] == "y100000000"]
    g.check(area and area[0]["handled"] > 0 and started - 5 <= area[0]["first_frame"] < change["frame"],
            "the area sound did not play with the world (play from %d): %s" % (started, r["area_cues_played"]), p)
    # The master volume: 0 while a block loads, 1 once its play starts, 0 again when the
    # first block's play ends.
    master = sound["master"]
    ends = [(f, v) for f, v in master if f >= started - 10]
    g.check([v for _, v in ends] == [1, 0, 1] and ends[1][0] >= change["frame"] and ends[2][0] >= change["arrival_frame"],
            "the master volume: %s (play from %d, change %d, arrival %d)" % (master, started, change["frame"],
                                                                              change["arrival_frame"]), p)


def case_script_return_to_title():
    # Standing at the second block's start, play goes on.
    p, r = g.run_with_report(["--headless", "--map", "m10_01_00_00", "--frames", "600"])
    g.check(p.returncode == 0, "exit code %d" % p.returncode, p)
    g.check(r["map"]["in_world"] and r["map"]["playing"] == 1, "play ended without the region: %s" % r["map"], p)
    # Walked back into the return region (3 m behind the start): the block's event
    # 11010140 returns to the title; play on the block ends without a map change and the
    # title screen opens.
    walk_from, walk_to = 300, 360
    p, r = g.run_with_report(["--headless", "--map", "m10_01_00_00", "--frames", "900"],
                             script="%d axis pad.ly -1\n%d axis pad.ly 0\n" % (walk_from, walk_to))
    g.check(p.returncode == 0, "exit code %d" % p.returncode, p)
    # Play on the block ends while the player walks into the region: the end of play opens
    # the loading screen (state 1) as every end does.
    ends = [f for f, s in r["loading_screen"]["changes"] if s == 1 and f > walk_from]
    g.check(ends and ends[0] <= walk_to + 5, "play did not end in the return region (walk %d to %d): %s" %
            (walk_from, walk_to, r["loading_screen"]["changes"]), p)
    g.check(r["map_changes"] == [], "a map change instead of the return: %s" % r["map_changes"], p)
    g.check(not r["map"]["in_world"] and r["map"]["playing"] == 0, "play did not end at the title: %s" % r["map"], p)
    opened = [e["frame"] for e in r["title"]["events"] if e["what"] == "title_open" and e["frame"] > ends[0]]
    g.check(opened and opened[0] - ends[0] < 300, "the title did not open after the return (play ended at %d): %s" %
            (ends[0], [e for e in r["title"]["events"] if e["frame"] > ends[0]]), p)


def case_enemy_common_held_between_maps():
    p, r, change = warp_run()
    common = r["enemy_common"]
    changes = common["changes"]
    held = [c for c in changes if c["users"] >= 1]
    g.check(held, "the common enemy data was never held: %s" % changes, p)
    after = [c for c in changes if c["frame"] >= held[0]["frame"]]
    g.check(all(c["users"] >= 1 for c in after), "the common enemy data was let go in the game: %s" % changes, p)
    ready = [c["frame"] for c in after if c["ready"]]
    # The first block's play starts when its loading screen closes (state 3).
    closing = [f for f, s in r["loading_screen"]["changes"] if s == 3]
    g.check(ready and closing and ready[0] <= closing[0],
            "the common enemy data not ready before play (ready %s, play from %s): %s" % (ready, closing, changes), p)
    g.check(common["users"] >= 1 and common["ready"] and not [c for c in after if c["frame"] > ready[0] and
                                                                 not c["ready"]],
            "the common enemy data at the end or across the warp (%d): %s" % (change["frame"], common), p)


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    try:
        return g.run_case_from_arguments(CASES, "gloamward_flow_check.py", "gloamward-flow-")
    except g.Skipped as e:
        print("skipped %s: %s" % (sys.argv[2], e))
        return g.SKIPPED


if __name__ == "__main__":
    sys.exit(main())
