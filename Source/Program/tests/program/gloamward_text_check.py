#!/usr/bin/env python3
"""Texts a player reads: screenshots of the sample session (OpenGL on Mesa) read back by an
independent reader, and a Japanese debug line compared with a rendering of its own.

    gloamward_text_check.py <gloamward> <case>

The reading cases take the words of the texts the end-of-run report says are shown and
look for each in what Tesseract reads off the screenshot (case-insensitive, a small edit
distance per word), and look for no "?...?" stand-in text. The Japanese case renders the
debug selection's Japanese run with Pillow over the debug font's typeface and correlates
it with the drawn pixels. Needs Debian's tesseract-ocr, tesseract-ocr-eng and python3-pil
(scripts/packages.txt); runs with the system's Python, which has Pillow.
"""
import os
import re
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gloamward_check as g  # noqa: E402
from PIL import Image, ImageDraw, ImageFont, ImageOps  # noqa: E402

# The typeface the sample's debug font is drawn from (tools/fontwrite, fonts-vlgothic).
DEBUG_TYPEFACE = os.environ.get("GW_JAPANESE_TYPEFACE", "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf")
# The Pearson correlation the drawn Japanese run must reach with the rendering of the
# same string, and how far above the rendering of another string of the same length it
# must lie.
JAPANESE_CORRELATION = 0.75
JAPANESE_MARGIN = 0.2
STAND_IN = re.compile(r"\?\s?[A-Za-z][A-Za-z ]{1,20}\?")


def words(text):
    """The words (two letters or more) of a text, lower case."""
    return [w.lower() for w in re.findall(r"[A-Za-z][A-Za-z']+", text)]


def distance(a, b):
    row = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        previous, row[0] = row[0], i
        for j, cb in enumerate(b, 1):
            previous, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, previous + (ca != cb))
    return row[-1]


def tolerance(word):
    return 0 if len(word) <= 3 else 1 if len(word) <= 7 else 2


def read(path, box, scale=3, bright=None, psm=6, prepared=None):
    """What Tesseract reads in the box of the screenshot: grey, enlarged, stretched to full
    contrast and inverted (dark letters on light), one block of lines (`psm` 6; 10 reads
    one character). With `bright`, light letters over a picture of the world: only what is
    at least that bright is kept as letters, the world behind them (a wall's edge, the
    floor) goes. The picture read is kept beside the screenshot (or as `prepared`)."""
    image = Image.open(path).convert("L").crop(box)
    image = image.resize((image.width * scale, image.height * scale), Image.LANCZOS)
    if bright is not None:
        image = image.point(lambda v: 255 if v >= bright else 0)
    image = ImageOps.invert(ImageOps.autocontrast(image))
    prepared = prepared or path + ".read.png"
    image.save(prepared)
    env = dict(os.environ)
    env["OMP_THREAD_LIMIT"] = "1"
    p = subprocess.run(["tesseract", prepared, "stdout", "--psm", str(psm), "-l", "eng"], capture_output=True,
                       text=True, env=env, timeout=300)
    g.check(p.returncode == 0, "tesseract failed on %s: %s" % (prepared, p.stderr))
    return p.stdout


def ink_of(path, box, bright):
    """The box of what is at least `bright` inside the screenshot's box (screen pixels),
    or None where nothing is."""
    image = Image.open(path).convert("L").crop(box).point(lambda v: 255 if v >= bright else 0)
    ink = image.getbbox()
    return None if ink is None else (box[0] + ink[0], box[1] + ink[1], box[0] + ink[2], box[1] + ink[3])


class Line(str):
    """A text read whole, as one line of its own box, letter for letter (a key's binding:
    "Left Ctrl + W"), where the words' read would pass over its one-letter parts."""


def check_exact(path, box, text, what, bright):
    """A text of one box read letter for letter: one character in Tesseract's
    single-character mode, a longer text as one line; the box cut down to its ink (what is
    at least `bright`) with a margin, so that nothing else stands beside it. Compared
    case-insensitively, white space left out; read at a few scales until one agrees."""
    ink = ink_of(path, box, bright)
    g.check(ink is not None, "%s: nothing is drawn in %s" % (what, list(box)))
    margin = 6
    around = (ink[0] - margin, ink[1] - margin, ink[2] + margin, ink[3] + margin)
    wanted = re.sub(r"\s+", "", text).lower()
    seen = []
    for scale in (4, 6, 8) if len(wanted) == 1 else (3, 4, 5, 6):
        seen.append(read(path, around, scale=scale, bright=bright, psm=10 if len(wanted) == 1 else 7,
                         prepared="%s.%d-%d.read.png" % (path, box[0], box[1])).strip())
        if re.sub(r"\s+", "", seen[-1]).lower() == wanted:
            return seen[-1]
    raise g.Failure("%s: %r is read in %s, not %r" % (what, seen, list(around), text))


def check_read(path, box, texts, what, bright=None):
    """Every word of the texts is found in what is read in the box, and no stand-in text."""
    seen = read(path, box, bright=bright)
    found = words(seen)
    # Words run together by the reader ("NewGame") are still found in the letters read.
    letters = re.sub(r"[^a-z]", "", seen.lower())

    def present(w):
        if any(distance(w, f) <= tolerance(w) for f in found):
            return True
        return any(distance(w, letters[i:i + n]) <= tolerance(w)
                   for n in (len(w) - 1, len(w), len(w) + 1) for i in range(0, max(1, len(letters) - n + 1)))

    missing = [w for text in texts for w in words(text) if not present(w)]
    g.check(texts and not missing, "%s: the words %s of %s are not read in %r" % (what, missing, texts, seen))
    g.check(not STAND_IN.search(seen), "%s: a stand-in text is read: %r" % (what, seen))
    return seen


