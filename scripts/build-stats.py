#!/usr/bin/env python3
"""Compile time from a build tree's ninja log, and the CI stage report.

usage: build-stats.py <build dir> [--slowest N]
       build-stats.py --stages <times file> <build dir> ...
The first form prints the compile seconds per thousand lines of engine code and of test
code (units of the test and fuzz-replay programs and their oracle units count as test code;
precompiled headers are shown apart), or with --slowest the N slowest units. Times are the
ones of the last build that compiled each unit, so run it after a clean build for whole
figures; they are summed over parallel jobs, so they exceed the wall time.

The second form reads the "<stage> <seconds>" lines the build and test scripts append to
the file named by GW_TIMES and prints every stage's wall seconds and seconds per thousand
lines of code (engine and test lines together), the total, and the 20 slowest units of the
given build trees.
"""
import os
import sys

ROOTS = ["Math", "Platform", "ClassLibrary", "ApplicationLibrary", "Source", "tools", "cmake"]
EXT = (".h", ".hpp", ".inl", ".inc", ".cpp", ".cc")
STAGES = [
    ("configure-test", "configure (test tree)"),
    ("build-test", "test tree build"),
    ("tests", "tests"),
    ("configure-tsan", "configure (ThreadSanitizer tree)"),
    ("build-tsan", "ThreadSanitizer tree build"),
    ("tests-tsan", "ThreadSanitizer tests"),
    ("configure-release", "configure (release tree)"),
    ("build-release", "optimised program build"),
    ("release-checks", "program checks (optimised program)"),
]


def read_log(build):
    rows = {}
    path = os.path.join(build, ".ninja_log")
    if not os.path.exists(path):
        return rows
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            start, end, _mtime, out, _hash = line.rstrip("\n").split("\t")
            rows[out] = (int(end) - int(start)) / 1000.0
    return rows


def kind_of(out):
    if out.endswith(".gch") or out.endswith(".pch"):
        return "pch"
    if not out.endswith(".o"):
        return None
    if any(t in out for t in ("_tests.dir", "_replay.dir", "_oracle.dir", "/gw_test_pch_", "gw_fuzz_replay_main")):
        return "test"
    return "engine"


def count_lines(top):
    lines = {"engine": 0, "test": 0}
    for root in ROOTS:
        for dirpath, _dirs, files in os.walk(os.path.join(top, root)):
            rel = os.path.relpath(dirpath, top).split(os.sep)
            kind = "test" if ("tests" in rel or "fuzz" in rel) else "engine"
            for fn in files:
                if fn.endswith(EXT):
                    with open(os.path.join(dirpath, fn), "rb") as f:
                        lines[kind] += sum(1 for _ in f)
    return lines


def slowest(builds, n):
    units = []
    for build in builds:
        name = os.path.basename(os.path.normpath(build))
        for o, t in read_log(build).items():
            if kind_of(o):
                units.append((t, f"{name}/{o}"))
    return sorted(units, reverse=True)[:n]


def stages(argv, top):
    times = {}
    with open(argv[0]) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2 and parts[1].isdigit():
                times[parts[0]] = times.get(parts[0], 0) + int(parts[1])
    lines = count_lines(top)
    kloc = (lines["engine"] + lines["test"]) / 1000.0
    print(f"stages: {lines['engine'] / 1000:.1f}k engine and {lines['test'] / 1000:.1f}k test lines")
    total = 0
    for key, label in STAGES:
        if key in times:
            t = times[key]
            total += t
            print(f"stage: {label:34s} {t:5d}s  {t / kloc:5.2f}s per 1000 lines")
    print(f"stage: {'all stages':34s} {total:5d}s  {total / kloc:5.2f}s per 1000 lines")
    if "whole" in times:
        t = times["whole"]
        print(f"time: whole CI run {t}s ({t / 60:.1f} min, {t / kloc:.2f}s per 1000 lines)")
    print("slowest units (seconds, tree/unit):")
    for t, o in slowest(argv[1:], 20):
        print(f"{t:8.1f}s  {o}")
    return 0


def main(argv):
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if len(argv) >= 3 and argv[1] == "--stages":
        return stages(argv[2:], top)
    if len(argv) < 2:
        print(__doc__)
        return 2
    build = argv[1]
    if len(argv) >= 4 and argv[2] == "--slowest":
        for t, o in slowest([build], int(argv[3])):
            print(f"{t:8.1f}s  {o}")
        return 0
    rows = read_log(build)
    secs = {"engine": 0.0, "test": 0.0, "pch": 0.0}
    for o, t in rows.items():
        k = kind_of(o)
        if k:
            secs[k] += t
    lines = count_lines(top)
    for k in ("engine", "test"):
        kloc = lines[k] / 1000.0
        per = secs[k] / kloc if kloc else 0.0
        print(f"compile: {k} {secs[k]:.0f}s for {kloc:.1f}k lines = {per:.2f}s per 1000 lines")
    print(f"compile: precompiled headers {secs['pch']:.0f}s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
