#!/usr/bin/env python3
"""Two players on loopback, each in a window of its own: a message read on screen, a summon
seen from both sides.

usage: gloamward_two_windows_check.py GLOAMWARD BROKER

Starts the broker on a free port of 127.0.0.1 and two X servers (Xvfb), then instance A
("Alpha") in a window on the first and instance B ("Bravo", GLOAMWARD_PEER=connect:Alpha) in a
window on the second, both drawn with OpenGL on Mesa under the fixed-step clock, each on a
loopback address of its own. Both players walk off the start the same way. Once their peer
link is up, A's player writes a message where it stands through the game's screens
(compose_message_lines) and then puts its white sign down with the sample's sign item
(sign_item_lines), both from the inventory. B's player, standing where A wrote, presses at
the message's prompt: the message display opens, and B's window shows the message's text,
read back by Tesseract from B's picture of that frame (an input script "shot": the picture
and the report of the same moment) as B's report says the display shows it. B rates it and
then presses at A's sign until the sign display opens, and says "yes": its picture of the
display with the cursor on "yes" (one is taken after each press's cursor move; the check reads
the one whose report has the display shown with its cursor on "yes") must read the question and
both answers where the report places them, the cursor's light on "yes" alone and the display's
frame behind it. B's picture of its next press there, the summon under way, shows no
prompt of the sign (its offer and plate gone with the summon). A joins B's session as a white phantom. Once both report the session with two members and the other player's
character in their world (session.remote_players), A walks off until the two stand
WALK_APART m apart, and each turns its camera (the right stick) until its report counts the
other player in view, clear of its own figure and with no other character (the block's
enemy) standing before it (session.remote_in_view); then each takes
a picture: in A's, B's character must stand where A's report places it, and in B's, A's
phantom where B's report places it (pixels of a figure around the place projected by each
report's camera, figure_found), B's in its plain colours and A's in the white phantom's ghost
look. Then A walks off aside, clear of where it stood, and B, standing still, pictures the same view
again: through A's phantom the world behind shows, its pixels a blend of the phantom's look
and that world (seen_through), while B's own figure keeps its plain colours
(own_figure_opaque). The pictures and their reports are kept in the test's artefacts
(artefacts/two_players_in_windows). Skipped (exit code 77) where there is no Xvfb or no
OpenGL context on the window. Nothing leaves 127.0.0.0/8.
"""
import json
import math
import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_character_check as c  # noqa: E402
import gloamward_check as g  # noqa: E402
import gloamward_text_check as t  # noqa: E402
import gloamward_window_read_check as w  # noqa: E402
from gloamward_session_check import (Program, compose_message_lines, launch_game, print_last_lines,  # noqa: E402
                                     sign_item_lines)

CASE = "two_players_in_windows"
# Both walk off the start once they stand in the world (the stick pulled back for 90
# frames), so that B stands where A writes, out of the block enemy's line of fire.
WALK_OFF = ["300 when player.landed = true", "600 axis pad.ly 1", "690 axis pad.ly 0"]
# The step from the message to the sign: both players take it the same way.
STEP_ON = 30


def alpha_script(gate, kept):
    """A: off the start, then at the check's go the message; then a step on (the stick
    pulled back as before, for STEP_ON frames) and the sign from the inventory there, away
    from the message's prompt; once it is B's phantom, a picture of what it sees."""
    compose = compose_message_lines(710)
    done = int(compose[-1].split()[0]) + 1
    # The sign once the composition's use from the inventory is over (the player's menu use
    # back at 0) and the summon-sign database has a peer.
    return "\n".join(WALK_OFF + ["700 wait %s" % gate] + compose +
                      ["%d when player_actions.menu_use_state = 0" % done,
                       "%d when summon_signs.peers > 0" % (done + 1),
                       "%d axis pad.ly 1" % (done + 10), "%d axis pad.ly 0" % (done + 10 + STEP_ON)] +
                      sign_item_lines(done + 60 + STEP_ON) +
                      ["%d when session.members >= 2" % (done + 300 + STEP_ON),
                       "%d when session.multiplay = true" % (done + 300 + STEP_ON)] +
                      walk_away(done + 300 + STEP_ON) +
                      look_at_other(done + 340 + STEP_ON, os.path.join(kept, "A-sees-B.png")) +
                      walk_aside(done + 410 + STEP_ON, gate + "-aside")) + "\n"