def title_run(frame):
    """A run that presses start once the title reads its keys and takes its picture and
    report at `frame`."""
    keys = os.path.join(g.SCRATCH, "title-keys")
    if os.path.exists(keys):
        os.remove(keys)
    for name in ("documents", "local-data"):
        shutil.rmtree(os.path.join(g.SCRATCH, name), ignore_errors=True)
    shot = os.path.join(g.SCRATCH, "title.png")
    p, r = g.run_with_report(["--headless", "--frames", str(frame + 5), "--screenshot-at", str(frame), shot],
                             script="1 wait %s\n2 tap pad.a\n" % keys,
                             marks=[("gloamward: title keys open at frame", 1, keys)])
    g.check(p.returncode == 0 and os.path.exists(shot), "the title run: %s" % r.get("exit_reason"), p)
    return p, r, shot


def case_title_items_read():
    # The title's items, once start is pressed: the report lists the items shown with
    # their texts (without saves "Load Game" is not among them).
    _, (p, r, shot) = g.after_marks(title_run, 320, [("gloamward: title keys open at frame", 60)])
    dialog = r["title"]["dialog"]
    g.check(dialog is not None and dialog["started"], "the title did not start: %s" % dialog, p)
    texts = [i["text"] for i in dialog["items"]]
    g.check(len(texts) == 5 and "New Game" in texts and "Quit Game" in texts,
            "the items the title shows: %s" % dialog["items"], p)
    check_read(shot, (860, 280, 1180, 540), texts, "the title's items")
    # The menu draw entity drew them through its menu text renderer.
    g.check(r["graphics"]["menu_text_batches"] > 0, "no menu text batch drawn: %s" % r["graphics"], p)


def case_title_movie_subtitle_reads():
    # The title movie's subtitle (movie-subtitle message 5000), in the subtitle row low on
    # the right of the screen: the picture is taken once the report's caption has shown
    # for some frames and before it went again.
    def ready(r, frame):
        shown = [f for f, text in r["captions"] if text]
        gone = [f for f, text in r["captions"] if not text and shown and f > shown[0]]
        if shown and shown[0] + 10 <= frame and not gone:
            return None
        return shown[0] + 30 if shown else frame + 200

    p, r, shot, _ = g.picture_when_ready(260, "subtitle.png", ready,
                                         lambda r: "the subtitle did not show in time: %s" % r["captions"],
                                         what="the title run")
    captions = r["captions"]
    text = [t for _, t in captions if t][0]
    g.check(text.startswith("The bell tolls"), "the subtitle: %s" % captions, p)
    check_read(shot, (560, 600, 1280, 720), [text], "the title movie's subtitle", bright=200)


def case_start_menu_line_help_reads():
    # The start menu in the world (as start_menu_opens_and_closes opens it), left on its
    # first tab: the help strip's line, whose text the report gives, read over the world.
    opened = 400

    def ready(r, frame):
        tab_row = [f for f, value in r["ingame_menu"]["changes"]["8"] if value == 8]
        helps = [f for f, t in r["ingame_menu"]["line_help_texts"] if t]
        if tab_row and helps and max(tab_row[0], helps[-1]) + 10 <= frame:
            return None
        return max([tab_row[0] if tab_row else frame] + helps) + 30

    p, r, shot, _ = g.picture_when_ready(
        opened + 40, "start-menu.png", ready,
        lambda r: "the start menu's tab row did not show in time: %s" % r["ingame_menu"],
        args=["--map", "m10_00_00_00"], script="%d tap pad.start\n" % opened, what="the start menu run")
    m = r["ingame_menu"]
    text = [t for _, t in m["line_help_texts"] if t][-1]
    g.check(text == "Your items", "the first tab's line help: %s" % m["line_help_texts"], p)
    # Light letters over the lit floor: only what is near white is kept as letters.
    check_read(shot, (230, 630, 1050, 680), [text], "the start menu's line help", bright=215)


def case_debug_selection_reads():
    # The debug selection's entries, drawn in the debug font: their Latin words read back.
    def take(frame):
        script, marks = g.menu_script([(g.NEVER, "tap pad.down")])
        shot = os.path.join(g.SCRATCH, "selection.png")
        p, r = g.run_with_report(["--headless", "--debug-menu", "--frames", str(frame + 5), "--screenshot-at",
                                  str(frame), shot], script=script, marks=marks)
        g.check(p.returncode == 0 and os.path.exists(shot), "no screenshot of the debug selection", p)
        return p, r, shot

    _, (p, r, shot) = g.after_marks(take, g.MENU_SHOWN + 40, [(g.MENU_SHOWN_LINE, g.INDICATOR_FADE)])
    selection = r["debug_selection"]
    g.check(selection["running"] and len(selection["entries"]) == 12, "the debug selection: %s" % selection, p)
    latin = [" ".join(w for w in e.split() if re.fullmatch(r"[A-Za-z]+", w)) for e in selection["entries"]]
    latin = [t for t in latin if t]
    g.check("Model Viewer" in latin and "Walk Through" in latin, "the entries: %s" % selection["entries"], p)
    check_read(shot, (240, 130, 1140, 520), latin, "the debug selection")


def case_general_dialog_reads():
    # The title road's first notice (45000), unanswered: its body and its button.
    def ready(r, frame):
        shown = [e["frame"] for e in r["title"]["events"] if e["what"] == "dialog_shown"]
        if shown and shown[0] + 5 <= frame:
            return None
        return (shown[0] + 20) if shown else 2 * frame

    p, r, shot, _ = g.picture_when_ready(90, "notice.png", ready,
                                         lambda r: "the notice did not show in time: %s" % r["title"]["events"],
                                         dialogs=True, what="the notice run")
    general = r["title"]["general_dialog"]
    g.check(general is not None and general["body"].startswith("This game saves"), "the notice: %s" % general, p)
    check_read(shot, (340, 250, 940, 400), [general["body"]], "the notice's body")
    box = general["cursor_rect"]
    check_read(shot, tuple(box), ["Yes"], "the notice's button")


