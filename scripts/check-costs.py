#!/usr/bin/env python3
"""check-costs.py BUILD [BUILD ...]

Prints Source/Program/tests/program/check-costs.cmake again from the seconds CTest measured
in the given build trees (their Testing/Temporary/CTestCostData.txt): every program check
(the tests named gloamward_..., which Source/Program/CMakeLists.txt adds) of 40 s or more, with the largest of its figures, rounded to ten seconds, the longest first."""
import os
import sys

HEADER = """\
# The seconds the long program checks take (the larger of a sanitized and an optimised run,
# rounded), so that a tree with no timings of its own yet (a fresh checkout: CTest keeps the
# seconds of its earlier runs in Testing/Temporary/CTestCostData.txt) starts them first
# instead of leaving one of them to run on alone at the end. Measured by hand; a check left
# out starts after these. scripts/check-costs.py prints the list again from a tree's timings.
set(GW_PROGRAM_CHECK_COSTS
"""


def costs(build):
    """{test: seconds} from the tree's cost file (lines "name runs seconds" up to the "---"
    line of the failed tests)."""
    found = {}
    with open(os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")) as f:
        for line in f:
            fields = line.split()
            if fields[:1] == ["---"]:
                break
            if len(fields) == 3:
                try:
                    found[fields[0]] = float(fields[2])
                except ValueError:
                    pass
    return found


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    largest = {}
    for build in argv[1:]:
        for name, seconds in costs(build).items():
            largest[name] = max(seconds, largest.get(name, 0.0))
    rows = sorted(((int(round(s, -1)), n) for n, s in largest.items() if s >= 40 and n.startswith("gloamward_")), key=lambda r: (-r[0], r[1]))
    sys.stdout.write(HEADER + "".join("  %s %d\n" % (n, c) for c, n in rows) + ")\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