# The summoned phantom arrives by its sign, where its host stands: once it stands in the
# host's world beside the host's character, it walks off to the front and right until
# the two stand WALK_APART metres apart.
WALK_APART = 3
# Both instances keep the fixed step: the walks off the start and B's step onto A's sign are
# frames of the stick at a step's game time each, and B presses at the sign every CYCLE
# frames; on a loaded machine a window's frames outlast a step on the wall clock, and the
# walks go past the places the presses are for.
FRAME_STEPS = g.FIXED_STEP


def walk_away(at):
    return ["%d when session.remote_players > 0" % at, "%d axis pad.lx 0.7" % (at + 10),
            "%d axis pad.ly -0.7" % (at + 10), "%d when session.nearest_remote >= %g" % (at + 11, WALK_APART),
            "%d axis pad.lx 0" % (at + 12), "%d axis pad.ly 0" % (at + 12)]


# Once B has its picture of the phantom, A turns its camera until B stands straight ahead
# (within FACING degrees), then walks back, straight away from B (clear of the block's
# enemy, whose blow would send the phantom home), until the two stand ASIDE_APART m apart;
# then B takes a picture of the same view without the phantom: the world that stood behind
# it. (Where A's camera stands after its picture varies: B anywhere in the frame, on the
# other side after a longer wait before the picture; a walk to the camera's right went
# into a wall from there.)
ASIDE_APART = 6.5
FACING = 4
# The turn and the walk take a few hundred frames at most; a turn that never faces B or a
# walk stopped on the way (a wall, the block's fence) fails the run (exit code 3) once
# ASIDE_FRAMES pass rather than holding it to the check's limit.
ASIDE_FRAMES = 900


def walk_aside(at, go):
    return ["%d wait %s" % (at, go), "%d axis pad.rx 0.5" % (at + 1),
            "%d when session.remote_players.0.degrees_off_view <= %g within %d" % (at + 2, FACING, ASIDE_FRAMES),
            "%d axis pad.rx 0" % (at + 3), "%d axis pad.ly 1" % (at + 4),
            "%d when session.nearest_remote >= %g within %d" % (at + 5, ASIDE_APART, ASIDE_FRAMES),
            "%d axis pad.ly 0" % (at + 6)]


# The world's wandering ghosts (replays of the players' own steps, A's among them where
# its phantom now stands) come and go on their own; a picture that measures a figure waits
# until none is drawn, for at most GHOSTS_GONE frames (a ghost plays some 250).
GHOSTS_GONE = 1800


def no_ghost_drawn(at):
    return "%d when session.ghosts.drawn = 0 within %d" % (at, GHOSTS_GONE)


def look_at_other(at, picture):
    """Once the other player stands WALK_APART metres off, the camera turns (the right
    stick) until the report places the other player's figure in the frame and clear of the
    own player's, then, with no wandering ghost drawn, a picture of it."""
    return ["%d when session.nearest_remote >= %g" % (at, WALK_APART),
            "%d axis pad.rx 0.5" % (at + 30), "%d when session.remote_in_view >= 1" % (at + 31),
            "%d axis pad.rx 0" % (at + 32), "%d when session.remote_in_view >= 1" % (at + 60),
            no_ghost_drawn(at + 60), "%d shot %s" % (at + 61, picture)]


# B: once the message's prompt is offered, the action button opens the message display, a
# picture of it, then Back asks for the rating, whose first cell (good) is decided. Then,
# once A's sign shows, the step A took to its sign, and the action button, the cursor to
# "yes" and the decide, every CYCLE frames until the summon has come (a later press finds
# no sign: A's is used up by then).
FIRST, CYCLE, PRESSES = 1000, 90, 20
# The message display's band across the lower screen.
MESSAGE_BAND = (240, 520, 1040, 640)