def case_region_talk_line_reads():
    # The sample region's simple talk: walking into the region and pressing the action
    # button shows the talk line (the sample's TalkParam row 10100) in the talk window, its
    # words on the window's plate, not an empty plate.
    walk = "600 axis pad.lx -0.24\n600 axis pad.ly 0.97\n700 axis pad.lx 0\n700 axis pad.ly 0\n740 tap pad.a\n"

    def line_ready(r, frame):
        shown = [f for f, message, _, show in r["event_info"]["subtitle"] if message == 10100100 and show == 4]
        if shown and shown[0] + 10 <= frame:
            return None
        return shown[0] + 20 if shown else frame + 60

    p, r, shot, _ = g.picture_when_ready(780, "region-talk.png", line_ready,
                                         lambda r: "the region's talk line did not show: %s" % r["event_info"]["subtitle"],
                                         args=["--map", "m10_00_00_00"], script=walk, what="the region talk run")
    check_read(shot, (240, 560, 1040, 680), ["A voice on the wind: the box by the wall keeps a gift."],
               "the region's talk line")


def case_talk_page_and_choices_read():
    # The sample block's talker: the press on its prompt opens the talk window with the
    # first page, then the choice menu; the report's talk lines and choice rows are what
    # is read back, in the window's plate and in the choice list.
    def take(frame, picture, ready, late):
        return g.picture_when_ready(frame, picture, ready, late, args=["--map", "m10_00_00_00"],
                                    script="%d tap pad.a\n" % g.TALK_PRESS, what="the talk run")

    # The picture 12 frames into the first page, while it stands: the page turns with its
    # voice (2.5 s on the wall clock, some 20 frames of a loaded machine's headless run).
    def page_ready(r, frame):
        lines = r["messages"]["talk_lines"]
        if lines and lines[0]["frame"] + 10 <= frame and (len(lines) == 1 or lines[1]["frame"] > frame + 1):
            return None
        return lines[0]["frame"] + 12 if lines else 2 * frame

    p, r, shot, frame = take(g.TALK_PRESS + 40, "talk-page.png", page_ready,
                             lambda r: "the first page did not show in time: %s" % r["messages"])
    lines = r["messages"]["talk_lines"]
    seen = check_read(shot, (240, 560, 1040, 680), [lines[0]["text"]], "the talk's first page")
    # Its first words read whole, with no word broken apart (a double letter drawn with a
    # gap reads as "Wel l").
    first = " ".join(words(lines[0]["text"])[:2])
    g.check(first == "well met" and first in " ".join(words(seen)), "the page's first words %r in %r" % (first, seen))
    # The window's plate hides what lies under it: beside and below the line, over the
    # wall, the floor and the characters behind, its pixels are the plate's own colour.
    image = Image.open(shot).convert("RGB")
    plate = (0x10, 0x10, 0x18)
    spots = [(x, y) for y in (566, 672) for x in range(248, 1036, 24)]
    off = [(xy, image.getpixel(xy)) for xy in spots if not near_colour(image.getpixel(xy), plate)]
    g.check(not off, "the talk window's plate shows what lies under it at %s" % off[:6])
    # The choice menu: open once menu state 9 reached 2, after the pages.
    def choices_ready(r, frame):
        opened = [f for f, value in r["messages"]["talk_states"] if value == 2]
        if opened and opened[0] + 10 <= frame and r["messages"]["choices"]:
            return None
        return opened[0] + 20 if opened else frame + 200

    p, r, shot, _ = take(frame + 200, "talk-choices.png", choices_ready,
                         lambda r: "the choice menu did not open in time: %s" % r["messages"])
    choices = r["messages"]["choices"]
    g.check(len(choices) >= 3 and "Farewell" in choices, "the choice rows: %s" % choices, p)
    check_read(shot, (0, 0, 1280, 720), choices[:3], "the talk's choices")


def equipment_grid_shot(picture):
    """The equipment screen opened from the start menu (as equipment_screen_from_the_start_menu
    opens it), pictured once its grid has stood 20 frames: the run, the report's equipment
    screen and the picture (`picture` in the scratch folder). The grid's frame follows the
    report when a loaded machine opens it later than asked."""
    def ready(r, frame):
        choosing = [f for f, v in (r.get("equipment_screen") or {}).get("scenes", []) if int(v) == 11]
        if choosing and choosing[0] + 20 <= frame:
            return None
        return choosing[0] + 40 if choosing else frame + 100

    p, r, shot, _ = g.picture_when_ready(
        720, picture, ready, lambda r: "the equipment grid did not open in time: %s" % r.get("equipment_screen"),
        args=["--map", "m10_00_00_00"], script="600 tap pad.start\n640 tap pad.right\n660 tap pad.a\n",
        what="the equipment run")
    return p, r["equipment_screen"], shot


def case_equipment_slot_name_reads():
    # The equipment screen from the start menu (as equipment_screen_from_the_start_menu
    # opens it): the grid opens on the right-hand weapon's slot (slot 1), whose name and
    # the debug start's weapon's name the caption shows.
    p, e, shot = equipment_grid_shot("equipment.png")
    g.check(e["cursor"] and e["cursor"][-1][-1] == 1, "the grid's cursor: %s" % e["cursor"], p)
    weapon = [i for i in e["first_icons"] if i["slot"] == 1]
    g.check(weapon and weapon[0]["item"] == 101000, "the right-hand slot: %s" % weapon, p)
    # The caption's white letters stand over the world (the floor and a wall's edge).
    check_read(shot, (95, 455, 230, 478), ["Right Hand"], "the slot's name", bright=165)


