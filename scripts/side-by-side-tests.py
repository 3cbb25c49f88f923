#!/usr/bin/env python3
"""side-by-side-tests.py [--copies N] [--groups G] [--build DIR] [-R REGEX]

Runs every unit test program of the test tree (the CTest tests that run a program built
there, without the `program` label: the GoogleTest programs and the fuzz replays) N times
side by side (12 by default): the N copies of one program start together, G programs at a
time (GW_JOBS / N rounded up by default, at least 1), so that each copy runs beside its
twins and beside other programs. A test that passes alone and fails so depends on timing
or on something another process changes.

Each copy runs as CTest runs the test (its command, working folder and environment), with
user folders of its own (XDG_DATA_HOME, XDG_DOCUMENTS_DIR, TMPDIR), since the N copies share
one test's folders. The time-out is the test's own, doubled for the load. A failing copy's
output is kept in BUILD/side-by-side/<test>/copy<K>.log; the summary lists every program
with a failing copy. Exit 0 when every copy of every program passed.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import time


def unit_tests(build, pattern):
    shown = subprocess.run(["ctest", "--show-only=json-v1", "-LE", "program"], cwd=build, check=True,
                           capture_output=True, text=True).stdout
    tests = []
    for test in json.loads(shown)["tests"]:
        command = test.get("command") or []
        if not command or not os.path.realpath(command[0]).startswith(os.path.realpath(build) + os.sep):
            continue
        if pattern and not re.search(pattern, test["name"]):
            continue
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        env = {}
        for item in props.get("ENVIRONMENT", []):
            key, _, value = item.partition("=")
            env[key] = value
        tests.append({"name": test["name"], "command": command, "cwd": props.get("WORKING_DIRECTORY", build),
                      "env": env, "timeout": float(props.get("TIMEOUT", 1500))})
    return tests


def run_copy(test, copy, scratch):
    home = os.path.join(scratch, test["name"], f"copy{copy}")
    shutil.rmtree(home, ignore_errors=True)
    for sub in ("data", "documents", "tmp"):
        os.makedirs(os.path.join(home, sub))
    env = dict(os.environ)
    env.update(test["env"])
    env.update(XDG_DATA_HOME=os.path.join(home, "data"), XDG_DOCUMENTS_DIR=os.path.join(home, "documents"),
               TMPDIR=os.path.join(home, "tmp"))
    start = time.time()
    try:
        done = subprocess.run(test["command"], cwd=test["cwd"], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=2 * test["timeout"])
        status, output = done.returncode, done.stdout
    except subprocess.TimeoutExpired as expired:
        status, output = "timeout", expired.stdout or b""
    except OSError as error:  # not built, say
        status, output = f"cannot run ({error.strerror})", str(error).encode()
    seconds = time.time() - start
    if status != 0:
        with open(os.path.join(home, "..", f"copy{copy}.log"), "wb") as log:
            log.write(output)
    shutil.rmtree(home, ignore_errors=True)
    return status, seconds


def run_group(test, copies, scratch):
    with concurrent.futures.ThreadPoolExecutor(max_workers=copies) as pool:
        results = list(pool.map(lambda k: run_copy(test, k, scratch), range(1, copies + 1)))
    failed = [(k + 1, status) for k, (status, _) in enumerate(results) if status != 0]
    return test["name"], failed, max(seconds for _, seconds in results)


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--copies", type=int, default=12)
    parser.add_argument("--groups", type=int, default=0)
    parser.add_argument("--build", default=os.path.join(top, "build", "test"))
    parser.add_argument("-R", dest="pattern", default="")
    args = parser.parse_args()
    jobs = int(os.environ.get("GW_JOBS", os.cpu_count() or 1))
    groups = args.groups or max(1, -(-jobs // args.copies))
    build = os.path.abspath(args.build)
    tests = unit_tests(build, args.pattern)
    if not tests:
        raise SystemExit(f"side-by-side-tests.py: no unit test programs in {build}")
    scratch = os.path.join(build, "side-by-side")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    print(f"{len(tests)} unit test programs, {args.copies} copies each side by side, {groups} program(s) at a time",
          flush=True)
    start = time.time()
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=groups) as pool:
        for name, failed, seconds in pool.map(lambda t: run_group(t, args.copies, scratch), tests):
            verdict = "ok" if not failed else "FAILED " + ", ".join(f"copy {k}: {s}" for k, s in failed)
            print(f"{name}: {args.copies - len(failed)}/{args.copies} passed ({seconds:.0f} s) {verdict}", flush=True)
            if failed:
                failures.append((name, failed))
    print(f"{len(tests)} programs x {args.copies} copies in {time.time() - start:.0f} s: "
          f"{len(failures)} program(s) with a failing copy")
    for name, failed in failures:
        print(f"  {name}: copies {[k for k, _ in failed]} (logs in {os.path.join(scratch, name)})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