def bravo_script(kept):
    lines = WALK_OFF + ["700 when online.messages.prompt_ready = true", "710 tap pad.a",
                        "720 when menu.states.31 = 2", "760 shot %s" % os.path.join(kept, "B-reads.png"),
                        "800 tap pad.back", "810 when menu.states.51 = 3", "830 tap pad.a",
                        "900 when summon_signs.shown >= 1",
                        "910 axis pad.ly 1", "%d axis pad.ly 0" % (910 + STEP_ON)]
    for k in range(PRESSES):
        at = FIRST + CYCLE * k
        lines += ["%d tap pad.a" % at, "%d tap Left" % (at + 40), "%d shot %s" % (at + 50, sign_shot(kept, k)),
                  "%d tap Return" % (at + 60)]
        if k == 0:
            # (A picture of what the first press opened, kept to tell.)
            lines.insert(-3, "%d shot %s" % (at + 30, os.path.join(kept, "B-presses.png")))
    at = FIRST + CYCLE * PRESSES
    lines += ["%d when session.members >= 2" % at, "%d when session.multiplay = true" % at,
              "%d when session.remote_players > 0" % at] + look_at_other(at + 1, os.path.join(kept, "B-sees-A.png"))
    # B stands still, its camera where it was: once A has walked off, the same view again.
    lines += ["%d when session.nearest_remote >= %g within %d" % (at + 70, ASIDE_APART, ASIDE_FRAMES),
              no_ghost_drawn(at + 129), "%d shot %s" % (at + 130, os.path.join(kept, "B-behind-A.png"))]
    return "\n".join(lines) + "\n"


def sign_shot(kept, k):
    return os.path.join(kept, "B-sign-%02d.png" % k)


# The sign display's question box (its text's rectangle) and the frame's colour (the
# sample's dark panel).
QUESTION_BOX = (420, 440, 780, 470)
FRAME_COLOUR = (0x14, 0x1A, 0x26)


# The map-action prompt's lines (the dark plate's), and the summon sign's prompt (kind 0).
PROMPT_LINES = (340, 558, 700, 620)
SUMMON_SIGN_PROMPT = 50000000


def after_the_summon_read(picture):
    """B's picture of the next press at A's sign, the summon under way: the sign's offer and
    its plate are gone (no "Touch the summon sign" in the prompt's lines, no sign's offer in
    the report of that frame), so the press there does nothing."""
    g.check(picture is not None, "no picture of B at A's sign after the summon's yes")
    r = report_of(picture)
    offers = r["hud_notices"]["map_action"]["offer_messages"]
    g.check(SUMMON_SIGN_PROMPT not in offers, "B is still offered A's sign after the summon: %s at frame %d, signs %s (%s)" % (
        offers, r["frames"], r["summon_signs"], picture))
    seen = t.read(picture, PROMPT_LINES, bright=170)
    g.check("summon" not in seen.lower(), "B's prompt after the summon reads %r (%s)" % (seen, picture))
    print("B's prompt after the summon: %r, offers %s" % (seen, offers))


