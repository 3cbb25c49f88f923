#!/usr/bin/env python3
"""Two headless game instances meet in a game session through the broker on 127.0.0.1.

usage: gloamward_session_check.py GLOAMWARD BROKER

Starts the broker on a free port, then instance A (GLOAMWARD_SESSION=host) and, once A
hosts, instance B (GLOAMWARD_SESSION=join), both visiting the sample area. A hosts, B joins,
receives A's join snapshot and reaches JoinStart, and both report multiplay; B's player
summary (packet kind 6) arrives at A once and B's remote slot on A becomes ready; both set the
game manager's multiplayer byte, and B announces its phantom chr type (kind 9) to A. A's process is then killed: B leaves with
"OnIrregularLeaveSession" within the time-out and is back in single play, which its
end-of-run report shows. The sample block's event that waits for a host with a guest goes
on at B through A's wait message.
"""
import json
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time


def reader(process, lines):
    for line in process.stdout:
        lines.put(line.rstrip("\n"))
    lines.put(None)



def game_clock():
    """A game instance's clock option: the fixed step, or the wall clock where
    GW_CHECK_WALL_CLOCK=1 asks for every run (as gloamward_check's runs do)."""
    return "--wall-clock" if os.environ.get("GW_CHECK_WALL_CLOCK") == "1" else "--fixed-step"


