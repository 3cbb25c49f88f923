#!/usr/bin/env python3
"""check-sources.py <build dir> [jobs] [path pattern]: every source of a tree configured without unity
units and precompiled headers (GW_UNITY=OFF, GW_PCH=OFF) compiles on its own.

Each entry of the tree's compile_commands.json is run again as a syntax-only pass
(-fsyntax-only, no object written, no compiler launcher), several at once. A source that
leans on an include a unity neighbour brought in fails here. Prints every failing
source with its compiler output and the seconds the pass took; exits 1 on a failure.
A path pattern (a regular expression) checks only the sources whose path matches it."""
import json
import os
import re
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor


def syntax_command(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    # Drop a launcher (ccache) in front of the compiler.
    while args and os.path.basename(args[0]) in ("ccache", "sccache"):
        args = args[1:]
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD"):
            continue
        out.append(a)
    return out[:1] + ["-fsyntax-only"] + out[1:]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 2
    pattern = re.compile(sys.argv[3]) if len(sys.argv) > 3 else None
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    # Sources of the checkout only (not the tree's generated units).
    work = []
    seen = set()
    for e in entries:
        src = os.path.normpath(os.path.join(e["directory"], e["file"]))
        if not src.startswith(top + os.sep) or src.startswith(os.path.abspath(build) + os.sep) or src in seen:
            continue
        if pattern and not pattern.search(src):
            continue
        seen.add(src)
        work.append((src, e["directory"], syntax_command(e)))

    def run(item):
        src, directory, cmd = item
        p = subprocess.run(cmd, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return src, p.returncode, p.stdout

    start = time.time()
    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for src, rc, output in pool.map(run, work):
            if rc != 0:
                failed.append(src)
                print(f"!! {os.path.relpath(src, top)} does not compile on its own:\n{output}", flush=True)
    print(f"sources: {len(work)} checked, {len(failed)} failing, {time.time() - start:.0f}s with {jobs} jobs")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