def sign_display_read(kept):
    """B's picture of the sign display with its cursor moved to "yes": of the pictures
    taken after each press's cursor move, the first whose report has the display shown
    (state 3) with its cursor on answer 0, kept as B-sign.png (the others are dropped).
    The question and both answers must read in it where the report places them, the
    cursor's bar stand on "yes" and light it alone, and the frame stand behind the whole
    display in its colour."""
    picked = after = None
    for k in range(PRESSES):
        path = sign_shot(kept, k)
        if not os.path.exists(path + ".json"):
            continue
        sign = report_of(path)["online_menus"]["sign_display"]
        if picked is None and sign["state"] == 3 and sign["cursor"]["row"] == 0 and os.path.exists(path):
            picked = os.path.join(kept, "B-sign.png")
            os.replace(path, picked)
            os.replace(path + ".json", picked + ".json")
            continue
        if picked is not None and after is None and os.path.exists(path):
            # (the next press's picture, the summon under way: kept to read)
            after = os.path.join(kept, "B-after-summon.png")
            os.replace(path, after)
            os.replace(path + ".json", after + ".json")
            continue
        for leftover in (path, path + ".json", path + ".read.png"):
            if os.path.exists(leftover):
                os.remove(leftover)
    g.check(picked is not None, "no picture of B's sign display shows it with the cursor on yes")
    after_the_summon_read(after)
    r = report_of(picked)
    sign = r["online_menus"]["sign_display"]
    question = r["online_menus"]["shown"].get("SosDisp.text_question", [])[-1:]
    g.check(question == ["Summon this phantom?"], "the sign display asked %s" % question)
    t.check_read(picked, QUESTION_BOX, question, "B's sign display's question")
    g.check(sign["answers"] == ["Yes", "No"], "the sign display's answers: %s" % sign["answers"])
    cells = [tuple(cell) for cell in sign["cells"]]
    for cell, word in zip(cells, sign["answers"]):
        t.check_read(picked, cell, [word], "B's sign display's answer %r" % word)
    faults = w.bar_faults(picked, sign["cursor"], cells, 0, 2, "the sign display's answers")
    g.check(not faults, "B's sign display: %s" % "; ".join(faults))
    frame = sign["frame"]
    left, top, right, bottom = frame["rect"]
    g.check(frame["shown"] and all(left <= x0 and top <= y0 and x1 <= right and y1 <= bottom
                                   for x0, y0, x1, y1 in cells + [QUESTION_BOX]),
            "the sign display's frame %s does not stand round its question and answers" % frame)
    _, _, pixels = g.read_png(picked)
    corner = [pixels[y][x] for y in range(top + 4, top + 14) for x in range(left + 4, left + 14)]
    mean = tuple(sum(v[c] for v in corner) / len(corner) for c in range(3))
    g.check(all(abs(m - f) <= 8 for m, f in zip(mean, FRAME_COLOUR)),
            "the sign display's frame's corner is %s, not its colour %s" % ([int(v) for v in mean], FRAME_COLOUR))
    print("B's sign display reads %s with the answers %s, the cursor on %r, the frame at %s" % (
        question, sign["answers"], sign["answers"][0], frame["rect"]))


def wait_for_file(path, program, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if os.path.exists(path) and os.path.exists(path + ".json"):
            # The picture is written at the present after the report: let it finish.
            time.sleep(1)
            return
        program.pump(1)
        g.check(program.process.poll() is None, "%s ended before its picture %s" % (program.name, path))
    raise g.Failure("%s took no picture %s in %d s" % (program.name, path, seconds))


def report_of(path):
    with open(path + ".json") as f:
        return json.load(f)


def message_shown(report):
    """What B's report says the message display's plate shows now."""
    return report["online_menus"]["shown"].get("Ins_MsgDetail.text_param_message", [])


# The other player's figure in a picture: the pixels of the box around its place projected
# by the picture's report (the box of the sample's figure checks, from the feet to
# FIGURE_TOP m above them, below its name plate) that are neither floor nor sky, wall or the
# HUD's dark frames, outside the own player's box. At least FIGURE_SHARE of the area a
# 0.5 m x FIGURE_TOP m figure covers at that depth.
FIGURE_TOP = 1.6
FIGURE_SHARE = 0.25


def not_floor_or_sky(pixel):
    r, gr, b = pixel
    floor = gr - r > 40 and gr - b > 40
    grey = max(pixel) - min(pixel) < 25
    return not floor and not grey


def figure_found(picture, report, what, phantom):
    """The other player's character in the picture where the report places it: the world's
    remote player character (driven from the network), its pixels counted as above. A
    summoned phantom (chr_type 1) draws in the white phantom's ghost look (its assembled
    model's effect parameter 2, the ghost shader variant): its pixels are those of the ghost
    look, and next to none of the plain figure's colours lie in its box; the host draws in its
    plain colours, with next to no pixel of a ghost look. Returns the count and the least."""
    remotes = report["session"]["remote_players"]
    g.check(len(remotes) == 1 and remotes[0]["manipulator"] == 2 and remotes[0]["model_drawn"],
            "%s: the world's other player characters: %s" % (what, remotes))
    other = remotes[0]
    look = other.get("look") or {}
    if phantom:
        g.check(other["chr_type"] == 1, "%s: the other player is no white phantom: %s" % (what, other["chr_type"]))
    g.check((look.get("effect_param"), look.get("shader_variant")) == ((2, 1) if phantom else (0, 0)),
            "%s: the other player's look %s" % (what, {k: v for k, v in look.items() if k != "parts"}))
    image = g.read_png(picture)
    width, height, _ = image
    camera = report["camera"]
    box = c.figure_box(camera, other["position"], width, height, top=FIGURE_TOP)
    own = c.figure_box(camera, report["player"]["position"], width, height)

    def outside_own(test):
        return {(x, y) for x, y in c.mask_in(image, box, test) if not (own[0] <= x < own[2] and own[1] <= y < own[3])}

    if phantom:
        pixels, other_look = outside_own(c.ghost_look), outside_own(c.plain_figure)
    else:
        pixels = outside_own(lambda px: not_floor_or_sky(px) and not c.ghost_look(px))
        other_look = outside_own(c.ghost_look)
    depth = other["screen_feet"][2]
    metre = height / 2 / (depth * math.tan(camera["fov"] / 2))
    least = int(FIGURE_SHARE * 0.5 * FIGURE_TOP * metre * metre)
    kind = "a white phantom's ghost look" if phantom else "a plain figure"
    g.check(len(pixels) >= least, "%s: %d pixels of %s in %s around %s (at %.1f m), not %d or more; %s" % (
        what, len(pixels), kind, [int(v) for v in box], other["position"], depth, least, picture))
    g.check(len(other_look) <= len(pixels) // 10, "%s: beside %d pixels of %s, %d of the other look in %s; %s" % (
        what, len(pixels), kind, len(other_look), [int(v) for v in box], picture))
    return len(pixels), least