def case_shop_quantity_question_reads():
    # The merchant's buy shop (as merchant_shop_buy_and_sell opens it: the fourth choice,
    # then decide on the first row): the quantity question, left unanswered, with its
    # number and its two buttons.
    open_frame, _ = g.shop_talk_choice_frame()
    chosen = open_frame + 40
    buy = chosen + 60
    script = "%d tap pad.a\n" % g.TALK_PRESS + "".join("%d tap pad.down\n" % (open_frame + 10 + 8 * k)
                                                       for k in range(3))
    script += "%d tap pad.a\n%d tap pad.a\n" % (chosen, buy)
    def ready(r, frame):
        asked = [f for f, state, v in r["shop_menu"]["states"] if state == 206 and v == 3]
        if asked and asked[0] + 10 <= frame:
            return None
        return asked[0] + 30 if asked else frame + 100

    p, r, shot, _ = g.picture_when_ready(
        buy + 35, "shop.png", ready,
        lambda r: "the quantity question did not show in time: %s" % r["shop_menu"]["states"],
        args=["--map", "m10_00_00_00"], after=["--answer-dialogs-until", str(buy - 10)], script=script, dialogs=True,
        fresh=False, what="the shop run")
    general = r["title"]["general_dialog"]
    g.check(general is not None and general["body"] == "How many will you buy?", "the question: %s" % general, p)
    check_read(shot, (340, 250, 940, 380), [general["body"]], "the quantity question")
    check_read(shot, tuple(general["cursor_rect"]), ["Yes"], "the question's first button")


def case_buy_shop_rows_read():
    # The merchant's buy shop (the fourth choice, as merchant_shop_buy_and_sell opens it),
    # left open: each row's data row shows its item's name, and the names the report says
    # the rows show are read back in the rows' column.
    open_frame, _ = g.shop_talk_choice_frame()
    chosen = open_frame + 40
    script = "%d tap pad.a\n" % g.TALK_PRESS + "".join("%d tap pad.down\n" % (open_frame + 10 + 8 * k)
                                                       for k in range(3))
    script += "%d tap pad.a\n" % chosen

    def opened_at(r):
        return [f for f, state, v in r["shop_menu"]["states"] if state == 11 and v == 1]

    def shop(frame, ready, late, taps):
        return g.picture_when_ready(frame, "shop-rows.png", ready, late, args=["--map", "m10_00_00_00"],
                                    after=["--answer-dialogs-until", str(chosen - 10)], script=taps, dialogs=True,
                                    what="the shop run")

    def rows_ready(r, frame):
        opened = opened_at(r)
        if opened and opened[0] + 30 <= frame:
            return None
        return opened[0] + 40 if opened else frame + 100

    p, r, shot, _ = shop(chosen + 60, rows_ready,
                         lambda r: "the buy shop did not open in time: %s" % r["shop_menu"]["states"], script)
    names = r["shop_menu"]["row_names"]
    # The merchant's goods, one a row, in the goods' order.
    g.check(names == ["Sample salve", "Sample quill", "Sample slate"], "the rows' names: %s" % names, p)
    check_read(shot, (100, 200, 600, 376), names, "the buy shop's rows")
    said = [line for line in p.stderr.splitlines() if line.startswith("messages: no text")]
    g.check(not said, "stand-in texts in the buy shop: %s" % sorted(set(said)))
    # The ring's tab: Left from the goods' tab goes round the strip to the last tab (the
    # rings; the tabs between, of which the merchant sells nothing, are covered and
    # passed), whose one row is the merchant's ring.
    # Where the shop opened later than the press on Left, the press moves after it.
    press = {"left": opened_at(r)[0] + 20}

    def ring_ready(r, frame):
        opened = opened_at(r)
        tabs = [(f, v) for f, state, v in r["shop_menu"]["states"] if state == 201]
        if opened and opened[0] + 10 > press["left"]:
            press["left"] = opened[0] + 20
            return opened[0] + 60
        if tabs and tabs[-1][1] == 7 and tabs[-1][0] + 20 <= frame:
            return None
        return (tabs[-1][0] + 30) if tabs and tabs[-1][1] == 7 else frame + 60

    p, r, shot, _ = shop(press["left"] + 40, ring_ready,
                         lambda r: "the buy shop did not show the rings' tab in time: %s" % r["shop_menu"]["states"],
                         lambda: script + "%d tap pad.left\n" % press["left"])
    names = r["shop_menu"]["row_names"]
    g.check(names == ["Sample ring"], "the rings' tab's rows: %s" % names, p)
    check_read(shot, (100, 200, 600, 376), names, "the buy shop's ring row")


def case_hud_shortcut_category_reads():
    # The sample area's HUD: the right hand's shortcut box shows the debug start's sword,
    # its weapon kind's line under the box (the report's category text) read over the
    # floor.
    def right_hand(r):
        return [c for c in (r.get("hud") or {}).get("shortcuts", []) if c["kind"] == 2]

    def ready(r, frame):
        cuts = right_hand(r)
        landed = ((r.get("player") or {}).get("track") or {}).get("first_landed_frame", -1)
        if cuts and cuts[0]["visible"] and cuts[0]["category"] and 0 <= landed and landed + 60 <= frame:
            return None
        return landed + 100 if landed >= 0 else frame + 200

    p, r, shot, _ = g.picture_when_ready(
        600, "hud-line.png", ready, lambda r: "the right hand's box did not show its line in time: %s" % r.get("hud"),
        args=["--map", "m10_00_00_00"], what="the HUD run")
    cut = right_hand(r)[0]
    left, bottom = int(cut["rect"][0]), int(cut["rect"][3])
    # The line's white letters over the lit floor: only what is near white is kept.
    check_read(shot, (left - 2, bottom + 1, left + 144, bottom + 24), [cut["category"]],
               "the right hand's weapon kind", bright=215)


def case_item_get_plate_reads():
    # The sample treasure picked up (as hud_item_get_plate picks it up): the item-get
    # display's first plate, at the top of its column on the right, shows the newest
    # item's name, read as the report says it is shown.
    pick_up = g.PICK_UP_STICK + "727 tap pad.a\n1100 tap pad.a\n"
    def ready(r, frame):
        got = r.get("item_get") or {}
        shown = [f for f, v in got.get("state_changes", []) if v == 1]
        if shown and shown[0] + 20 <= frame and got.get("shown") == 1:
            return None
        return shown[0] + 30 if shown else frame + 100

    p, r, shot, _ = g.picture_when_ready(
        1140, "item-get.png", ready, lambda r: "the item-get display did not show in time: %s" % r.get("item_get"),
        args=["--map", "m10_00_00_00"], script=pick_up, what="the pick-up run")
    got = r["item_get"]
    plate = got["plates"][0]
    g.check(plate["visible"] and plate["name"], "the first plate: %s" % got["plates"], p)
    # The plate's line stands over the dark wall behind the area: its letters are the
    # near-white pixels.
    check_read(shot, (880, 160, 1240, 200), [plate["name"]], "the item-get plate's name", bright=200)