class Program:
    def __init__(self, name, args, env):
        self.name = name
        # These runs are timed by the clock, not by frames, and take no screenshot: their draws
        # stay in memory (much faster than Mesa's software renderer) unless the caller says.
        env = dict(os.environ if env is None else env)
        env.setdefault("GW_D3D9_RENDERER", "memory")
        env.setdefault("LP_NUM_THREADS", "2")
        # A game instance runs under the fixed-step clock (the wall clock where
        # GW_CHECK_WALL_CLOCK=1 asks for every run) unless its check asks for a clock (the
        # broker and the other tools take no such option).
        args = list(args)
        if (os.path.basename(args[0]).startswith("gloamward") and "--wall-clock" not in args and
                "--fixed-step" not in args and "--help" not in args):
            args.insert(1, game_clock())
        # On the wall clock a headless frame lasts at least 12 ms, as gloamward_check's runs'
        # do (its HEADLESS_FRAME_MS): unpaced, the frames kept in memory would run hundreds
        # past the loads, and a blow or a press at a frame would come before the world.
        if os.path.basename(args[0]).startswith("gloamward") and "--wall-clock" in args:
            env.setdefault("GW_HEADLESS_FRAME_MS", "12")
        self.process = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                        errors="replace")
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=reader, args=(self.process, self.lines), daemon=True).start()

    def pump(self, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                line = self.lines.get(timeout=0.1)
            except queue.Empty:
                continue
            if line is None:
                return
            self.seen.append(line)

    def expect(self, text, seconds=120):
        """The first line with `text` the program has printed, waiting for it when none has."""
        for line in self.seen:
            if text in line:
                return line
        return self.expect_next(text, seconds)

    def drain(self):
        """Takes every line printed so far into the seen ones, without waiting."""
        while True:
            try:
                line = self.lines.get_nowait()
            except queue.Empty:
                return
            if line is None:
                self.lines.put(None)
                return
            self.seen.append(line)

    def expect_next(self, text, seconds=120):
        """The next line with `text` not yet taken: a line seen before the call never counts,
        so a check that waits for a program to print a thing again gets the new one."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                line = self.lines.get(timeout=0.2)
            except queue.Empty:
                continue
            if line is None:
                break
            self.seen.append(line)
            if text in line:
                print(f"{self.name}: {line}")
                return line
        tail = [l for l in self.seen if "session" in l][-20:]
        raise SystemExit(f"{self.name} never printed {text!r}; its session lines: {tail!r}")

    def session_lines(self, text):
        return [l for l in self.seen if text in l]

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)


def read_report(p, settle=3):
    """Lets the program print for `settle` more seconds, stops it and answers its end-of-run
    report."""
    p.pump(settle)
    p.stop()
    with open(p.report) as f:
        return json.load(f)


def launch_game(game_exe, home, base, port, name, xuid, user, address, wishes, script=None, map_name="m10_00_00_00",
                window=None, clock=None):
    """Starts one headless instance visiting the sample area (the block `map_name`), signed
    in through the broker on 127.0.0.1:port as `user` on loopback address 127.0.0.`address`,
    with the stand-in wishes (environment names to values) and an optional input script
    text. Its saves, settings and end-of-run report live in `home`. With `window` (an X
    display, ":N") it plays in a window there instead, drawn with OpenGL. `clock` pins the
    game's clock option (the fixed step of a check that says why)."""
    os.makedirs(home)
    env = dict(base, GLOAMWARD_LIVE_BROKER=f"127.0.0.1:{port}", GLOAMWARD_LIVE_USER=f"{xuid},{user}",
               GLOAMWARD_LIVE_ADDRESS=str(address), XDG_DATA_HOME=home, XDG_DOCUMENTS_DIR=home, **wishes)
    if window:
        env.update(DISPLAY=window, SDL_VIDEODRIVER="x11", GW_D3D9_RENDERER="gl")
    report = os.path.join(home, "report.json")
    # The game's clock is the fixed step, as in every program check (the wall clock where
    # GW_CHECK_WALL_CLOCK=1 asks for it); the network's time-outs towards the other
    # instance stay on the wall clock.
    args = [game_exe] + ([] if window else ["--headless"]) + [
            "--skip-logos", "--answer-dialogs", "--verbose", "--probe", "all", clock or game_clock(),
            "--map", map_name,
            "--frames", "100000000", "--report", report]
    if script is not None:
        path = os.path.join(home, "input.txt")
        with open(path, "w") as f:
            f.write(script)
        args += ["--input-script", path]
    p = Program(name, args, env)
    p.report = report
    return p


# The start menu (pad Start), its items, down to the sample's message goods (2071), its
# command menu and its use, which opens the message composition; there template 10050
# (down, decide), the category "things" (down, decide), its word 31005 (down, decide) and
# "yes" to the confirmation (left, decide): the message (10050, 2, 31005) is written where
# the player stands. Frames after the start menu's press.
COMPOSE_TAPS = [(0, "start"), (40, "a"), (60, "down"), (90, "a"), (110, "a"), (160, "down"), (180, "a"),
                (200, "down"), (220, "a"), (240, "down"), (260, "a"), (280, "left"), (300, "a")]


def compose_message_lines(at):
    """The input-script lines with which the player in the world writes a message through
    the game's own screens, from frame `at` (COMPOSE_TAPS)."""
    return ["%d tap pad.%s" % (at + d, key) for d, key in COMPOSE_TAPS]


# The start menu (pad Start), its items, down three rows past the message goods to the
# sample's sign item (2073, the goods tab's last row), its command menu and its use: the
# player uses it up, its special effect asks for the sign menu, and a white sign goes down
# where the player stands. Frames after the start menu's press.
SIGN_ITEM_TAPS = [(0, "start"), (40, "a"), (60, "down"), (70, "down"), (80, "down"), (100, "a"), (120, "a")]


def sign_item_lines(at):
    """The input-script lines with which the player in the world puts a white sign down
    with the sample's sign item, from frame `at` (SIGN_ITEM_TAPS)."""
    return ["%d tap pad.%s" % (at + d, key) for d, key in SIGN_ITEM_TAPS]


# The online wishes a peer check gives each of its instances itself.
PEER_WISHES = ("GLOAMWARD_LIVE_BROKER", "GLOAMWARD_SESSION", "GLOAMWARD_PEER", "GLOAMWARD_BLOODSTAIN",
               "GW_INPUT_SCRIPT")


def peer_base():
    """This process's environment without the online wishes (PEER_WISHES)."""
    base = dict(os.environ)
    for key in PEER_WISHES:
        base.pop(key, None)
    return base


def start_broker(broker_exe, base, programs):
    """Starts the broker on a free port of 127.0.0.1, keeps it in `programs` and answers
    the port."""
    broker = Program("broker", [broker_exe, "0"], base)
    programs.append(broker)
    return broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]


