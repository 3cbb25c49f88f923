#!/usr/bin/env python3
"""The sample characters are seen: drawn models of their own colours where the report says
they stand, whose limbs move with the animation that plays.

    gloamward_character_check.py <gloamward> <case>

One headless run drawn with OpenGL (Mesa's software renderer): the stick walks the player
around the start block's wall to stand before the sample enemy (the walk of the enemy
battle checks), which then attacks it. Pictures are taken while the player walks and while
it stands before the enemy; the report gives the camera's frame at the run's last frame and
every character's position, and the frames the enemy's animations started in.

The player wears blue, the enemy kind red (their materials' colours): a pixel of the
player's cloth is a saturated blue, one of the enemy's a saturated red, which neither the
floor nor the sky show around them.
"""
import json
import math
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as gc  # noqa: E402
from gloamward_check import check  # noqa: E402

# The walk of the enemy battle checks, begun EARLIER frames sooner: the stick brings the
# player around the wall to stand about 1.5 m in front of the enemy (at (3, 0, -2)) by frame
# 790 - EARLIER. The drawn visit shows its world at frame 260 under the fixed-step clock;
# the enemy does the same in the walk's frames whenever it begins (its attack, the blow's
# hit and reaction come the same frames after the walk's start), and each drawn frame on
# Mesa costs about as much as 40 in memory.
EARLIER = 280
# The walks' runs keep the fixed step: a walk (and the camera's turn before the figures'
# picture) is frames of the stick at a step's game time each, begun at a frame of the fixed
# step's visit, and the pictures of the enemy's attack and hit reaction are taken at the
# frames the same walk brings them in.
CLOCK = [gc.FIXED_STEP]
STICK = "".join("%d axis pad.%s\n" % (f - EARLIER, what) for f, what in
                ((600, "lx -0.4"), (600, "ly 1"), (790, "lx 0"), (790, "ly 0")))
WALK_SHOTS = [f - EARLIER for f in (690, 694, 698, 702, 706, 710)]
# The enemy attacks once the player stands within its reach, some frames before the walk ends.
STAND_SHOTS = list(range(730 - EARLIER, 886 - EARLIER, 6))
LAST = STAND_SHOTS[-1]
ENEMY = "c2230_0000"
ENEMY_ATTACK_ANIM = 3000
# The least number of pixels of a character's colour around its projected place.
PLAYER_PIXELS = 400
ENEMY_PIXELS = 150


def player_cloth(pixel):
    r, g, b = pixel
    return b - r > 70 and b - g > 40


def enemy_cloth(pixel):
    r, g, b = pixel
    return r - g > 70 and r - b > 70


def player_figure(pixel):
    """The player's cloth, skin or legs (brown): what its walking limbs show."""
    r, g, b = pixel
    return player_cloth(pixel) or (r - b > 50 and r - g > 25 and g - b > 15)


def ghost_look(pixel):
    """A pixel of a model drawn in a ghost look of the sample (a phantom, a replay ghost):
    its material colour tinted by the look's texture colour with the look's pale edge colour
    laid over it, so that every part of the figure turns pale and cool: bright red, green
    above red, blue above green. The plain figures show no such pixel (the cloth's blue has
    a dark red, the skin and legs are warm, the metal as green as red), nor the floor."""
    r, g, b = pixel
    return r >= 110 and g > r + 3 and b >= g


def plain_figure(pixel):
    """A pixel of a figure's plain colours (a player's cloth, skin or legs) that no ghost
    look gives."""
    return player_figure(pixel) and not ghost_look(pixel)


def project(camera, point, width, height):
    """The screen position (x, y in pixels) of a world point seen by the report's camera (its
    rows: right, up, the viewing axis, the position; the vertical field of view), with the
    depth along the viewing axis; None behind the camera."""
    rows = camera["world_rows"]
    right, up, axis, at = rows[0:3], rows[4:7], rows[8:11], rows[12:15]
    d = [point[i] - at[i] for i in range(3)]
    x = sum(d[i] * right[i] for i in range(3))
    y = sum(d[i] * up[i] for i in range(3))
    z = sum(d[i] * axis[i] for i in range(3))
    if z <= 0.1:
        return None
    t = math.tan(camera["fov"] / 2)
    return (width / 2 * (1 + x / (z * t * camera["aspect"])), height / 2 * (1 - y / (z * t)), z)