def case_load_list_row_reads():
    # The title's load game (as profile_list_loads_a_saved_character opens it, after a
    # visit saved slot 0), its list left open: the row's name and place, as the report
    # says the row shows them, read on its plate.
    p, r = g.run_with_report(["--headless", "--map", g.SAVED_MAP, "--frames", "600"], timeout=1200)
    g.check(p.returncode == 0 and r["game_data"]["profile_slots_used"][0] == 1, "slot 0 was not saved: %s"
            % r["game_data"].get("profile_slots_used"), p)
    p, r = g.run_with_report(["--headless", "--frames", "300"])
    opened = g.title_events(r, "title_open")
    g.check(p.returncode == 0 and len(opened) == 1, "the title did not open: %s" % r["title"]["events"], p)
    at = opened[0]["frame"] + g.TITLE_KEYS
    script = "%d tap pad.a\n%d tap pad.a\n" % (at, at + 12)
    def ready(r, frame):
        up = [f for f, v in r["profile_list"]["scene_states"] if v == 4]
        if up and up[0] + 20 <= frame and r["profile_list"]["rows"]:
            return None
        return up[0] + 40 if up else frame + 100

    p, r, shot, _ = g.picture_when_ready(at + 120, "load-list.png", ready,
                                         lambda r: "the load list did not show in time: %s" % r["profile_list"],
                                         script=script, fresh=False, timeout=1200, what="the load list run")
    row = r["profile_list"]["rows"][0]
    # The place the save was made in, under the name (a visit's character has none): the
    # sample's own text, no stand-in.
    g.check(row["place"] and not STAND_IN.search(row["place"]), "the row's place: %s" % row, p)
    # The letters over the row's plate and the cursor's gold bar round it.
    if words(row["name"]):
        check_read(shot, (470, 104, 870, 146), [row["name"]], "the load list's row name", bright=200)
    check_read(shot, (470, 150, 770, 196), [row["place"]], "the load list's row place", bright=200)


def case_network_dialog_reads():
    # The title road of a --map visit (which answers the title's dialogs by itself) with
    # the dialogs answered only up to a frame before the network notice (50502), which is
    # then left shown: its body and its button. The notices come by the clock, so where the
    # network notice came before the last answered frame, or an earlier notice came after
    # it and stayed, the run is made again with the frames moved.
    answered = {"until": 150}

    def ready(r, frame):
        shown = [e["frame"] for e in r["title"]["events"] if e["what"] == "dialog_message" and e["value"] == 50502]
        if shown and answered["until"] < shown[0] and shown[0] + 10 <= frame:
            return None
        if shown and shown[0] <= answered["until"]:
            answered["until"] = shown[0] - 8
            return shown[0] + 60
        if shown:
            return shown[0] + 30
        answered["until"] += 30
        return frame + 30

    p, r, shot, _ = g.picture_when_ready(
        260, "network.png", ready, lambda r: "the network notice was not left shown: %s" % r["title"]["events"],
        args=["--map", "m10_00_00_00"], after=lambda: ["--answer-dialogs-until", str(answered["until"])],
        dialogs=True, tries=5, what="the network run")
    general = r["title"]["general_dialog"]
    g.check(general is not None and "network is not available" in general["body"], "the notice: %s" % general, p)
    check_read(shot, (340, 250, 940, 400), [general["body"]], "the network notice's body")
    check_read(shot, tuple(general["cursor_rect"]), ["Yes"], "the network notice's button")


def case_quit_question_reads():
    # The system menu's quit question in the world, opened with the keys as
    # keyboard_only_talks_opens_the_menu_and_quits opens it (End, Left, Return, Up,
    # Return) and left unanswered: its body and the button its cursor starts on ("No").
    script = "600 tap End\n640 tap Left\n670 tap Return\n710 tap Up\n730 tap Return\n"
    def ready(r, frame):
        asked = [e["frame"] for e in r["title"]["events"] if e["what"] == "dialog_message" and e["value"] == 16500]
        if asked and asked[0] + 15 <= frame:
            return None
        return asked[0] + 30 if asked else frame + 100

    p, r, shot, _ = g.picture_when_ready(800, "quit.png", ready,
                                         lambda r: "the quit question did not show in time: %s" % r["title"]["events"],
                                         args=["--map", "m10_00_00_00"], script=script, dialogs=True,
                                         what="the quit run")
    general = r["title"]["general_dialog"]
    g.check(general is not None and general["body"] and general["cursor"] == 1, "the question: %s" % general, p)
    check_read(shot, (340, 250, 940, 400), [general["body"]], "the quit question's body")
    check_read(shot, tuple(general["cursor_rect"]), ["No"], "the button the quit question's cursor starts on")
    said = [line for line in p.stderr.splitlines() if line.startswith("messages: no text")]
    g.check(not said, "stand-in texts on the way to the quit question: %s" % sorted(set(said)))


