#!/usr/bin/env bash
# write-load-corpus.sh <dcxwrite>: writes the seed corpus of the container-load harness
# (fuzz/corpus/gw_resource_container_load/): containers written by the container writer,
# whole, truncated and damaged, each behind the harness's settings byte (bit 0 the
# device, bit 1 a range that cuts the file in two, bit 2 a plain load beside it, bits 3
# and 4 the chunk size: 0x08 4096 bytes, 0x10 512, 0x18 97).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=${1:?usage: write-load-corpus.sh <path to dcxwrite>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$here/corpus/gw_resource_container_load
mkdir -p "$out"
for i in $(seq 1 3000); do printf 'lantern %d ward gloam ember\n' "$i"; done > "$work/text"
head -c 150000 /dev/zero | tr '\0' 'g' > "$work/flat"
"$tool" --kind dflt "$work/text" "$work/dflt.dcx"
"$tool" --kind dflt-table --block-size 4096 "$work/text" "$work/table.dcx"
"$tool" --kind edge --block-size 4096 "$work/text" "$work/edge.dcx"
"$tool" --kind dcp "$work/text" "$work/bare.dcp"
"$tool" --kind dflt "$work/flat" "$work/flat.dcx"
for f in dflt.dcx table.dcx edge.dcx bare.dcp flat.dcx; do
  name=${f%.*}-${f#*.}
  { printf '\x00'; cat "$work/$f"; } > "$out/$name-fixed"
  { printf '\x0d'; cat "$work/$f"; } > "$out/$name-optical-plain-chunks"
  { printf '\x12'; cat "$work/$f"; } > "$out/$name-cut-small-chunks"
  size=$(stat -c %s "$work/$f")
  { printf '\x09'; head -c $((size - 100)) "$work/$f"; } > "$out/$name-truncated-chunks"
  { printf '\x1c'; head -c 200 "$work/$f"; head -c 64 /dev/zero | tr '\0' '\377'; tail -c +265 "$work/$f"; } > "$out/$name-damaged-tiny-chunks"
done
printf '\x00' > "$out/empty"
printf '\x04DCX\0' > "$out/header-only"
# A whole 44-byte DCX header and nothing after it, promising 4096 bytes and 3 GiB.
dcxhead='DCX\x00\x00\x01\x00\x00\x00\x00\x00\x18\x00\x00\x00\x24\x00\x00\x00\x24\x00\x00\x00\x2cDCS\x00'
printf "\\x00$dcxhead"'\x00\x00\x10\x00\x00\x00\x01\x00DCP\x00DFLT' > "$out/header-promising-4096"
printf "\\x00$dcxhead"'\xc0\x00\x00\x00\x00\x00\x01\x00DCP\x00DFLT' > "$out/header-promising-3g"
echo "seed corpus written"
