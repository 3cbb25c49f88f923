#!/usr/bin/env bash
# The layering check passes on the tree and fails on its fixture, which holds one upward
# include (the core's Heap.h includes the file system's Stream.h), one undeclared include
# of the math leaf, and the harness room (Source/Harness) reached from game rooms: the
# spine's library file includes it though only its program (Main.cpp, which may) links it,
# and the field declares it and includes it. Its README's floor table puts Source/Low below
# Source/Field, whose header Low.cpp includes: an include that climbs, and one its module
# does not declare though its test program links the field (a test program's link lines
# count for it alone). Source/LoopA and Source/LoopB declare each other, Source/Stray
# stands on no floor and the table names a folder that does not exist.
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
expect "Source/Low/Low.cpp:1: includes Source/Field/Field.h, of Source/Field (floor 2), which climbs above Source/Low (floor 1)"
expect "Source/Low/Low.cpp:1: includes Source/Field/Field.h, of Source/Field (game), which Source/Low (game) neither declares nor has below it"
expect "Source/Field/Field.cpp:1: includes Source/Harness/Report.h, of Source/Harness (floor 3), which climbs above Source/Field (floor 2)"
expect "declared cycle: the modules Source/LoopA, Source/LoopB declare each other"
expect "Source/Stray: stands on no floor of the README's floor table"
expect "README.md: the floor table names Source/Gone, which holds no module"
if grep -qF "Source/Low/tests/" <<<"$out"; then
  echo "the fixture's test may include what its test program links, but the check refused it:"; echo "$out"; fail=1
fi
expect "layering: 11 problem(s)"
[[ $fail -eq 0 ]] && echo "layering check test passed"
exit $fail