def case_message_confirmation_answers_read():
    # The message composition's confirmation, reached as
    # written_message_composed_from_the_sub_menu reaches it (the sub menu's goods, writing,
    # a template with a word, a category and its word) and left unanswered after a left
    # press: its two answers read in the cells the report names, "Yes" under the cursor's
    # bar and "No" beside it.
    first, use = g.sub_menu_goods_use(600)
    decide = use + 30
    taps = first + [("a", decide), ("down", decide + 50), ("a", decide + 70), ("down", decide + 90),
                    ("a", decide + 110), ("down", decide + 130), ("a", decide + 150), ("left", decide + 170)]
    script = "".join("%d tap pad.%s\n" % (at, key) for key, at in taps)

    def ready(r, frame):
        asked = [f for f, v in r["online_menus"]["changes"]["18"] if v == 5]
        if asked and asked[0] + 15 <= frame and decide + 175 <= frame and r["online_menus"]["confirmation"]["shown"]:
            return None
        return max(asked[0] + 30 if asked else frame + 100, decide + 180)

    p, r, shot, _ = g.picture_when_ready(decide + 180, "confirmation.png", ready,
                                         lambda r: "the confirmation did not show in time: %s" % r["online_menus"],
                                         args=["--map", "m10_00_00_00"], script=script,
                                         what="the composition run")
    c = r["online_menus"]["confirmation"]
    g.check(c["answers"] == ["Yes", "No"] and c["cursor"]["row"] == 0 and c["cursor"]["shown"],
            "the confirmation: %s" % c, p)
    check_read(shot, tuple(c["cells"][0]), ["Yes"], "the confirmation's first answer, under the cursor")
    check_read(shot, tuple(c["cells"][1]), ["No"], "the confirmation's second answer")


def case_message_composition_lists_read_apart():
    # The message composition reached as message_confirmation_answers_read reaches it, up
    # to the word list (a template decided, then a category: scene 4), where its three lists
    # show at once: the report's rectangles round their rows lie apart, and each list's
    # rows read back in its own rectangle of the picture.
    first, use = g.sub_menu_goods_use(600)
    decide = use + 30
    taps = first + [("a", decide), ("down", decide + 50), ("a", decide + 70), ("down", decide + 90),
                    ("a", decide + 110)]
    script = "".join("%d tap pad.%s\n" % (at, key) for key, at in taps)

    def ready(r, frame):
        words = [f for f, v in r["online_menus"]["changes"]["18"] if v == 4]
        if words and words[0] + 15 <= frame:
            return None
        return words[0] + 30 if words else frame + 100

    p, r, shot, _ = g.picture_when_ready(decide + 160, "composition.png", ready,
                                         lambda r: "the word list did not show in time: %s" % r["online_menus"],
                                         args=["--map", "m10_00_00_00"], script=script,
                                         what="the composition run")
    lists = r["online_menus"]["composition_lists"]
    g.check([l["kind"] for l in lists if l["shown"] and l["rows"]] == ["templates", "categories", "words"],
            "the composition's lists: %s" % lists, p)
    for a in range(3):
        for b in range(a + 1, 3):
            ra, rb = lists[a]["rect"], lists[b]["rect"]
            apart = ra[2] <= rb[0] or rb[2] <= ra[0] or ra[3] <= rb[1] or rb[3] <= ra[1]
            g.check(apart, "the %s and the %s overlap: %s, %s" % (lists[a]["kind"], lists[b]["kind"], ra, rb), p)
    for l in lists:
        check_read(shot, tuple(l["rect"]), l["rows"], "the composition's %s" % l["kind"])


def case_world_screens_say_no_stand_in():
    # The world's screens as a player opens them: the area with the talker's prompt, the
    # start menu's equipment screen with its grid and its candidate list, and the buy shop:
    # the program says no stand-in text ("messages: no text N of category C").
    said = []
    p, _ = g.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", "760"],
                             script="600 tap pad.start\n640 tap pad.right\n660 tap pad.a\n700 tap pad.down\n"
                                    "720 tap pad.a\n")
    g.check(p.returncode == 0, "the equipment run", p)
    said += [line for line in p.stderr.splitlines() if line.startswith("messages: no text")]
    open_frame, _ = g.shop_talk_choice_frame()
    chosen = open_frame + 40
    script = "%d tap pad.a\n" % g.TALK_PRESS + "".join("%d tap pad.down\n" % (open_frame + 10 + 8 * k)
                                                       for k in range(3))
    p, r = g.run_with_report(["--headless", "--map", "m10_00_00_00", "--frames", str(chosen + 80),
                              "--answer-dialogs-until", str(chosen - 10)], script=script + "%d tap pad.a\n" % chosen,
                             dialogs=True)
    g.check(p.returncode == 0 and [s for _, s, v in r["shop_menu"]["states"] if s == 11 and v == 1],
            "the buy shop did not open: %s" % r["shop_menu"]["states"], p)
    said += [line for line in p.stderr.splitlines() if line.startswith("messages: no text")]
    g.check(not said, "stand-in texts: %s" % sorted(set(said)))


# The equipment grid's cells in the sample layout: (left, top) of each 64-pixel button,
# seven in the top row and six, moved 40 right, in the two below.
GRID_CELLS = [(100 + 80 * c + (40 if r else 0), 200 + 80 * r) for r in range(3) for c in range(7 if r == 0 else 6)]
# The icon kinds by the sample's icon numbers (their hundreds): weapons, goods, armour,
# rings.
ICON_KINDS = {21: "weapon", 22: "goods", 23: "armour", 24: "ring"}


def cell_picture(image, left, top):
    return list(image.crop((left + 2, top + 2, left + 62, top + 62)).getdata())


def picture_distance(a, b):
    return sum(abs(x[i] - y[i]) for x, y in zip(a, b) for i in range(3)) / (3.0 * len(a))


