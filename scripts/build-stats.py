#!/usr/bin/env python3
"""Compile time from a build tree's ninja log.

usage: build-stats.py <build dir> [--slowest N]
Prints the compile seconds per thousand lines of engine code and of test code (units of
the test and fuzz-replay programs count as test code; precompiled headers are shown
apart), or with --slowest the N slowest units. Times are the ones of the last build that
compiled each unit, so run it after a clean build for whole figures.
"""
import os
import sys

ROOTS = ["Platform", "ClassLibrary", "ApplicationLibrary", "Source"]
EXT = (".h", ".hpp", ".inl", ".cpp", ".cc")


def read_log(build):
    rows = {}
    with open(os.path.join(build, ".ninja_log")) as f:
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
    if "_tests.dir" in out or "_replay.dir" in out or "/gw_test_pch_" in out:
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


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    build = argv[1]
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    rows = read_log(build)
    if len(argv) >= 4 and argv[2] == "--slowest":
        n = int(argv[3])
        units = sorted(((t, o) for o, t in rows.items() if kind_of(o)), reverse=True)[:n]
        for t, o in units:
            print(f"{t:8.1f}s  {o}")
        return 0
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