def mask_in(image, box, test):
    """The pixels of `box` (x0, y0, x1, y1, clipped to the picture) passing `test`, as a set
    of (x, y)."""
    width, height, rows = image
    x0, y0, x1, y1 = (int(max(0, box[0])), int(max(0, box[1])), int(min(width, box[2])), int(min(height, box[3])))
    return {(x, y) for y in range(y0, y1) for x in range(x0, x1) if test(rows[y][x])}


def figure_box(camera, position, width, height, half=0.7, top=2.1):
    """The screen box around a standing figure at `position`: `half` m to either side, from
    the feet to `top` m above them, at the figure's depth."""
    feet = project(camera, position, width, height)
    head = project(camera, [position[0], position[1] + top, position[2]], width, height)
    check(feet is not None and head is not None, "the figure at %s is behind the camera %s" % (position, camera))
    reach = half * height / 2 / (feet[2] * math.tan(camera["fov"] / 2))
    return (min(feet[0], head[0]) - reach, head[1], max(feet[0], head[0]) + reach, feet[1] + reach * 0.2)


def normalised(mask):
    """The mask moved so that its lowest row's middle is the origin (its place taken away)."""
    if not mask:
        return set()
    bottom = max(y for _, y in mask)
    xs = sorted(x for x, _ in mask)
    middle = xs[len(xs) // 2]
    return {(x - middle, y - bottom) for x, y in mask}


def overlap(a, b):
    a, b = normalised(a), normalised(b)
    return len(a & b) / max(1, len(a | b))


def run_pictures():
    shots = {}
    args = CLOCK + ["--headless", "--map", "m10_00_00_00", "--frames", str(LAST + 1)]
    for frame in WALK_SHOTS + STAND_SHOTS:
        shots[frame] = os.path.join(gc.SCRATCH, "characters-%d.png" % frame)
        args += ["--screenshot-at", str(frame), shots[frame]]
    p, r = gc.run_with_report(args, script=STICK, renderer="gl")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    for frame, path in shots.items():
        check(os.path.exists(path), "no picture of frame %d" % frame, p)
    return p, r, shots


def enemy_of(r):
    found = [c for c in r["world"]["characters"] if c["name"] == ENEMY]
    check(len(found) == 1, "the enemy is not in the report: %s" % r["world"]["characters"])
    return found[0]


def case_player_and_enemy_drawn_where_they_stand():
    # At the last frame (the report's), the player's and the enemy's places projected by
    # the report's camera: around each, at least the stated number of pixels of its
    # colour, which the rest of the picture outside both figures hardly holds.
    p, r, shots = run_pictures()
    image = gc.read_png(shots[LAST])
    width, height, _ = image
    camera = r["camera"]
    player_box = figure_box(camera, r["player"]["position"], width, height)
    enemy_box = figure_box(camera, enemy_of(r)["position"], width, height)
    player = mask_in(image, player_box, player_cloth)
    enemy = mask_in(image, enemy_box, enemy_cloth)
    check(len(player) >= PLAYER_PIXELS, "%d pixels of the player's colour in %s (camera %s, player %s)" %
          (len(player), player_box, camera, r["player"]["position"]), p)
    check(len(enemy) >= ENEMY_PIXELS, "%d pixels of the enemy's colour in %s (camera %s, enemy %s)" %
          (len(enemy), enemy_box, camera, enemy_of(r)["position"]), p)
    # Nothing else in the picture wears the player's blue (the enemy kind's red is also
    # the vagrant enemy's, and the enemy's bullets' effect is red).
    everywhere = mask_in(image, (0, 0, width, height), player_cloth)
    stray = len(everywhere - player)
    check(stray < len(player) // 10, "the player's colour away from it: %d pixels" % stray, p)
    # The player wears its face-generated head: the face generation ran over the data set
    # the stay step loaded, and the head model took the generated face.
    check(r["player"]["face_generated"], "the player's face was not generated: %s" % r["player"], p)


def case_player_limbs_move_as_it_walks():
    # While the stick walks it, the player's figure (its cloth: torso and arms) changes its
    # shape between the walk's pictures, beyond its place: the arms swing.
    p, r, shots = run_pictures()
    masks = []
    for frame in WALK_SHOTS:
        image = gc.read_png(shots[frame])
        width, height, _ = image
        # The follow camera keeps the walking player in the picture's lower middle.
        masks.append(mask_in(image, (width * 0.25, height * 0.15, width * 0.75, height), player_figure))
    sizes = [len(m) for m in masks]
    check(min(sizes) >= PLAYER_PIXELS, "the walking player's pixels: %s" % sizes, p)
    least = min(overlap(a, b) for a in masks for b in masks)
    check(least < 0.9, "the walking player's shape stays as it was (overlaps at least %.2f)" % least, p)


def case_enemy_outline_changes_when_it_attacks():
    # Before its attack starts the enemy stands turned to the player; in its attack the
    # right arm goes up over its head and strikes down: its outline in a picture of the
    # attack differs from the one before it, where it stands (both found around its place
    # at the run's end, where it attacks from).
    p, r, shots = run_pictures()
    actions = [a for a in r["character_actions"] if a["character"] == ENEMY]
    check(len(actions) == 1, "no actions of the enemy: %s" % r["character_actions"], p)
    attacks = [frame for anim, frame in actions[0]["action_anims"] if anim == ENEMY_ATTACK_ANIM]
    check(attacks, "the enemy did not attack: %s" % actions[0], p)
    start = attacks[0]
    before = [f for f in STAND_SHOTS if f < start]
    during = [f for f in STAND_SHOTS if start + 4 <= f <= start + 20]
    check(before and during, "the enemy's attack at frame %d is outside the pictures %s" % (start, STAND_SHOTS), p)
    camera = r["camera"]
    last = gc.read_png(shots[LAST])
    box = figure_box(camera, enemy_of(r)["position"], last[0], last[1], half=1.2, top=2.6)
    idle = mask_in(gc.read_png(shots[before[-1]]), box, enemy_cloth)
    striking = [mask_in(gc.read_png(shots[f]), box, enemy_cloth) for f in during]
    check(len(idle) >= ENEMY_PIXELS, "the standing enemy's pixels: %d in %s" % (len(idle), box), p)
    least = min(overlap(idle, m) for m in striking)
    check(least < 0.8, "the enemy's outline stays as it stood (overlap %.2f; attack at %d)" % (least, start), p)


def case_characters_drawn_and_animated():
    # The three checks above over one run's pictures.
    global run_pictures
    once = run_pictures()
    run_pictures = lambda: once  # noqa: E731
    case_player_and_enemy_drawn_where_they_stand()
    case_player_limbs_move_as_it_walks()
    case_enemy_outline_changes_when_it_attacks()


# The enemy's hit reaction: the walk of the pictures above brings the player before the
# enemy, and the harness's blow (the player's hit through the damage dispatch) lands after
# frame HIT_AT; the same run without the blow is drawn for comparison.
HIT_AT = 800 - EARLIER
ENEMY_DAMAGE_ANIM = 8000
HIT_SHOTS = list(range(784 - EARLIER, 831 - EARLIER, 3))


def hit_run(blow):
    shots = {}
    args = CLOCK + ["--headless", "--map", "m10_00_00_00", "--frames", str(HIT_SHOTS[-1] + 1)]
    if blow:
        args += ["--hit-at", str(HIT_AT), ENEMY]
    for frame in HIT_SHOTS:
        shots[frame] = os.path.join(gc.SCRATCH, "hit-%d-%d.png" % (blow, frame))
        args += ["--screenshot-at", str(frame), shots[frame]]
    p, r = gc.run_with_report(args, script=STICK, renderer="gl")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    return p, r, shots


def case_enemy_staggers_when_hit():
    # The blow lands (the enemy's HP drops after frame HIT_AT) and its action script plays
    # the hit reaction (animation ENEMY_DAMAGE_ANIM from the frame after): while it plays,
    # the enemy's outline (the body thrown back, the arms flung up) is unlike every one the
    # same walk without the blow shows in the same frames.
    p, r, hit = hit_run(True)
    check("was not taken" not in p.stderr, "the blow: %s" % p.stderr[-2000:], p)
    enemy = enemy_of(r)
    actions = [a for a in r["character_actions"] if a["character"] == ENEMY]
    check(len(actions) == 1, "no actions of the enemy: %s" % r["character_actions"], p)
    landed = [frame for hp, frame in actions[0]["hp_changes"] if frame > HIT_AT]
    check(landed, "the blow did not land: %s" % actions[0], p)
    staggers = [frame for anim, frame in actions[0]["action_anims"] if anim == ENEMY_DAMAGE_ANIM and frame >= landed[0]]
    check(staggers and staggers[0] <= landed[0] + 5, "no hit reaction after the blow at %d: %s" % (landed[0], actions[0]), p)
    during = [f for f in HIT_SHOTS if staggers[0] + 3 <= f <= staggers[0] + 15]
    check(during, "the hit reaction at %d is outside the pictures %s" % (staggers[0], HIT_SHOTS), p)
    q, _, plain = hit_run(False)
    last = gc.read_png(hit[HIT_SHOTS[-1]])
    box = figure_box(r["camera"], enemy["position"], last[0], last[1], half=1.2, top=2.6)

    def outline(shots, frame):
        return mask_in(gc.read_png(shots[frame]), box, enemy_cloth)

    # The unhit run's enemy attacks through these frames as the hit one did before the
    # blow (the two runs need not keep step): no picture of it, whatever its frame, shows
    # the outline of the hit reaction.
    unhit = [outline(plain, f) for f in HIT_SHOTS]
    check(min(len(m) for m in unhit) >= ENEMY_PIXELS, "the unhit enemy's pixels: %s" % [len(m) for m in unhit], q)
    closest = []
    for frame in during:
        struck = outline(hit, frame)
        check(len(struck) >= ENEMY_PIXELS, "the hit enemy's pixels at frame %d: %d" % (frame, len(struck)), p)
        closest.append(max(overlap(struck, m) for m in unhit))
    check(min(closest) < 0.8, "the hit enemy's outline is one the unhit enemy shows (overlaps %s; reaction at %d)" %
          (["%.2f" % c for c in closest], staggers[0]), p)


# The bonfire's flame: the first block's bonfire (part "o1001_bonfire", entity 1001960) seen
# with the characters hidden: the right stick turns the camera about the player until the
# bonfire stands before it, and pictures are taken after the turn.
BONFIRE, BONFIRE_PART = 1001960, "o1001_bonfire"
BONFIRE_TURN = "250 axis pad.rx -1\n400 axis pad.rx 0\n"
LIT_SHOTS = [420, 430, 440]
# The least number of flame pixels around the lit bonfire.
FLAME_PIXELS = 150


def flame(pixel):
    """The flame's orange and the pale yellow where its particles overlap (additive): red
    near full, green well up, blue far below red. Neither the floor, the walls, the sky nor
    the HUD show it."""
    r, g, b = pixel
    return r >= 220 and g >= 140 and r - b >= 50


def case_lit_bonfire_burns():
    # While the bonfire is lit (its condition's flame state 90000 since a frame before the
    # pictures) its flame burns over the stones: around the bonfire's place projected by
    # the report's camera (the run's last frame, after the turn) at least FLAME_PIXELS
    # pixels of the flame's colours in every picture after the turn.
    shots = {}
    # Fixed step: the pictures are of frames of the fixed step's visit, each looked at where
    # the run's last camera projects the bonfire; on another clock the frames are other moments.
    args = [gc.FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", str(LIT_SHOTS[-1] + 1),
            "--hide-characters"]
    for frame in LIT_SHOTS:
        shots[frame] = os.path.join(gc.SCRATCH, "bonfire-%d.png" % frame)
        args += ["--screenshot-at", str(frame), shots[frame]]
    p, r = gc.run_with_report(args, script=BONFIRE_TURN, renderer="gl")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    found = [c for c in r["bonfires"]["conditions"] if c["entity"] == BONFIRE]
    check(len(found) == 1, "no condition of the bonfire: %s" % r["bonfires"], p)
    lit = [frame for frame, state in found[0]["effect_states"] if state == 90000]
    check(lit and lit[0] < LIT_SHOTS[0] and found[0]["effect_states"][-1][1] == 90000,
          "the bonfire was not lit before the pictures: %s" % found[0], p)
    objects = [o for o in r["objects"] if o["name"] == BONFIRE_PART]
    check(len(objects) == 1, "the bonfire's object: %s" % [o["name"] for o in r["objects"]], p)
    at = objects[0]["position"]
    for frame in LIT_SHOTS:
        image = gc.read_png(shots[frame])
        width, height, _ = image
        box = figure_box(r["camera"], at, width, height, half=0.6, top=1.2)
        burning = mask_in(image, box, flame)
        check(len(burning) >= FLAME_PIXELS, "%d flame pixels at the lit bonfire in %s at frame %d (camera %s, at %s)" %
              (len(burning), box, frame, r["camera"], at), p)


# The talking character wears magenta, the bonfire keeper yellow, the enemy kind red, the
# player blue (their materials' colours): a turn of the camera and a few steps back from
# the start bring the talking character (2 m behind the start), the keeper and the enemy
# (beyond the end of the wall that hides it from the start, still waiting on its first
# plan) into one picture with the player between them.
NPC_VIEW = "300 axis pad.rx -1\n317 axis pad.rx 0\n330 axis pad.ly -1\n385 axis pad.ly 0\n"
NPC_LAST = 479
TALKER = "c2230_0010"
TALKER_PIXELS = 800
# The bonfire keeper (yellow) stands beyond the bonfire, in the picture too.
KEEPER = "c2230_0040"
KEEPER_PIXELS = 400


def talker_cloth(pixel):
    r, g, b = pixel
    return r - g > 70 and b - g > 70


def keeper_cloth(pixel):
    """The bonfire keeper's yellow: red a little above green, both far above blue; not the
    near-white red of the flame's brightest particles."""
    r, g, b = pixel
    return 20 <= r - g <= 70 and g - b > 110 and r < 245


def case_npcs_and_enemy_drawn_in_their_own_colours():
    # At the run's last frame, around the places of the player, the talking character, the
    # bonfire keeper and the enemy projected by the report's camera, each figure's box
    # holds at least the stated number of pixels of its own colour, and hardly any of the
    # other figures' colours: the four are drawn in colours of their own (the colour tests
    # exclude each other: magenta is neither the enemy's red nor the player's blue, the
    # keeper's yellow none of them).
    shot = os.path.join(gc.SCRATCH, "npcs-%d.png" % NPC_LAST)
    args = CLOCK + ["--headless", "--map", "m10_00_00_00", "--frames", str(NPC_LAST + 1), "--screenshot-at",
                    str(NPC_LAST), shot]
    p, r = gc.run_with_report(args, script=NPC_VIEW, renderer="gl")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(os.path.exists(shot), "no picture of frame %d" % NPC_LAST, p)
    image = gc.read_png(shot)
    width, height, _ = image
    camera = r["camera"]
    chrs = {c["name"]: c for c in r["world"]["characters"]}
    check(all(name in chrs for name in (TALKER, KEEPER, ENEMY)),
          "the talking character, the keeper or the enemy is not in the report: %s" % list(chrs), p)
    figures = {"player": (r["player"]["position"], player_cloth, PLAYER_PIXELS),
               "talker": (chrs[TALKER]["position"], talker_cloth, TALKER_PIXELS),
               "keeper": (chrs[KEEPER]["position"], keeper_cloth, KEEPER_PIXELS),
               "enemy": (chrs[ENEMY]["position"], enemy_cloth, ENEMY_PIXELS)}
    counts = {}
    for name, (at, _, _) in figures.items():
        box = figure_box(camera, at, width, height, half=0.5)
        middle = (box[0] + box[2]) / 2
        check(0 <= middle < width and box[1] < height and box[3] > 0,
              "the %s at %s is out of the picture: %s (camera %s)" % (name, at, box, camera), p)
        counts[name] = {other: len(mask_in(image, box, test)) for other, (_, test, _) in figures.items()}
    for name, (at, _, least) in figures.items():
        own = counts[name][name]
        check(own >= least, "%d pixels of the %s's colour around it at %s (camera %s; counts %s)" %
              (own, name, at, camera, counts), p)
        for other in figures:
            if other != name:
                check(counts[name][other] * 5 < own, "the %s's box holds the %s's colour: %s" % (name, other, counts),
                      p)


# The debug ghost of a replay file, made from the online step's page "Create Replay Ghost"
# under "GAME MAN" (as gloamward_check.py's replay_file_ghost_plays does), wears the sample's
# bare body (its rows 900000-903000 in the protector slots 8-11); GHOST_STAY frames after it
# is made the menu is closed and, GHOST_SHOT_AFTER frames later, the last frame is pictured.
GHOST_LOOK = "".join("equip %d %d\n" % (8 + k, 900000 + 1000 * k) for k in range(4))
GHOST_STAY = 60
GHOST_SHOT_AFTER = 12
# The least share of a square metre (at the ghost's depth) of its cloth and skin in its box:
# drawn, about three quarters of one lie in the picture; not drawn, none.
GHOST_SHARE = 0.15


def case_replay_file_ghost_drawn_where_it_walks():
    # At the run's last frame the replay ghost walks its file's line about 1.5 m beside the
    # player; around the place the report gives it, projected by the report's camera, its
    # box (0.45 m to either side, clear of the player's) holds the colours of a player's
    # figure (cloth, skin and legs) over at least GHOST_SHARE of a square metre: it is drawn
    # in the world's scene, not only made.
    properties = gc.write_replay_ghost_file(GHOST_LOOK)
    tree = gc.debug_menu_closed()
    entries = tree["entries"]
    game_man = [entries.index("GAME MAN")]
    page = gc.node_path(tree, "Create Replay Ghost", game_man)
    walk = gc.DebugMenuWalk(entries.index("CHR DBG"))
    walk.visit(game_man)
    walk.visit(page, 0, ["right", "down", "a"], stay=GHOST_STAY)
    script, closing = walk.script()
    # L3 held with Start again closes the menu, which would cover the ghost.
    script += "%d down pad.ls\n%d tap pad.start\n%d up pad.ls\n" % (closing, closing + 1, closing + 3)
    last = closing + GHOST_SHOT_AFTER
    shot = os.path.join(gc.SCRATCH, "ghost-%d.png" % last)
    p, r = gc.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(last + 1), "--TLsysprop",
                               properties, "--screenshot-at", str(last), shot], script=script, renderer="gl")
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    check(os.path.exists(shot), "no picture of frame %d" % last, p)
    check(not r["debug_menu"]["open"], "the debug menu is still open over the picture", p)
    ghosts = r["session"]["ghosts"]["list"]
    check(len(ghosts) == 1 and ghosts[0]["type"] == 3 and ghosts[0]["model_drawn"],
          "the ghost list: %s" % ghosts, p)
    ghost = ghosts[0]
    check(len(ghost["look"]["parts"]) >= 4, "the ghost wears no bare body: %s" % ghost["look"], p)
    kept = gc.artefact_folder("replay_file_ghost_drawn_where_it_walks")
    shutil.copy(shot, os.path.join(kept, "ghost.png"))
    with open(os.path.join(kept, "ghost.png.json"), "w") as f:
        json.dump(r, f)
    print("the ghost's look: %s" % {k: v for k, v in ghost["look"].items() if k != "parts"})
    image = gc.read_png(shot)
    width, height, _ = image
    camera = r["camera"]
    box = figure_box(camera, ghost["position"], width, height, half=0.45)
    own = figure_box(camera, r["player"]["position"], width, height)
    check(box[2] <= own[0] or box[0] >= own[2], "the ghost at %s stands before the player at %s" % (
        ghost["position"], r["player"]["position"]), p)
    # It draws in its ghost look (the effect parameter of its kind, the ghost shader
    # variant): its box holds the look's pale pixels and next to none of the plain figure's
    # colours, while the player beside it keeps its own.
    check(ghost["look"]["effect_param"] != 0 and ghost["look"]["shader_variant"] == 1,
          "the ghost's look is not a ghost's: %s" % ghost["look"], p)
    pixels = mask_in(image, box, ghost_look)
    plain = mask_in(image, box, plain_figure)
    depth = ghost["screen_feet"][2]
    metre = height / 2 / (depth * math.tan(camera["fov"] / 2))
    least = int(GHOST_SHARE * metre * metre)
    print("the ghost's box: %d pixels of a ghost look, %d of a plain figure (%d or more wanted, at most %d plain)" % (
        len(pixels), len(plain), least, len(pixels) // 10))
    check(len(pixels) >= least, "%d pixels of a ghost's look in %s around the ghost at %s (at %.1f m), not %d or more; "
          "in scene: %s" % (len(pixels), [int(v) for v in box], ghost["position"], depth, least, ghost["in_scene"]), p)
    check(len(plain) <= len(pixels) // 10, "the ghost's box %s holds %d pixels of a plain figure beside %d of its "
          "ghost look" % ([int(v) for v in box], len(plain), len(pixels)), p)
    own_plain, own_ghost = mask_in(image, own, plain_figure), mask_in(image, own, ghost_look)
    check(len(own_plain) >= PLAYER_PIXELS and len(own_ghost) <= len(own_plain) // 10,
          "the player beside the ghost: %d pixels of its plain colours, %d of a ghost look" % (
              len(own_plain), len(own_ghost)), p)


# The worn armour seen: the debug start wears the sample's helm (a cap and crest over the
# head) and armour (a breastplate and pauldrons over the torso). On the equipment screen
# (the start menu's second tab) the grid's third row holds the helm (column 0, slot 8) and
# the armour (column 1, slot 9): the remove key takes each off, and choosing the slot
# opens its list, whose one candidate is the piece taken off (the bare rows are not
# listed), which the decide key puts on again. Pictures are taken while the player stands
# still at its start, before the menu opens, between the two visits and after the last.
ARMOUR_OPEN = 600
ARMOUR_OFF = [(ARMOUR_OPEN, "start"), (640, "right"), (660, "a"), (700, "down"), (706, "down"),
              (720, "x"), (730, "right"), (740, "x"), (780, "b"), (820, "b")]
ARMOUR_ON = [(900, "start"), (940, "right"), (960, "a"), (1000, "down"), (1006, "down"), (1020, "a"),
             (1060, "a"), (1100, "right"), (1110, "a"), (1150, "a"), (1190, "b"), (1230, "b")]
ARMOUR_SHOTS = {"worn": ARMOUR_OPEN - 10, "bare": 880, "worn_again": 1290}
HELM, ARMOUR = 310000, 250000


def case_armour_shows_on_the_figure():
    # Worn, the helm and the armour give the standing figure its outline: taller by the
    # helm's crest, wider at the shoulders by the pauldrons. Taken off through the
    # equipment screen, the bare body's outline is lower and narrower; put on again, the
    # outline is the first one again. The player never moves, so the three pictures frame
    # it alike (the report's camera and place at the run's end).
    # Fixed step: the presses and the pictures are at frames of the fixed step's visit (the
    # world shown by frame 260, each screen open some frames after its press); on the wall
    # clock the world and the menus' openings come at other frames.
    args = [gc.FIXED_STEP, "--headless", "--map", "m10_00_00_00", "--frames", str(ARMOUR_SHOTS["worn_again"] + 1)]
    shots = {}
    for name, frame in ARMOUR_SHOTS.items():
        shots[name] = os.path.join(gc.SCRATCH, "armour-%s.png" % name)
        args += ["--screenshot-at", str(frame), shots[name]]
    script = "".join("%d tap pad.%s\n" % (at, key) for at, key in ARMOUR_OFF + ARMOUR_ON)
    p, r = gc.run_with_report(args, script=script, renderer="gl", draw_before_shots=gc.DRAW_BEFORE_SHOTS)
    check(p.returncode == 0, "exit code %d" % p.returncode, p)
    for name, path in shots.items():
        check(os.path.exists(path), "no picture %s" % name, p)
    e = r.get("equipment_screen")
    check(e is not None, "no equipment screen report", p)
    worn = {i["slot"]: i["item"] & 0x0FFFFFFF for i in e["last_icons"]}
    check(worn.get(8) == HELM and worn.get(9) == ARMOUR, "the helm and armour slots at the end: %s" % worn, p)
    kept = gc.artefact_folder("armour_shows_on_the_figure")
    for name, path in shots.items():
        shutil.copy(path, os.path.join(kept, os.path.basename(path)))
    images = {name: gc.read_png(path) for name, path in shots.items()}
    width, height, _ = images["worn"]
    box = figure_box(r["camera"], r["player"]["position"], width, height)
    masks = {name: mask_in(image, box, player_figure) for name, image in images.items()}
    sizes = {name: len(m) for name, m in masks.items()}
    check(min(sizes.values()) >= PLAYER_PIXELS, "the figure's pixels: %s in %s" % (sizes, box), p)
    # The picture's scale from the worn figure: its feet to the helm's crest are 1.92 m.
    tops = {name: min(y for _, y in m) for name, m in masks.items()}
    metre = (max(y for _, y in masks["worn"]) - tops["worn"]) / 1.92
    square = metre * metre

    def beside(a, b):
        """The pixels of outline a that outline b lacks, in m2 above and below the row 0.1 m
        under the bare head's top (the helm's cap and crest lie above it, the breastplate
        and the pauldrons below)."""
        split = tops["bare"] + 0.1 * metre
        extra = masks[a] - masks[b]
        return (sum(1 for _, y in extra if y < split) / square, sum(1 for _, y in extra if y >= split) / square)

    taken_off, put_on = beside("worn", "bare"), beside("bare", "worn")
    again, lost = beside("worn", "worn_again"), beside("worn_again", "worn")
    print("the figure: pixels %s, tops %s, %.0f pixels a metre; worn beside bare %.3f/%.3f m2, bare beside worn "
          "%.3f/%.3f, worn beside worn again %.3f/%.3f and back %.3f/%.3f" % ((sizes, tops, metre) + taken_off +
                                                                               put_on + again + lost))
    check(tops["bare"] - tops["worn"] >= 0.08 * metre,
          "the bare head stands as high as the helm's crest: tops %s (%.0f pixels a metre)" % (tops, metre), p)
    check(taken_off[0] >= 0.012 and taken_off[1] >= 0.025,
          "taken off, the helm (%.3f m2 above the head) or the armour (%.3f m2 at the shoulders and chest) left "
          "the outline as it was" % taken_off, p)
    # The standing figure's idle sway moves its arms a little between pictures (more on the
    # wall clock, whose frames fall at other moments): below the head the outlines may differ
    # by up to 0.015 m2 beside the pieces' 0.025 m2 or more; above it they do not.
    check(put_on[0] <= 0.005 and put_on[1] <= 0.015, "the bare figure shows beyond the worn one: %.3f/%.3f m2" % put_on, p)
    check(max(again[0], lost[0]) <= 0.005 and max(again[1], lost[1]) <= 0.015,
          "put on again, the outline is not the first one: %.3f/%.3f m2 more, %.3f/%.3f m2 less" % (again + lost), p)


CASES = {name[5:]: f for name, f in dict(globals()).items() if name.startswith("case_")}


def main():
    return gc.run_case_from_arguments(CASES, "gloamward_character_check.py", "gloamward-character-check-")


if __name__ == "__main__":
    sys.exit(main())