def case_equipment_icons_differ():
    # The equipment screen's grid (opened as equipment_slot_name_reads opens it): every
    # slot the report says shows an atlas icon draws one, unlike the empty slots' picture;
    # icons of one kind look alike and icons of different kinds do not (the sample's two
    # weapons, both swords, its helm and its ring).
    p, e, shot = equipment_grid_shot("icons.png")
    shown = [i for i in e["first_icons"] if i["visible"] and i["icon"] // 100 in ICON_KINDS]
    kinds = sorted(ICON_KINDS[i["icon"] // 100] for i in shown)
    g.check(kinds.count("weapon") >= 2 and "armour" in kinds and "ring" in kinds,
            "the slots with icons: %s" % e["first_icons"], p)
    image = Image.open(shot).convert("RGB")
    background = image.getpixel((700, 180))
    drawn = [cell_picture(image, x, y) for x, y in GRID_CELLS]
    drawn = [c for c in drawn if picture_distance(c, [background] * len(c)) > 4]
    # The empty slot's picture: the one most cells show.
    empty = max(drawn, key=lambda c: sum(picture_distance(c, d) < 4 for d in drawn))
    # An icon stands on the icon texture's near-black plate (tools/sampledata/SampleIcons),
    # which its cell's corners show; a hidden cell shows the scene behind it.
    plate = (0x18, 0x1C, 0x24)

    def on_plate(x, y):
        return all(max(abs(a - b) for a, b in zip(image.getpixel(p), plate)) <= 6
                   for p in ((x + 4, y + 4), (x + 59, y + 4), (x + 4, y + 59), (x + 59, y + 59)))

    icons = [cell_picture(image, x, y) for x, y in GRID_CELLS if on_plate(x, y)]
    icons = [c for c in icons if picture_distance(c, empty) >= 4]
    g.check(len(icons) == len(shown), "%d cells show an icon, the report %d: %s" % (len(icons), len(shown), shown))
    # The icons grouped by likeness: one group a kind, as many in each as the kind has.
    groups = []
    for c in icons:
        for group in groups:
            if picture_distance(c, group[0]) < 4:
                group.append(c)
                break
        else:
            groups.append([c])
    sizes = sorted(len(group) for group in groups)
    wanted = sorted(kinds.count(k) for k in set(kinds))
    g.check(sizes == wanted, "the icons' likeness groups %s, the kinds %s" % (sizes, kinds))
    print("%d icons of %d kinds, unlike the empty slot's picture" % (len(icons), len(groups)))


# The HUD's shortcut boxes in the sample layout: a box is a dark square, its icon plate
# lighter grey; an icon stands on the icon texture's near-black plate.
HUD_BOX = (0x1A, 0x1A, 0x1A)
HUD_ICON_PLATE = (0x40, 0x40, 0x40)
ICON_PLATE = (0x18, 0x1C, 0x24)
# The icon kinds by the sample's icon numbers (their hundreds), the ring's and the spells'
# among them.
HUD_ICON_KINDS = {21: "weapon", 22: "goods", 23: "armour", 24: "ring", 25: "spell"}


def near_colour(pixel, colour, tolerance=6):
    return max(abs(a - b) for a, b in zip(pixel, colour)) <= tolerance


def case_hud_shortcut_boxes_show_their_icons():
    # The sample area after the talk's "Attune a spell" (as talk_attunes_a_spell chooses
    # it) put the sample spell in the first attunement slot: the HUD shows the four boxes
    # of the spell, the quick item and the two hands (the ammunition boxes only with a bow
    # or crossbow in that hand: the sample's hands hold a sword and the bare hand). In the
    # picture, a box stands at each rectangle the report gives for a visible box and at no
    # other; the spell's and the right weapon's boxes show their icons (on the icon plate)
    # and the two empty boxes do not, the two icons differ from each other (a star and a
    # sword) and from the empty boxes' picture.
    open_frame, values = g.shop_talk_choice_frame()
    g.check(28 in values, "the choices offered: %s" % values)
    downs = [open_frame + 10 + 8 * k for k in range(values.index(28))]
    chosen = open_frame + 10 + 8 * len(downs) + 10
    slot_at, spell_at, cancel = chosen + 90, chosen + 120, chosen + 160
    script = "%d tap pad.a\n" % g.TALK_PRESS + "".join("%d tap pad.down\n" % f for f in downs) + \
        "%d tap pad.a\n%d tap pad.a\n%d tap pad.a\n%d tap pad.b\n" % (chosen, slot_at, spell_at, cancel)
    def ready(r, frame):
        closed = [f for f, v in r["spell_slots"]["changes"] if v == 0]
        if closed and closed[-1] + 20 <= frame:
            return None
        return closed[-1] + 40 if closed else frame + 100

    p, r, shot, _ = g.picture_when_ready(
        cancel + 90, "hud.png", ready,
        lambda r: "the spell-slot screen did not close in time: %s" % r["spell_slots"]["changes"],
        args=["--map", "m10_00_00_00"], script=script, what="the HUD run")
    g.check(r["spell_slots"]["slots"][0][0] == 3010, "the attuned spell: %s" % r["spell_slots"]["slots"], p)
    cuts = {c["kind"]: c for c in r["hud"]["shortcuts"]}
    g.check(sorted(cuts) == [0, 1, 2, 3, 4, 5], "the shortcut boxes: %s" % r["hud"]["shortcuts"], p)
    shown = [k for k in sorted(cuts) if cuts[k]["visible"]]
    g.check(shown == [0, 1, 2, 3], "the boxes shown: %s" % r["hud"]["shortcuts"], p)
    with_icon = [k for k in shown if cuts[k]["icon_visible"]]
    g.check(with_icon == [0, 2] and HUD_ICON_KINDS.get(cuts[0]["icon"] // 100) == "spell"
            and HUD_ICON_KINDS.get(cuts[2]["icon"] // 100) == "weapon",
            "the boxes with icons: %s" % [cuts[k] for k in shown], p)
    image = Image.open(shot).convert("RGB")

    def corners(c):
        left, top, right, bottom = (int(v) for v in c["rect"])
        return [image.getpixel(q) for q in ((left + 1, top + 1), (right - 2, top + 1), (left + 1, bottom - 2),
                                            (right - 2, bottom - 2))]

    def drawn(c):
        return all(near_colour(q, HUD_BOX) or near_colour(q, HUD_ICON_PLATE) for q in corners(c))

    boxes = [k for k in sorted(cuts) if drawn(cuts[k])]
    g.check(boxes == shown, "the picture shows the boxes %s, the report %s" % (boxes, shown))

    def inside(c):
        # The icon's square inside the box (the icon object's 48 pixels less its edge).
        left, top = int(c["rect"][0]), int(c["rect"][1])
        return list(image.crop((left + 6, top + 6, left + 50, top + 50)).getdata())

    empty = [inside(cuts[k]) for k in shown if k not in with_icon]
    icons = {k: inside(cuts[k]) for k in with_icon}
    g.check(picture_distance(empty[0], empty[1]) < 2, "the two empty boxes look unlike")
    for k, picture in icons.items():
        left, top = int(cuts[k]["rect"][0]), int(cuts[k]["rect"][1])
        g.check(near_colour(image.getpixel((left + 7, top + 7)), ICON_PLATE),
                "box %d's icon does not stand on the icon plate: %s" % (k, image.getpixel((left + 7, top + 7))))
        g.check(picture_distance(picture, empty[0]) >= 10, "box %d's icon looks like an empty box" % k)
    apart = picture_distance(icons[0], icons[2])
    g.check(apart >= 4, "the spell's and the weapon's icons look alike (%.1f)" % apart)
    # The spell's name over the boxes and the spell-slot screen's texts on the way are the
    # sample's own, no stand-in.
    said = [line for line in p.stderr.splitlines() if line.startswith("messages: no text")]
    g.check(not said, "stand-in texts on the way to the attuned spell: %s" % sorted(set(said)))
    print("boxes %s drawn; icons of kinds %s, %.1f apart" % (boxes, [HUD_ICON_KINDS[cuts[k]["icon"] // 100]
                                                                     for k in with_icon], apart))


def pearson(a, b):
    n = len(a)
    ma, mb = sum(a) / n, sum(b) / n
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    if va == 0 or vb == 0:
        return 0.0
    return sum((x - ma) * (y - mb) for x, y in zip(a, b)) / (va * vb) ** 0.5


def ink_box(image, threshold=60):
    """The bounding box of the pixels brighter than the threshold."""
    return image.point(lambda v: 255 if v > threshold else 0).getbbox()


def rendered(text, size, box_size):
    """The text rendered by Pillow at the size over the debug typeface, cut to its ink and
    stretched to the box size (the drawn line is the font scaled to the screen)."""
    font = ImageFont.truetype(DEBUG_TYPEFACE, size)
    left, top, right, bottom = font.getbbox(text)
    image = Image.new("L", (right - left + 4, bottom - top + 4), 0)
    ImageDraw.Draw(image).text((2 - left, 2 - top), text, fill=255, font=font)
    return image.crop(ink_box(image)).resize(box_size, Image.BILINEAR)


def fit_size(path, height):
    """The pixels-per-em size the font writer starts from: the largest whose OS/2 clipping
    ascent and descent, each rounded up to whole pixels, fit in the height."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack(">H", data[4:6])[0]
    tables = {data[12 + 16 * i:16 + 16 * i]: struct.unpack(">I", data[20 + 16 * i:24 + 16 * i])[0] for i in range(count)}
    em = struct.unpack(">H", data[tables[b"head"] + 18:tables[b"head"] + 20])[0]
    os2 = tables[b"OS/2"]
    ascent, descent = struct.unpack(">HH", data[os2 + 74:os2 + 78])
    up = lambda v, s: -(-v * s // em)
    return max(s for s in range(1, height + 1) if up(ascent, s) + up(descent, s) <= height)


def case_japanese_debug_line_matches_its_typeface():
    # The first entry "00:Model Viewer モデルビューア" of the debug selection: its Japanese run,
    # right of the Latin words, correlates with the same string rendered by Pillow over
    # the debug font's typeface at the font's size, far better than another string of
    # the same length does.
    def take(frame):
        script, marks = g.menu_script([(g.NEVER, "tap pad.down")])
        return g.screenshot(frame, script, "japanese.png", marks)

    _, (p, (width, height, _)) = g.after_marks(take, g.MENU_SHOWN + 40, [(g.MENU_SHOWN_LINE, g.INDICATOR_FADE)])
    shot = os.path.join(g.SCRATCH, "japanese.png")
    image = Image.open(shot).convert("L")
    # The first line: the rows of the text block's first run of lit rows.
    rows = [y for y in range(height) if max(image.crop((0, y, width, y + 1)).getdata()) > 60]
    g.check(rows, "nothing drawn")
    line = [y for y in rows if y < rows[0] + 30]
    top, bottom = line[0], line[-1] + 1
    # The Japanese run: the ink right of the widest gap after "Viewer" (the last space).
    strip = image.crop((0, top, width, bottom))
    columns = [x for x in range(width) if max(strip.crop((x, 0, x + 1, bottom - top)).getdata()) > 60]
    gaps = [(columns[i + 1] - columns[i], i) for i in range(len(columns) - 1)]
    gap_at = max(gaps[len(gaps) // 2:])[1]
    run = strip.crop((columns[gap_at + 1], 0, columns[-1] + 1, bottom - top))
    run = run.crop(ink_box(run))
    drawn = list(run.getdata())
    # The sizes the font writer draws the debug font at: the largest whose rounded-up
    # clipping ascent and descent fit the font's 14 units, or up to two less where its
    # glyphs reach beyond them.
    fit = fit_size(DEBUG_TYPEFACE, 14)
    best, best_size = -1.0, 0
    for size in range(fit - 2, fit + 1):
        score = pearson(drawn, list(rendered("モデルビューア", size, run.size).getdata()))
        if score > best:
            best, best_size = score, size
    other = pearson(drawn, list(rendered("ムーブマップテ", best_size, run.size).getdata()))
    print("Japanese run %dx%d at rows %d-%d: correlation %.3f at size %d; another string %.3f"
          % (run.width, run.height, top, bottom, best, best_size, other))
    g.check(best >= JAPANESE_CORRELATION,
            "the drawn run correlates %.3f with its rendering (size %d), under %.2f" % (best, best_size,
                                                                                         JAPANESE_CORRELATION))
    g.check(best - other >= JAPANESE_MARGIN,
            "the drawn run correlates %.3f with another string, %.3f with its own" % (other, best))


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    return g.run_case_from_arguments(CASES, "gloamward_text_check.py", "gloamward-text-")


if __name__ == "__main__":
    sys.exit(main())
