#!/usr/bin/env python3
"""Checks that every path docs/STATUS.md names exists in the tree.

A path is a word that starts with one of the tree's top folders (Source/, ClassLibrary/,
tools/, ...). It names a file or folder as it stands, or a source by its stem
("Source/Harness/ProgramReport" for ProgramReport.h and ProgramReport.cpp). Prints each path
that names nothing, with its line, and exits with 1 when there is one.

    check-status-paths.py [STATUS.md]
"""
import glob
import os
import re
import sys

ROOTS = ("Source", "ClassLibrary", "ApplicationLibrary", "Platform", "tools", "bench", "scripts", "docs",
         "Math", "cmake")
PATH = re.compile(r"(?<![\w/.-])((?:%s)/[A-Za-z0-9_./*-]+)" % "|".join(ROOTS))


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


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    status = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "docs", "STATUS.md")
    missing = []
    with open(status, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            for match in PATH.finditer(line):
                if not exists(top, match.group(1)):
                    missing.append((number, match.group(1)))
    for number, path in missing:
        print("%s:%d: %s names nothing in the tree" % (os.path.relpath(status, top), number, path))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
