#!/usr/bin/env bash
# build-time.sh [factor] [times file]: the CI time projected to <factor> (default 4) times
# today's lines of code, from the stage times of the last CI run (build/ci-times.txt, which
# .ci/run writes). Every stage (configure, builds, tests) is taken to grow with the lines at
# its measured seconds per thousand lines; what is left of the whole run (packages, the
# layering check, the reports) is kept as it is. Fails when the projection passes 30 minutes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
factor=${1:-4}
times=${2:-$top/build/ci-times.txt}
[[ -f "$times" ]] || { echo "no stage times in $times: run .ci/run first" >&2; exit 2; }
exec python3 - "$factor" "$times" "$top" <<'PY'
import importlib.util
import os
import sys

factor, path, top = float(sys.argv[1]), sys.argv[2], sys.argv[3]
spec = importlib.util.spec_from_file_location("stats", os.path.join(top, "scripts", "build-stats.py"))
stats = importlib.util.module_from_spec(spec)
spec.loader.exec_module(stats)
times = {}
with open(path) as f:
    for line in f:
        parts = line.split()
        if len(parts) == 2 and parts[1].isdigit():
            times[parts[0]] = times.get(parts[0], 0) + int(parts[1])
lines = stats.count_lines(top)
kloc = (lines["engine"] + lines["test"]) / 1000.0
print(f"today: {kloc:.1f}k lines; projected: {kloc * factor:.1f}k lines ({factor:g}x)")
staged = 0
projected = 0.0
for key, label in stats.STAGES:
    if key not in times:
        continue
    t = times[key]
    staged += t
    p = t * factor
    projected += p
    print(f"{label:34s} {t:5d}s  {t / kloc:5.2f}s per 1000 lines  -> {p:6.0f}s")
rest = max(times.get("whole", staged) - staged, 0)
projected += rest
print(f"{'rest of the run (fixed)':34s} {rest:5d}s  -> {rest:6.0f}s")
measured = times.get("whole", staged)
print(f"whole CI run: measured {measured}s ({measured / 60:.1f} min), projected {projected:.0f}s ({projected / 60:.1f} min)")
limit = 30 * 60
if projected > limit:
    print(f"over the {limit // 60}-minute limit")
    sys.exit(1)
print(f"within the {limit // 60}-minute limit")
PY
