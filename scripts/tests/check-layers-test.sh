#!/usr/bin/env bash
# The layering check passes on the tree and fails on its fixture, which holds one upward
# include (the core's Heap.h includes the file system's Stream.h) and one undeclared
# include of the math leaf.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
fail=0
if ! out=$(python3 "$top/scripts/check-layers.py" --root "$top"); then
  echo "the tree fails the layering check:"; echo "$out"; fail=1
fi
out=$(python3 "$top/scripts/check-layers.py" --root "$here/layers-fixture")
status=$?
expect() {
  if ! grep -qF "$1" <<<"$out"; then echo "missing from the fixture's report: $1"; fail=1; fi
}
[[ $status -ne 0 ]] || { echo "the fixture passed the layering check"; fail=1; }
expect "ClassLibrary/Core/Kernel/Heap.h:3: includes ClassLibrary/Core/IO/Stream.h, of ClassLibrary/Core/IO (filesystem)"
expect "ClassLibrary/Core/Kernel/Heap.h:2: includes Math/Math.h, of Math (leaf)"
expect "layering: 2 problem(s)"
[[ $fail -eq 0 ]] && echo "layering check test passed"
exit $fail