# The phantom seen through: of B's two pictures of one view, with A's phantom in it and after
# A walked off, the pixels of the phantom's box (outside B's own figure) that the phantom
# changed. A phantom drawn see-through in its look's colour G over the world W behind it
# shows a G + (1 - a) W: its pixels follow the world behind them. Across neighbouring pixels
# of the phantom (one material, one flat colour of its look) where the world behind changes
# (the wall's foot, the floor's seams; counted only where the world behind is the floor or a
# wall), the phantom's pixels change by (1 - a) times the world's change: SHOWN_THROUGH is the least and most of that share (the sample's white
# phantom's look has opacity 0.5); an opaque phantom's pixels do not follow the world (share
# near 0). EDGE is the least change of the world behind between two neighbours that counts.
SHOWN_THROUGH = (0.4, 0.6)
EDGE = 40
CHANGED = 24


def world_behind(pixel):
    """The block's floor (green) or its stone walls (dark grey), not a character that walked
    into the view between the pictures (the block's people and enemy move on)."""
    r, gr, b = pixel
    return (gr - r > 40 and gr - b > 40 and r < 100) or (max(pixel) < 110 and max(pixel) - min(pixel) < 40)


def ghost_drawn(ghost):
    """A ghost of the report's list that shows a figure (as the report's "drawn" counts)."""
    look = ghost.get("look") or {}
    return (ghost["model_drawn"] and ghost["in_scene"] and not ghost["finished"] and look.get("alpha", 0) > 0 and
            bool(ghost.get("screen_feet")) and ghost["screen_feet"][2] > 0)