def launch_peer_pair(games, scratch, base, port, programs, alpha, bravo):
    """Starts instance A ("Alpha", which waits for a peer) and, once it is connected,
    instance B ("Bravo", GLOAMWARD_PEER=connect:Alpha), and waits until B's peer link with
    A is up. `games` holds the two programs (the same one twice, or variants); `alpha` and
    `bravo` each one's launch_game values xuid, address (127.0.0.N), wishes and script.
    Both go into `programs`, A first; answers (a, b)."""
    started = []
    sides = [("A", "Alpha", games[0], alpha, ""), ("B", "Bravo", games[1], bravo, "connect:Alpha")]
    for name, user, game, own, peer in sides:
        wishes = dict(own.get("wishes", {}), GLOAMWARD_PEER=peer)
        p = launch_game(game, os.path.join(scratch, name), base, port, name, own["xuid"], user, own["address"], wishes,
                        script=own.get("script"))
        programs.append(p)
        p.expect("network system step connected on channel 7 as %s" % user, 900)
        started.append(p)
    started[1].expect("peer link up with Alpha", 600)
    return started[0], started[1]


def print_last_lines(programs, count=25):
    """What each program said last, to tell where a multi-instance run stopped."""
    for p in programs:
        p.pump(1)
        print(f"--- {p.name}'s last lines:\n" + "\n".join(p.seen[-count:]))


