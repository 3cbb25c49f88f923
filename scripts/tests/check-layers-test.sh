#!/usr/bin/env bash
# The layering check passes on the tree and fails on its fixture, which holds one upward
# include (the core's Heap.h includes the file system's Stream.h), one undeclared include
# of the math leaf, and the harness room (Source/Harness) reached from game rooms: the
# spine's library file includes it though only its program (Main.cpp, which may) links it,
# and the field declares it and includes it.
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
expect "Source/Spine/Spine.cpp:2: includes Source/Harness/Report.h, of Source/Harness (harness)"
expect "Source/Field/CMakeLists.txt: declares Source/Harness (harness), above its own layer (game)"
expect "Source/Field/Field.cpp:1: includes Source/Harness/Report.h, of Source/Harness (harness)"
if grep -qF "Source/Spine/Main.cpp" <<<"$out" || grep -qF "Source/Spine/CMakeLists.txt" <<<"$out"; then
  echo "the fixture's program may include and link the harness, but the check refused it:"; echo "$out"; fail=1
fi
expect "layering: 5 problem(s)"
[[ $fail -eq 0 ]] && echo "layering check test passed"
exit $fail
