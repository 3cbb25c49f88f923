#!/usr/bin/env python3
"""Checks that every path docs/STATUS.md names exists in the tree.

A path is a word that starts with one of the tree's top folders (Source/, ClassLibrary/,
tools/, ...). It names a file or folder as it stands, or a source by its stem
("Source/Harness/ProgramReport" for ProgramReport.h and ProgramReport.cpp).

A folder is also named relative to a path beside it, and is checked the same way:
- in the brackets of a list that names a path, a word of capitalised parts joined by "/"
  ("(ClassLibrary/Core/Kernel, Core/Text)") lies under that path or one of its parents
  (ClassLibrary/Core/Text);
- "Source/Model and its Draw, Flver folders" (or "ApplicationLibrary/VaRerez, its Loader")
  names folders inside the path (Source/Model/Draw, Source/Model/Flver).

Prints each name that names nothing, with its line, and exits with 1 when there is one.

    check-status-paths.py [--root TREE] [STATUS.md]
"""
import argparse
import glob
import os
import re
import sys

ROOTS = ("Source", "ClassLibrary", "ApplicationLibrary", "Platform", "tools", "bench", "scripts", "docs",
         "Math", "cmake")
PATH = re.compile(r"(?<![\w/.-])((?:%s)/[A-Za-z0-9_./*-]+)" % "|".join(ROOTS))
# A folder named relative to a path of its list: capitalised parts joined by "/".
RELATIVE = re.compile(r"(?<![\w/.`<'\"-])([A-Z][A-Za-z0-9_]*(?:/[A-Z0-9][A-Za-z0-9_]*)+)(?![\w/`>'\"-])")
# "<path> and its A, B and C folders", "<path>, its A".
ITS = re.compile(r"(?<![\w/.-])((?:%s)/[A-Za-z0-9_/]+)(?:,| and) its ((?:[A-Z][A-Za-z0-9_]*)"
                 r"(?:(?:,\s*|\s+and\s+)[A-Z][A-Za-z0-9_]*)*)" % "|".join(ROOTS))


def exists(top, path):
    path = path.rstrip(".,:;)")
    full = os.path.join(top, path)
    if os.path.exists(full) or glob.glob(full):
        return True
    # "Name.h/.cpp" and "Name.h/cpp" name both files.
    if "/." in path or path.endswith("/cpp"):
        return os.path.exists(os.path.join(top, path.split("/.")[0].rsplit("/cpp", 1)[0]))
    # A source named by its stem.
    return bool(glob.glob(glob.escape(full) + ".*"))


def bracket_groups(text):
    """(offset, contents) of each outermost pair of round brackets of the text."""
    depth, start = 0, 0
    for i, c in enumerate(text):
        if c == "(":
            if depth == 0:
                start = i
            depth += 1
        elif c == ")" and depth > 0:
            depth -= 1
            if depth == 0:
                yield start + 1, text[start + 1:i]


def relative_names(text):
    """(offset, name, candidates) of every folder the text names relative to a path."""
    for at, group in bracket_groups(text):
        paths = [m.group(1).rstrip(".,:;") for m in PATH.finditer(group)]
        if not paths:
            continue
        bases = set()
        for path in paths:
            parts = path.split("/")
            bases.update("/".join(parts[:k]) for k in range(1, len(parts) + 1))
        for m in RELATIVE.finditer(group):
            if m.group(1).split("/")[0] not in ROOTS:
                yield at + m.start(1), m.group(1), sorted(b + "/" + m.group(1) for b in bases)
    for m in ITS.finditer(text):
        parent = m.group(1).rstrip("/")
        for name in re.finditer(r"[A-Z][A-Za-z0-9_]*", m.group(2)):
            yield m.start(2) + name.start(), name.group(0), [parent + "/" + name.group(0)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", help="the tree the names are looked up in (this script's tree)")
    parser.add_argument("status", nargs="?", help="the status file (the tree's docs/STATUS.md)")
    arguments = parser.parse_args()
    top = os.path.abspath(arguments.root or os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    status = arguments.status or os.path.join(top, "docs", "STATUS.md")
    with open(status, encoding="utf-8") as f:
        text = f.read()
    missing = []
    for number, line in enumerate(text.splitlines(), 1):
        for match in PATH.finditer(line):
            if not exists(top, match.group(1)):
                missing.append((number, match.group(1), ""))
    for at, name, candidates in relative_names(text):
        if not any(exists(top, c) for c in candidates):
            missing.append((text.count("\n", 0, at) + 1, name, " (looked for %s)" % ", ".join(candidates)))
    for number, name, where in sorted(set(missing)):
        print("%s:%d: %s names nothing in the tree%s" % (os.path.relpath(status, top), number, name, where))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
