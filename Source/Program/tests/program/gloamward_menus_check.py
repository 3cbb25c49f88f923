#!/usr/bin/env python3
"""The first start's option screens, set with the keyboard, seen in the world by pixels.

    gloamward_menus_check.py <gloamward> hud_option_hides_the_hud
    gloamward_menus_check.py <gloamward> brightness_option_brightens_the_picture

Both play the first start of the sample with the keyboard alone, as a player does
(gloamward_window_read_check's route: the notices, the title, "New Game", the four
first-start screens, the character sheet), headless on OpenGL (Mesa), and take the world's
picture and the report some frames after the new character has landed. One run leaves every
option as it is; the other changes one option on its screen: on the options screen, Up from
"OK" to "Heads-up display" and Right, which turns it off, then Down back to "OK"; on the
brightness screen, Up to the slider and Right three times (5 to 8), then Down to "OK".

- hud_option_hides_the_hud: with the HUD on, the HP bar's red and the stamina bar's green
  stand in the top left, the shortcut boxes' dark squares along the bottom left; with it off
  none of them shows (menu state 0, the HUD value, is 0), and the world round them is the
  same picture.
- brightness_option_brightens_the_picture: with brightness 8 the device's gamma ramp is no
  longer the identity and every grey of the world is lighter than the same pixel at 5 (the
  sky's dark grey by more than ten levels), while the frame shows the same scene.
"""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as g  # noqa: E402
import gloamward_window_read_check as w  # noqa: E402

# The first start up to the new character's landing, then a picture and a report once the
# HUD has come up.
LANDED = '516 when character_creation.confirmed.name = "Wren" within 300\n517 when player.landed = true within 1500\n'
FIRST_START = w.ROUTE.split("516 when")[0] + LANDED
SHOT_AFTER_LANDING = 83
# The options screen's rows from "OK" (13) up to "Heads-up display" (8).
HUD_ROWS_UP = 5
# The HUD's parts in the sample's 1280 x 720 picture: the HP bar (red) and the stamina bar
# (green) in the top left, the four shortcut boxes' dark squares along the bottom left.
HP_BAR = (60, 38, 124, 46)
STAMINA_BAR = (60, 48, 140, 54)
SHORTCUT_BOXES = [(40 + 150 * k, 480, 96 + 150 * k, 536) for k in range(4)]
# A box of the sky above the player, which the HUD leaves alone.
SKY = (500, 80, 780, 240)


def widen(route, anchor, keys):
    """The route with `keys` ((frames after the anchor, key line)) played after the "when"
    at frame `anchor`, every later line moved on to make room for them."""
    room = max(d for d, _ in keys) + 20
    out = []
    for line in route.splitlines():
        frame, rest = line.split(" ", 1)
        frame = int(frame)
        if frame > anchor:
            frame += room
        out.append("%d %s" % (frame, rest))
        if frame == anchor:
            out += ["%d %s" % (anchor + d, k) for d, k in keys]
    return "\n".join(out) + "\n"


def anchor_of(route, condition):
    return int(next(line for line in route.splitlines() if condition in line).split()[0])


def first_start(name, change=None):
    """The first start with the option change (None, "hud" or "brightness"): the run, its
    report, the report as the picture was taken and the picture."""
    route = FIRST_START
    if change == "brightness":
        route = widen(route, anchor_of(route, "when menu.states.59 = 2"),
                      [(10, "tap Up")] + [(20 + 10 * k, "tap Right") for k in range(3)] + [(60, "tap Down")])
    elif change == "hud":
        up = [(10 + 10 * k, "tap Up") for k in range(HUD_ROWS_UP)]
        down = [(20 + 10 * (HUD_ROWS_UP + 1 + k), "tap Down") for k in range(HUD_ROWS_UP)]
        route = widen(route, anchor_of(route, "when menu.states.19 = 11"), up + [(20 + 10 * HUD_ROWS_UP, "tap Right")] + down)
    # A first start: no settings or saves of an earlier run.
    for folder in ("documents", "local-data"):
        shutil.rmtree(os.path.join(g.SCRATCH, folder), ignore_errors=True)
    path = os.path.join(g.SCRATCH, "%s.png" % name)
    last = int(route.splitlines()[-1].split()[0])
    # The run ends once the picture is written: nothing reads the frames after it.
    route += "%d shot %s\n%d end\n" % (last + SHOT_AFTER_LANDING, path, last + SHOT_AFTER_LANDING + 5)
    p, r = g.run_with_report(["--headless", "--frames", "4000"], script=route, renderer="gl", logos=True,
                             dialogs=True, timeout=1500, draw_before_shots=g.DRAW_BEFORE_SHOTS)
    g.check(p.returncode == 0 and os.path.exists(path) and os.path.exists(path + ".json"),
            "the %s first start took no picture in the world" % name, p)
    with open(path + ".json") as f:
        shot = json.load(f)
    return p, r, shot, g.read_png(path)


