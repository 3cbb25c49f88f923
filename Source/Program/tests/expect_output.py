#!/usr/bin/env python3
"""Runs a command and passes when it ends with the exit code asked for and its output
(standard output and error together, as CTest reads them) holds every expected pattern.

usage: expect_output.py [--exit N] --expect REGEX [--expect REGEX ...] -- COMMAND [ARGS ...]

Each REGEX is a Python regular expression searched in the whole output; all of them must
be found (a CTest PASS_REGULAR_EXPRESSION takes any one of its ';'-parts, and ignores the
exit code, so a run that printed the line and then failed its exit or its leak scan passed).
--forbid REGEX fails the run when the pattern is found. The exit code defaults to 0.
"""
import re
import subprocess
import sys


def main(argv):
    if "--" not in argv:
        print("expect_output.py: the command follows '--'", file=sys.stderr)
        return 2
    split = argv.index("--")
    options, command = argv[:split], argv[split + 1:]
    expected, forbidden, exit_code = [], [], 0
    i = 0
    while i < len(options):
        if options[i] in ("--expect", "--forbid", "--exit") and i + 1 < len(options):
            if options[i] == "--expect":
                expected.append(options[i + 1])
            elif options[i] == "--forbid":
                forbidden.append(options[i + 1])
            else:
                exit_code = int(options[i + 1])
            i += 2
        else:
            print(f"expect_output.py: unknown option {options[i]!r}", file=sys.stderr)
            return 2
    if not command or not expected:
        print("expect_output.py: needs a command and at least one --expect", file=sys.stderr)
        return 2
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = run.stdout.decode("utf-8", errors="replace")
    sys.stdout.write(output)
    failures = []
    if run.returncode != exit_code:
        failures.append(f"exit code {run.returncode}, not {exit_code}")
    for pattern in expected:
        if not re.search(pattern, output):
            failures.append(f"no match for {pattern!r}")
    for pattern in forbidden:
        found = re.search(pattern, output)
        if found:
            failures.append(f"forbidden {pattern!r} found: {found.group(0)!r}")
    for failure in failures:
        print(f"expect_output.py: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
