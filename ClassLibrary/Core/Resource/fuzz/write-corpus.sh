#!/usr/bin/env bash
# write-corpus.sh <dcxwrite>: writes the seed corpus of the post-processor harness
# (fuzz/corpus/gw_resource_postprocessor/): containers written by the container writer,
# each behind the harness's two leading bytes (chunk size, destination size).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=${1:?usage: write-corpus.sh <path to dcxwrite>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$here/corpus/gw_resource_postprocessor
mkdir -p "$out"
for i in $(seq 1 80); do printf 'lantern %d ward gloam ember\n' "$i"; done > "$work/text"
"$tool" --kind dflt "$work/text" "$work/dflt.dcx"
"$tool" --kind dflt-table --block-size 512 "$work/text" "$work/table.dcx"
"$tool" --kind edge --block-size 512 "$work/text" "$work/edge.dcx"
"$tool" --kind dcp "$work/text" "$work/bare.dcp"
# Chunk sizes 1 + 97n and destination sizes 1 + 331n: the text is 2551 bytes long.
for f in dflt table edge; do
  { printf '\x00\x08'; cat "$work/$f.dcx"; } > "$out/$f-tiny-chunks"
  { printf '\x05\x08'; cat "$work/$f.dcx"; } > "$out/$f-486"
  { printf '\xff\x02'; cat "$work/$f.dcx"; } > "$out/$f-short-destination"
done
{ printf '\x02\x08'; cat "$work/bare.dcp"; } > "$out/bare-dcp"
echo "seed corpus written"
