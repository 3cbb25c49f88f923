#!/usr/bin/env python3
"""Counts, from the quoted #include lines of the game's own sources (tests, fuzz harnesses
and benches left out), how far the folders of Source/ are from a layering:

  pairs   pairs of Source/ folders, two deep (Source/MenuInGame, Source/Chr), whose files
          include each other's headers, each pair named;
  program files outside the program's folder (Source/Program) and the harness's
          (Source/Harness) that include a header of the program, each file named.

docs/BUILD.md gives the figures ("The folders' layering"). With --max-pairs N and
--max-program N it fails when a figure is above N.

usage: layer-figures.py [--root DIR] [--max-pairs N] [--max-program N]
"""
import argparse
import os
import re
import sys

PROGRAM = "Source/Program"
HARNESS = "Source/Harness"
SOURCE_EXT = (".h", ".hpp", ".inl", ".cpp", ".cc")
SKIPPED = {"tests", "fuzz", "bench"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def folder(path):
    """The folder of a repository-relative file, cut to two levels below Source/."""
    return "/".join(path.split("/")[:-1][:3])


def inside(path, top):
    return path == top or path.startswith(top + "/")


def includes(root):
    """(file, included path) for every quoted include of Source/'s own sources."""
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, "Source")):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        if SKIPPED & set(rel_dir.split("/")):
            dirnames[:] = []
            continue
        dirnames.sort()
        for fn in sorted(filenames):
            if not fn.endswith(SOURCE_EXT):
                continue
            rel = f"{rel_dir}/{fn}"
            with open(os.path.join(dirpath, fn), encoding="utf-8", errors="replace") as f:
                for inc in INCLUDE.findall(f.read()):
                    if inc.startswith("Source/"):
                        yield rel, inc


def figures(root):
    arrows = {}
    program_users = set()
    for rel, inc in includes(root):
        a, b = folder(rel), folder(inc)
        if a != b:
            arrows.setdefault(a, set()).add(b)
        if inside(inc, PROGRAM) and not inside(rel, PROGRAM) and not inside(rel, HARNESS):
            program_users.add(rel)
    pairs = sorted({tuple(sorted((a, b))) for a in arrows for b in arrows[a] if a in arrows.get(b, ())})
    return pairs, sorted(program_users)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=os.getcwd())
    ap.add_argument("--max-pairs", type=int)
    ap.add_argument("--max-program", type=int)
    args = ap.parse_args(argv)
    pairs, users = figures(os.path.abspath(args.root))
    print(f"folder pairs that include each other: {len(pairs)}")
    for a, b in pairs:
        print(f"  {a} <-> {b}")
    print(f"files outside {PROGRAM} and {HARNESS} that include the program's headers: {len(users)}")
    for u in users:
        print(f"  {u}")
    failed = False
    if args.max_pairs is not None and len(pairs) > args.max_pairs:
        print(f"layer figures: {len(pairs)} folder pairs, more than {args.max_pairs}")
        failed = True
    if args.max_program is not None and len(users) > args.max_program:
        print(f"layer figures: {len(users)} files include the program, more than {args.max_program}")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