def main():
    game_exe, broker_exe = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="gw-session-")
    base = dict(os.environ)
    base.pop("GLOAMWARD_LIVE_BROKER", None)
    base.pop("GLOAMWARD_SESSION", None)
    programs = []
    try:
        broker = Program("broker", [broker_exe, "0"], base)
        programs.append(broker)
        port = broker.expect("serving on 127.0.0.1:", 30).rsplit(":", 1)[1]

        def game(name, wish, xuid, user, address):
            home = os.path.join(scratch, name)
            os.makedirs(home)
            env = dict(base, GLOAMWARD_LIVE_BROKER=f"127.0.0.1:{port}", GLOAMWARD_SESSION=wish,
                       GLOAMWARD_LIVE_USER=f"{xuid},{user}", GLOAMWARD_LIVE_ADDRESS=str(address),
                       XDG_DATA_HOME=home, XDG_DOCUMENTS_DIR=home)
            report = os.path.join(home, "report.json")
            # The title road's logos are skipped and its notices answered, as in the other
            # program checks.
            p = Program(name, [game_exe, "--headless", "--skip-logos", "--answer-dialogs", "--verbose", "--probe", "all",
                               game_clock(), "--map", "m10_00_00_00", "--frames", "100000000", "--report", report], env)
            p.report = report
            programs.append(p)
            return p

        a = game("A", "host", "0009000000000A01", "Alpha", 2)
        a.expect("session state 3 phase 4 members 1")
        b = game("B", "join", "0009000000000B02", "Bravo", 3)
        b.expect("session hook OnJoinMutiplay")
        b.expect("session hook OnBeJoinStart")
        b.expect("session state 6 phase 4 members 2")
        line = b.session_lines("session state 6 phase 4 members 2")[-1]
        if "multiplay 1" not in line:
            raise SystemExit(f"B does not report multiplay: {line!r}")
        # B entered A's world as the white phantom its join makes it.
        if not line.endswith(" chr 1"):
            raise SystemExit(f"B is not a white phantom in A's world: {line!r}")
        a.expect("session state 3 phase 4 members 2 summaries 1 multiplay 1")
        # Each has the other's player character in its world once the other's data is
        # ready: B as A's player 2, a white phantom, and A as B's player 1.
        a.expect("session player 2 made (chr 1)")
        b.expect("session player 1 made")
        # Each party record holds the local player (entered with the player's character)
        # and the other player's character.
        a.expect("party 2 chr 0")
        b.expect("party 2 chr 1")
        # B's remote slot on A holds all five parts (taken, summary, look, appearance, chr
        # type): ready for its character.
        a.expect("summaries 1 multiplay 1 slot0 31")
        # The in-world step's network watch copies the multiplay answer into the game
        # manager's multiplayer byte, and with the other player in the world the remote
        # players count as active, on both.
        a.expect("session multiplayer byte 1 remote players 1")
        b.expect("session multiplayer byte 1 remote players 1")
        # A hears B's chr type twice: with B's player data, and from B's online step when
        # B's own character turned white phantom (packet kind 9).
        a.expect("session chr type packets 2")
        # The summary arrives once: no second one in the next seconds.
        a.pump(8)
        if a.session_lines("summaries 2"):
            raise SystemExit(f"A took B's summary more than once: {a.session_lines('summaries')!r}")

        a.process.kill()
        a.process.wait(timeout=30)
        # The connection's silence time-out (15 s) and the light session's host-loss delay
        # (10 s) on the middleware clock, then the member-left event.
        b.expect("session hook OnIrregularLeaveSession", 120)
        b.expect("session state 0 phase 0 members 0", 30)
        b.pump(5)
        b.stop()
        with open(b.report) as f:
            report = json.load(f)
        s = report["session"]
        # The join hook reached B's event scripts: their "OnJoinMutiplay" started event
        # 1118 (a script message of kind 12 with parameter 1).
        started = [m for m in report["event_info"]["script_messages"] if m["kind"] == 12 and m["event"] == 1118]
        if not started or started[0]["param2"] != 1:
            raise SystemExit(f"B's scripts did not hear the join: {report['event_info']['script_messages']!r}")
        # A's character left B's party with A; B's own record stays.
        if s["party"] != 1:
            raise SystemExit(f"B's party does not hold B alone: {s!r}")
        if s["state"] != 0 or s["multiplay"] or s["members"] != 0:
            raise SystemExit(f"B is not back in single play: {s!r}")
        # Its own character type again once the session is over.
        if s["local_chr_type"] != 0:
            raise SystemExit(f"B is still a phantom after the session: {s!r}")
        # A join tried before A's session is listed fails and is tried again: those
        # failures come first and only first; the accepted join's hook comes before the
        # others.
        hooks = list(s["hooks"])
        while hooks and hooks[0] == "OnFailedJoinSession":
            hooks.pop(0)
        if hooks[:4] != ["JoinSession", "OnJoinMutiplay", "OnBeJoinStart", "OnIrregularLeaveSession"]:
            raise SystemExit(f"B's hooks: {s['hooks']!r}")
        # The sample block's event 11000170 waits for the player hosting a session with a
        # guest, which B as a guest never sees itself: it goes on when A's wait message
        # (kind 47) arrives, ends and sets its flag within a few frames of the message.
        events = report["event_files"]
        waited = [c for c in events["completions"] if c["flag"] == 11000170]
        if not waited or waited[0]["flag_frame"] < 0:
            raise SystemExit(f"B's event 11000170 did not go on: {waited!r}, running {events['running']!r}")
        frames = events["sync_message_frames"]
        flag_frame = waited[0]["flag_frame"]
        if events["sync_messages_taken"] < 1 or not [f for f in frames if 0 <= flag_frame - f <= 3]:
            raise SystemExit(f"B's event 11000170 went on at frame {flag_frame} without A's message: {events!r}")
        print("A hosted, B joined through the snapshot, A took B's summary once, B's event went on by A's wait "
              "message, B left when A vanished")
    finally:
        for p in reversed(programs):
            p.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
