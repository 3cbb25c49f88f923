#!/usr/bin/env bash
# The game command: installs what is missing, builds the optimised program and runs it.
# Arguments go to the program (for example --headless --frames 300).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-packages.sh"
"$top/scripts/build.sh" release gloamward
cd "$top/build/release"
exec ./Source/Program/gloamward "$@"