def seen_through(with_phantom, behind):
    """B's picture with the phantom and the one of the same view without it: the share of
    the world behind that shows through the phantom, and the phantom's lightening of it."""
    r1, r2 = report_of(with_phantom), report_of(behind)
    g.check(r2["session"]["nearest_remote"] >= ASIDE_APART - 0.5 or not r2["session"]["remote_players"],
            "the phantom stands %.1f m off at B's second picture" % r2["session"]["nearest_remote"])
    rows1, rows2 = r1["camera"]["world_rows"], r2["camera"]["world_rows"]
    g.check(all(abs(u - v) < 1e-3 for u, v in zip(rows1, rows2)) and r1["camera"]["fov"] == r2["camera"]["fov"],
            "B's camera moved between its two pictures: %s, then %s" % (rows1, rows2))
    width, height, p1 = g.read_png(with_phantom)
    _, _, p2 = g.read_png(behind)
    camera = r1["camera"]
    other = r1["session"]["remote_players"][0]
    box = c.figure_box(camera, other["position"], width, height, top=FIGURE_TOP)
    own = c.figure_box(camera, r1["player"]["position"], width, height)
    # Where the phantom stands by the second picture (it walked on, further off or aside):
    # its box there is left out.
    later = [c.figure_box(r2["camera"], p["position"], width, height)
             for p in r2["session"]["remote_players"] if p.get("screen_feet") and p["screen_feet"][2] > 0]
    # (A wandering ghost drawn in either picture, come in the frame after the script saw
    # none, is left out where it stands.)
    later += [c.figure_box(r["camera"], ghost["position"], width, height)
              for r in (r1, r2) for ghost in r["session"]["ghosts"]["list"] if ghost_drawn(ghost)]
    x0, y0, x1, y1 = (int(max(0, box[0])), int(max(0, box[1])), int(min(width, box[2])), int(min(height, box[3])))

    def inside(x, y):
        return (x0 <= x < x1 and y0 <= y < y1 and not (own[0] <= x < own[2] and own[1] <= y < own[3]) and
                not any(b[0] <= x < b[2] and b[1] <= y < b[3] for b in later))

    phantom = {(x, y) for y in range(y0, y1) for x in range(x0, x1)
               if inside(x, y) and world_behind(p2[y][x]) and
               sum(abs(u - v) for u, v in zip(p1[y][x], p2[y][x])) > CHANGED}
    depth = other["screen_feet"][2]
    metre = height / 2 / (depth * math.tan(camera["fov"] / 2))
    least = int(FIGURE_SHARE * 0.5 * FIGURE_TOP * metre * metre) // 2
    g.check(len(phantom) >= least, "the phantom changed %d pixels of its box %s (outside %s), not %d or more" % (
        len(phantom), [int(v) for v in box], [[int(v) for v in b] for b in later], least))
    follows = world = 0.0
    edges = 0
    for x, y in phantom:
        for nx, ny in ((x + 1, y), (x, y + 1)):
            if (nx, ny) not in phantom:
                continue
            dw = [u - v for u, v in zip(p2[ny][nx], p2[y][x])]
            if sum(abs(v) for v in dw) < EDGE:
                continue
            dp = [u - v for u, v in zip(p1[ny][nx], p1[y][x])]
            follows += sum(a * b for a, b in zip(dp, dw))
            world += sum(v * v for v in dw)
            edges += 1
    g.check(edges >= 20, "behind the phantom the world changes between only %d neighbouring pixels" % edges)
    share = follows / world
    lighter = sum(sum(p1[y][x]) - sum(p2[y][x]) for x, y in phantom) / (3.0 * len(phantom))
    g.check(SHOWN_THROUGH[0] <= share <= SHOWN_THROUGH[1],
            "the world behind shows through the phantom by %.2f (over %d edges behind it), not %.1f to %.1f" % (
                share, edges, SHOWN_THROUGH[0], SHOWN_THROUGH[1]))
    g.check(lighter > 15, "the phantom's pale look lightens the world behind it by only %.0f" % lighter)
    return share, edges, lighter, len(phantom)


