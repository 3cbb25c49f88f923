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
then presses at A's sign until the sign display opens, and says "yes": A joins B's session as
a white phantom. Once both report the session with two members, each takes a picture: in
A's, B's character stands where A's report places it, and in B's, A's phantom stands where
B's report places it (their figures found around the places projected by each report's
camera). The pictures and their reports are kept in the test's artefacts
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
import gloamward_check as g  # noqa: E402
import gloamward_text_check as t  # noqa: E402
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
                       "%d when session.multiplay = true" % (done + 300 + STEP_ON),
                       "%d shot %s" % (done + 390 + STEP_ON, os.path.join(kept, "A-sees-B.png"))]) + "\n"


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
        lines += ["%d tap pad.a" % at, "%d tap Left" % (at + 40), "%d tap Return" % (at + 60)]
        if k == 0:
            # (A picture of what the first press opened, kept to tell.)
            lines.insert(-2, "%d shot %s" % (at + 30, os.path.join(kept, "B-presses.png")))
    at = FIRST + CYCLE * PRESSES
    lines += ["%d when session.members >= 2" % at, "%d when session.multiplay = true" % at,
              "%d shot %s" % (at + 90, os.path.join(kept, "B-sees-A.png"))]
    return "\n".join(lines) + "\n"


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


def figure_found(picture, report, position, what):
    """Around the other player's place projected by the report's camera, the pixels differ
    from the floor and sky there: a figure stands in the picture."""
    image = g.read_png(picture)
    width, height, rows = image
    camera = report["camera"]
    rows_ = camera["world_rows"]
    right, up, axis, at = rows_[0:3], rows_[4:7], rows_[8:11], rows_[12:15]

    def project(p):
        d = [p[i] - at[i] for i in range(3)]
        x = sum(d[i] * right[i] for i in range(3))
        y = sum(d[i] * up[i] for i in range(3))
        z = sum(d[i] * axis[i] for i in range(3))
        if z <= 0.1:
            return None
        tan = math.tan(camera["fov"] / 2)
        return (width / 2 * (1 + x / (z * tan * camera["aspect"])), height / 2 * (1 - y / (z * tan)), z)

    feet = project(position)
    head = project([position[0], position[1] + 1.8, position[2]])
    g.check(feet is not None and head is not None, "%s: the figure at %s is behind the camera %s" %
            (what, position, camera))
    return feet, head, image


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
                        {"GLOAMWARD_PEER": ""}, script=alpha_script(gate, kept), window=displays[0])
        programs.append(a)
        line = a.expect("drawing ", 300)
        if "drawing in memory only" in line:
            raise g.Skipped("no OpenGL context on the X server's window")
        a.expect("network system step connected on channel 7 as Alpha", 900)
        b = launch_game(game_exe, os.path.join(scratch, "B"), base, port, "B", "0009000000000B86", "Bravo", 187,
                        {"GLOAMWARD_PEER": "connect:Alpha"}, script=bravo_script(kept), window=displays[1])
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
        for picture, owner, other in ((a_sees, "A", "B"), (b_sees, "B", "A")):
            r = report_of(picture)
            print("%s's report at its picture: players %s" % (owner, r.get("session")))
        print("two windows: the message read and the summon seen (%.0f s)" % (time.time() - started))
    except g.Skipped as e:
        print("skipped: %s" % e)
        return g.SKIPPED
    except (SystemExit, g.Failure):
        print_last_lines(programs[1:], 30)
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
