#!/bin/sh
# check-seeds.sh <paramgen> <fuzz folder>: the seed corpus is what paramgen writes from
# seeds.txt, byte for byte.
set -eu
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$1" "$2/seeds.txt" "$out"
count=0
for f in "$out"/*; do
  name=$(basename "$f")
  seed=$(find "$2/corpus" -name "$name")
  [ -n "$seed" ] || { echo "missing seed $name"; exit 1; }
  cmp "$f" "$seed"
  count=$((count + 1))
done
echo "$count seeds match"
