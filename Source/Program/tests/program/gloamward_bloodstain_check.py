#!/usr/bin/env python3
"""A player's bloodstain travels between two headless game instances and stays there.

usage: gloamward_bloodstain_check.py GLOAMWARD BROKER

Starts the broker on a free port, then instance A ("Alpha", GLOAMWARD_BLOODSTAIN=die) and
instance B ("Bravo", GLOAMWARD_PEER=connect:Alpha), both visiting the sample area. Once
their peer link is up, A's player dies: its bloodstain, with the replay its recorder kept,
goes into A's bloodstain database, and A's save data keep it as A's own stain, which A's
bloodstain manager shows with the own-stain effect (96). A's database sends it to B (one stain per 40 s of send
credit), whose database keeps it and hands it to the world (it lies in B's block, within
100 m). A's process is then killed: B keeps the held stain (a handed stain does not age),
which its end-of-run report shows.

A's player first walks off the start by its input script (out of the talking character's
reach, whose prompt would otherwise take B's press), and only then B is started. B's player
walks the same way as soon as it stands in the world (a player left idling at the start is
in the line of fire of the block's enemy, whose patrol comes back north to look at the
start), to where A died. B's bloodstain manager shows the stain it was handed with the other
player's stain effect (102); B's input script waits for the stain's prompt to be ready (the
report's online.bloodstains.prompt_ready: the bloodstain's event condition offers it to the
player standing at the stain) and presses the action button at it, which reads the stain's
replay and makes a bloodstain ghost (type 10) that plays A's samples. A's wandering-ghost uploads (its own
recorded seconds, every 25 s) reach B, which lets one walk as a wandering ghost (type 3)
within its spawn interval.
"""
import json
import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gloamward_session_check import Program, print_last_lines  # noqa: E402


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-stain-")
    base = dict(os.environ)
    for key in ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER",
                "GLOAMWARD_BLOODSTAIN"):
        base.pop(key, None)
    programs = []
    try:
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]

        def game(name, wish, stain, xuid, user, address, script=None):
            home = os.path.join(scratch, name)
            os.makedirs(home)
            env = dict(base, GLOAMWARD_LIVE_BROKER=f"127.0.0.1:{port}", GLOAMWARD_PEER=wish,
                       GLOAMWARD_BLOODSTAIN=stain, GLOAMWARD_LIVE_USER=f"{xuid},{user}",
                       GLOAMWARD_LIVE_ADDRESS=str(address), XDG_DATA_HOME=home, XDG_DOCUMENTS_DIR=home)
            report = os.path.join(home, "report.json")
            args = [game_exe, "--headless", "--skip-logos", "--answer-dialogs", "--verbose", "--probe", "all", "--map",
                    "m10_00_00_00", "--frames", "100000000", "--report", report]
            if script is not None:
                path = os.path.join(home, "input.txt")
                with open(path, "w") as f:
                    f.write(script)
                args += ["--input-script", path]
            p = Program(name, args, env)
            p.report = report
            programs.append(p)
            return p

        # The walk off the start (the stick pulled back for WALK frames from frame 600, once
        # the player stands in the world), the same for both: A's then a wait that holds for
        # the rest of its run; B's then a hold until the stain's prompt is ready, and the
        # action presses, fewer than the stain's rest of 11 s apart (the first one reads it).
        walk = 90
        walk_off = "300 when player.landed = true\n600 axis pad.ly 1\n%d axis pad.ly 0\n" % (600 + walk)
        a = game("A", "", "die", "0009000000000A01", "Alpha", 2,
                 script=walk_off + "700 wait %s\n" % os.path.join(scratch, "never"))
        a.expect("network system step connected on channel 7 as Alpha", 300)
        # (The hold for the landing, if any, waits at an earlier frame.)
        while not [l for l in a.seen if "input script waits at frame" in l and int(l.rsplit(" ", 1)[1]) >= 700]:
            a.expect_next("input script waits at frame", 900)
        presses = "".join("%d tap pad.a\n" % (710 + 90 * i) for i in range(3))
        b = game("B", "connect:Alpha", "", "0009000000000B02", "Bravo", 3,
                 script=walk_off + "700 when online.bloodstains.prompt_ready = true\n" + presses)
        b.expect("network system step connected on channel 7 as Bravo", 300)
        b.expect("peer link up with Alpha", 300)
        a.expect("peer link up with Bravo", 60)
        line = a.expect("bloodstain ", 120)
        if "left in block" not in line:
            raise SystemExit(f"A's death left no bloodstain: {line!r}")
        block = int(line.split("left in block ", 1)[1].split(" ", 1)[0])
        # A stands in the sample block m10_00_00_00: its packed id, area 10 in the top byte.
        if block != 10 << 24:
            raise SystemExit(f"A died in block {block}, not in m10_00_00_00 ({10 << 24})")
        a.expect("own bloodstain shown with effect 96", 60)
        size = int(line.rsplit(" of ", 1)[1].split(" ", 1)[0])
        if size < 158 or (size - 158) % 16 != 0:
            raise SystemExit(f"A's replay is no replay record: {line!r}")
        # The send credit and the spawn timer run on the game's clock: a loaded machine's
        # slow frames stretch them, so the waits are generous.
        b.expect("bloodstain received: 1", 400)
        b.expect("bloodstain handed to the world: 1", 60)
        line = b.expect("replay ghost of type 10 ", 300)
        samples = int(line.split("playing ", 1)[1].split(" ", 1)[0])
        if samples != (size - 158) // 16:
            raise SystemExit(f"B's bloodstain ghost plays {samples} samples, A's replay held {(size - 158) // 16}")
        line = b.expect("replay ghost of type 3 ", 300)
        if " 0 samples" in line:
            raise SystemExit(f"B's wandering ghost plays nothing: {line!r}")
        a.process.kill()
        a.process.wait(timeout=30)
        # B lets the link go: nothing arrives any more within the stall time-out, or the
        # connection under it closes first.
        b.expect("connection slot back to idle through states", 300)
        ends = [l for l in b.seen if "peer link dropped" in l or "peer link ended" in l]
        if not ends:
            raise SystemExit("B's link did not end after A left")
        b.pump(2)
        b.stop()
        with open(b.report) as f:
            online = json.load(f)["online"]
        stains = online["bloodstains"]
        if stains["items"] != 1 or stains["received"] != 1 or stains["handed"] != 1 or stains["own"] != 0:
            raise SystemExit(f"B's bloodstains after A left: {stains!r}")
        with open(b.report) as f:
            ghosts = json.load(f)["session"]["ghosts"]
        if (ghosts["stain_effect"] != 102 or ghosts["stain_replays"] != 1 or ghosts["bloodstain_ghosts"] != 1
                or ghosts["wandering_ghosts"] < 1 or ghosts["wandering_spawned"] < 1 or ghosts["most_frames_played"] < 1):
            raise SystemExit(f"B's ghosts: {ghosts!r}")
        if online["map_uid"] != block:
            raise SystemExit(f"B stood in another block than A died in: {online['map_uid']} and {block}")
        print("A's bloodstain reached B, was shown, replayed as a bloodstain ghost and kept after A left; "
              "A's wandering ghost walked in B's world")
    except SystemExit:
        print_last_lines(programs[1:])
        raise
    finally:
        for p in reversed(programs):
            p.stop(signal.SIGTERM)
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