def own_figure_opaque(picture):
    """The host's own figure in its own window: drawn in no ghost look (its assembled model's
    effect parameter 0), its plain colours in its box."""
    r = report_of(picture)
    look = r["session"].get("local_look") or {}
    g.check((look.get("effect_param"), look.get("shader_variant")) == (0, 0),
            "B's own figure's look %s" % {k: v for k, v in look.items() if k != "parts"})
    image = g.read_png(picture)
    own = c.figure_box(r["camera"], r["player"]["position"], image[0], image[1])
    plain = c.mask_in(image, own, c.plain_figure)
    ghostly = c.mask_in(image, own, c.ghost_look)
    area = (own[2] - own[0]) * (own[3] - own[1])
    g.check(len(plain) >= 0.1 * area and len(ghostly) <= len(plain) // 20,
            "B's own figure: %d pixels of its plain colours, %d of a ghost look in %s" % (
                len(plain), len(ghostly), [int(v) for v in own]))
    return len(plain)


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    kept = g.artefact_folder(CASE)
    scratch = tempfile.mkdtemp(prefix="gw-two-windows-")
    gate = os.path.join(scratch, "write")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER",
                "GLOAMWARD_BLOODSTAIN", "GLOAMWARD_SOS", "GW_INPUT_SCRIPT"):
        base.pop(key, None)
    programs, servers = [], []
    started = time.time()
    try:
        displays = []
        for name in ("xa", "xb"):
            folder = os.path.join(scratch, name)
            os.makedirs(folder)
            server, display = g.start_xvfb(folder)
            servers.append(server)
            displays.append(display)
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]
        # Loopback addresses of their own (no other peer check takes .186/.187).
        a = launch_game(game_exe, os.path.join(scratch, "A"), base, port, "A", "0009000000000A86", "Alpha", 186,
                        {"GLOAMWARD_PEER": ""}, script=alpha_script(gate, kept), window=displays[0],
                        clock=FRAME_STEPS)
        programs.append(a)
        line = a.expect("drawing ", 300)
        if "drawing in memory only" in line:
            raise g.Skipped("no OpenGL context on the X server's window")
        a.expect("network system step connected on channel 7 as Alpha", 900)
        b = launch_game(game_exe, os.path.join(scratch, "B"), base, port, "B", "0009000000000B86", "Bravo", 187,
                        {"GLOAMWARD_PEER": "connect:Alpha"}, script=bravo_script(kept), window=displays[1],
                        clock=FRAME_STEPS)
        programs.append(b)
        b.expect("network system step connected on channel 7 as Bravo", 900)
        b.expect("peer link up with Alpha", 600)
        a.expect("peer link up with Bravo", 120)
        a.expect("world shown at frame", 300)
        open(gate, "w").close()
        a.expect("own written message (10050, 31005) placed in block", 900)
        b.expect("written message from Alpha placed as type", 300)
        # B reads A's message on its screen.
        reads = os.path.join(kept, "B-reads.png")
        wait_for_file(reads, b, 900)
        shown = message_shown(report_of(reads))
        g.check(shown, "B's report names no text of the message display")
        texts = shown[-1:]
        t.check_read(reads, MESSAGE_BAND, texts, "B's message display")
        print("B read A's message on its screen: %s" % texts)
        # A's sign, B's press and "yes", the summon: A joins B's session.
        a.expect("summon sign put down in block", 900)
        b.expect("summon signs shown: 1 from Alpha", 300)
        b.expect("summon data sent: 1", 1800)
        a.expect("summon answered: joining the host's session", 300)
        a_sees = os.path.join(kept, "A-sees-B.png")
        b_sees = os.path.join(kept, "B-sees-A.png")
        wait_for_file(a_sees, a, 1200)
        wait_for_file(b_sees, b, 1800)
        # Both pictures are taken: A walks off aside, and B pictures the world behind.
        open(gate + "-aside", "w").close()
        b_behind = os.path.join(kept, "B-behind-A.png")
        wait_for_file(b_behind, b, 900)
        # (B's presses are over by its picture: every picture of the sign display is there.)
        sign_display_read(kept)
        for picture, owner, other in ((a_sees, "A", "B"), (b_sees, "B", "A")):
            r = report_of(picture)
            print("%s's report at its picture: player %s, remote players %s" % (
                owner, r["player"]["position"], r["session"]["remote_players"]))
            # B sees A as the white phantom it summoned; A sees its host B in plain colours.
            count, least = figure_found(picture, r, "%s's picture of %s" % (owner, other), phantom=owner == "B")
            print("%s sees %s: %d pixels of its figure (%d or more wanted)" % (owner, other, count, least))
        # In the host's window the phantom is see-through, the host's own figure is not.
        share, edges, lighter, count = seen_through(b_sees, b_behind)
        print("B sees the world through A's phantom: %d pixels, share %.2f over %d edges, %.0f lighter" % (
            count, share, edges, lighter))
        print("B's own figure: %d pixels of its plain colours" % own_figure_opaque(b_sees))
        print("two windows: the message read and the summon seen (%.0f s)" % (time.time() - started))
    except g.Skipped as e:
        print("skipped: %s" % e)
        return g.SKIPPED
    except (SystemExit, g.Failure):
        print_last_lines(programs[1:], 30)
        # (The summon-sign database's refusals, wherever they fell in the runs.)
        for p in programs[1:]:
            told = [line for line in p.seen if line.startswith("summon signs: ")]
            if told:
                print("--- %s's summon-sign traces:\n%s" % (p.name, "\n".join(told)))
        raise
    finally:
        for p in reversed(programs):
            p.stop(signal.SIGTERM)
        for s in servers:
            s.terminate()
            s.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
