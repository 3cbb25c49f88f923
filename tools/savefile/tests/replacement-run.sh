#!/usr/bin/env bash
# The save library's safe replacement seen from outside: a populated save written into a
# temporary folder; a writer killed between the temporary file's write and its rename, and
# writers failing at each stage, leave the old file's bytes as they were; the next save
# succeeds and leaves no temporary file.
set -euo pipefail
tool=${1:?usage: replacement-run.sh gw_savefile}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_DATA_HOME=$dir/data
mkdir -p "$dir/saves"
file=$dir/saves/GLOAM0005.sl2
fail() { echo "replacement run: $*" >&2; exit 1; }

"$tool" write "$file" --protect --seed 1 >/dev/null
cp "$file" "$dir/old.sl2"
[[ $(stat -c %s "$file") -eq 4326784 ]] || fail "unexpected size $(stat -c %s "$file")"

set +e
"$tool" write "$file" --protect --seed 2 --kill-before-rename >/dev/null 2>&1
status=$?
set -e
[[ $status -eq 137 ]] || fail "the writer was not killed (status $status)"
cmp -s "$file" "$dir/old.sl2" || fail "the kill changed the old file"
[[ -f "$file.tmp" ]] || fail "the killed writer left no temporary file"

for stage in open write sync readback rename; do
  set +e
  "$tool" write "$file" --protect --seed 3 --fail-at "$stage" >/dev/null 2>&1
  status=$?
  set -e
  [[ $status -eq 3 ]] || fail "a failure at $stage was not reported (status $status)"
  cmp -s "$file" "$dir/old.sl2" || fail "a failure at $stage changed the old file"
  [[ ! -e "$file.tmp" ]] || fail "a failure at $stage left the temporary file"
done

"$tool" write "$file" --protect --seed 2 >/dev/null
cmp -s "$file" "$dir/old.sl2" && fail "the next save wrote nothing new"
[[ ! -e "$file.tmp" ]] || fail "the next save left the temporary file"
[[ $(stat -c %s "$file") -eq 4326784 ]] || fail "the next save has the wrong size"
echo "replacement run: the old file survived a kill and five failures; the next save succeeded"
