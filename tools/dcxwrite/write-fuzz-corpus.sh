#!/usr/bin/env bash
# write-fuzz-corpus.sh <dcxwrite>: writes the seed corpora of the compression fuzz
# harnesses (ClassLibrary/Core/Compression/fuzz/corpus/) with the container writer:
# small DCX containers of every kind and bare DCP containers.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tool=${1:?usage: write-fuzz-corpus.sh <path to dcxwrite>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
container=$top/ClassLibrary/Core/Compression/fuzz/corpus/gw_compression_container
seekable=$top/ClassLibrary/Core/Compression/fuzz/corpus/gw_compression_seekable
mkdir -p "$container" "$seekable"

# Inputs: words that deflate well, a few bytes, and bytes that do not deflate.
for i in $(seq 1 120); do printf 'ember %d ward gloam lantern\n' "$i"; done > "$work/text"
printf 'a' > "$work/one"
LC_ALL=C awk 'BEGIN { s = 7; for (i = 0; i < 1500; i++) { s = (s * 1103515245 + 12345) % 2147483648; printf "%c", int(s / 65536) % 256 } }' > "$work/noise"
: > "$work/empty"

"$tool" --kind dflt "$work/text" "$container/dflt-text.dcx"
"$tool" --kind dflt "$work/empty" "$container/dflt-empty.dcx"
"$tool" --kind dflt-table --block-size 1024 "$work/text" "$container/dflt-table-text.dcx"
"$tool" --kind edge --block-size 1024 "$work/text" "$container/edge-text.dcx"
"$tool" --kind edge --block-size 512 --alignment 64 "$work/noise" "$container/edge-noise.dcx"
"$tool" --kind dcp "$work/one" "$container/dcp-one.dcp"
"$tool" --kind dcp --alignment 16 "$work/text" "$container/dcp-text-16.dcp"

"$tool" --kind dflt "$work/text" "$seekable/dflt-text.dcx"
"$tool" --kind dflt-table --block-size 700 "$work/text" "$seekable/dflt-table-text.dcx"
"$tool" --kind dflt-table --block-size 600 "$work/noise" "$seekable/dflt-table-noise.dcx"
"$tool" --kind edge --block-size 1024 "$work/text" "$seekable/edge-text.dcx"
"$tool" --kind edge --block-size 400 --alignment 32 "$work/noise" "$seekable/edge-noise.dcx"
"$tool" --kind edge "$work/empty" "$seekable/edge-empty.dcx"
echo "seed corpora written"
