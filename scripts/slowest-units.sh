#!/usr/bin/env bash
# slowest-units.sh [build dir] [count]: the slowest compile units of the last build.
top=$(cd "$(dirname "$0")/.." && pwd)
exec python3 "$top/scripts/build-stats.py" "${1:-$top/build/test}" --slowest "${2:-20}"
