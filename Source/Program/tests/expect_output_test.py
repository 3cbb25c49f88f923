#!/usr/bin/env python3
"""expect_output.py passes a run only when every pattern is found and the exit code is the
one asked for: the patterns of the effects check against the line of a clean shutdown and
against the line of a shutdown that left blocks, a run that fails its exit after printing
the line, and two patterns of which only one is found."""
import os
import subprocess
import sys

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expect_output.py")
EFFECTS = ("gloamward: effects library started. 3 pool holders of 21 pools on the effects heap. appearance kinds "
           "registered. shut down cleanly\ngloamward: 16 effect definitions from effect images\n")
CLEAN = ("gloamward: effects library started; 3 pool holders of 21 pools on the effects heap; appearance kinds "
         "registered; shut down cleanly\ngloamward: 16 effect definitions from effect images\n")
LEFT = CLEAN.replace("shut down cleanly", "shut down leaving blocks on the effects heap")


def passes(output, code, options):
    program = "import sys; sys.stdout.write(sys.argv[1]); sys.exit(int(sys.argv[2]))"
    run = subprocess.run([sys.executable, RUNNER] + options + ["--", sys.executable, "-c", program, output, str(code)],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return run.returncode == 0


def main():
    cases = [
        ("the clean shutdown", CLEAN, 0, ["--expect", EFFECTS], True),
        ("blocks left on the effects heap", LEFT, 0, ["--expect", EFFECTS], False),
        ("the line, then a failed exit (a leak scan's)", CLEAN, 23, ["--expect", EFFECTS], False),
        ("an exit code asked for", CLEAN, 3, ["--exit", "3", "--expect", "shut down cleanly"], True),
        ("one of two patterns", CLEAN, 0, ["--expect", "shut down cleanly", "--expect", "17 effect definitions"], False),
        ("both of two patterns", CLEAN, 0, ["--expect", "shut down cleanly", "--expect", "16 effect definitions"], True),
        ("a forbidden line", LEFT, 0, ["--expect", "16 effect", "--forbid", "leaving blocks"], False),
        ("no forbidden line", CLEAN, 0, ["--expect", "16 effect", "--forbid", "leaving blocks"], True),
    ]
    failed = [name for name, output, code, options, want in cases if passes(output, code, options) != want]
    for name in failed:
        print(f"expect_output.py judged wrongly: {name}")
    if not failed:
        print(f"expect_output.py judged all {len(cases)} runs as it should")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