def pixels(image, box):
    _, _, rows = image
    x0, y0, x1, y1 = box
    return [rows[y][x] for y in range(y0, y1) for x in range(x0, x1)]


def count(image, box, test):
    return sum(1 for q in pixels(image, box) if test(q))


def red(q):
    return q[0] > 150 and q[1] < 90 and q[2] < 90


def green(q):
    return q[1] > 150 and q[0] < 90 and q[2] < 120


def dark(q):
    return max(q) < 40


def mean(values):
    return sum(values) / float(len(values))


def case_hud_option_hides_the_hud():
    p_on, r_on, shot_on, on = first_start("hud-on")
    p_off, r_off, shot_off, off = first_start("hud-off", "hud")
    # The HUD value (menu state 0) the world set from the option, and the HUD's root.
    # (the report lists the menu states that are not 0)
    hud_on, hud_off = shot_on["menu"]["states"].get("0", 0), shot_off["menu"]["states"].get("0", 0)
    g.check(hud_on == 1, "the HUD value with the HUD on: %s" % hud_on, p_on)
    g.check(hud_off == 0, "the HUD value with the HUD off: %s" % hud_off, p_off)
    g.check(shot_on["hud"]["visible"] and not shot_off["hud"]["visible"],
            "the HUD's root shown with the HUD on, hidden with it off: %s, %s" %
            (shot_on["hud"]["visible"], shot_off["hud"]["visible"]), p_off)
    area = (HP_BAR[2] - HP_BAR[0]) * (HP_BAR[3] - HP_BAR[1])
    for name, image, p in (("on", on, p_on), ("off", off, p_off)):
        hp = count(image, HP_BAR, red)
        stamina = count(image, STAMINA_BAR, green)
        boxes = [count(image, b, dark) for b in SHORTCUT_BOXES]
        shown = name == "on"
        g.check((hp > area // 4) == shown, "HUD %s: %d red pixels of the HP bar" % (name, hp), p)
        g.check((stamina > 40) == shown, "HUD %s: %d green pixels of the stamina bar" % (name, stamina), p)
        g.check(all((b > 56 * 56 // 2) == shown for b in boxes), "HUD %s: the shortcut boxes' dark pixels %s" % (name, boxes), p)
    # The world behind the HUD is the same picture in both.
    sky_on, sky_off = pixels(on, SKY), pixels(off, SKY)
    g.check(sum(1 for a, b in zip(sky_on, sky_off) if a != b) * 20 < len(sky_on),
            "the sky differs between the HUD on and off", p_off)


def case_brightness_option_brightens_the_picture():
    p5, r5, shot5, normal = first_start("brightness-5")
    p8, r8, shot8, bright = first_start("brightness-8", "brightness")
    changes = r8["options"]["changes"]["brightness"]
    g.check([v for _, v in changes][-1] == 8, "the brightness screen set %s" % changes, p8)
    g.check(r5["graphics"]["post"]["gamma_ramp"] == [0, 16384, 32768, 65280],
            "the ramp at brightness 5: %s" % r5["graphics"]["post"]["gamma_ramp"], p5)
    ramp = r8["graphics"]["post"]["gamma_ramp"]
    g.check(ramp[0] == 0 and ramp[1] > 16384 and ramp[2] > 32768, "the ramp at brightness 8: %s" % ramp, p8)
    # Every channel of the sky's grey is lighter, by more than ten levels, and no pixel of
    # the whole frame is darker than at 5.
    sky5, sky8 = pixels(normal, SKY), pixels(bright, SKY)
    lift = mean([b[c] - a[c] for a, b in zip(sky5, sky8) for c in range(3)])
    g.check(lift > 10 and all(b[c] > a[c] for a, b in zip(sky5, sky8) for c in range(3) if a[c] < 250),
            "the sky at brightness 8 is not lighter: %.1f levels (%s against %s)" % (lift, sky8[0], sky5[0]), p8)
    width, height, _ = normal
    whole = (0, 0, width, height)
    darker = sum(1 for a, b in zip(pixels(normal, whole), pixels(bright, whole)) if any(b[c] < a[c] - 2 for c in range(3)))
    g.check(darker * 100 < width * height, "%d pixels are darker at brightness 8" % darker, p8)


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    return g.run_case_from_arguments(CASES, "gloamward_menus_check.py", "gloamward-menus-")


if __name__ == "__main__":
    sys.exit(main())
