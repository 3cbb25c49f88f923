#!/usr/bin/env bash
# write-interpreter-corpus.sh: writes the seed corpus of the interpreter harness
# (fuzz/corpus/gw_resource_interpreter/): a DCX header, a bare DCP header and a damaged
# one, each 44 bytes, the first two followed by a begin offset.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$here/corpus/gw_resource_interpreter
mkdir -p "$out"
z4='\x00\x00\x00\x00'
printf "DCX\\0\\x00\\x01\\x00\\x00${z4}${z4}${z4}${z4}DCS\\0\\x00\\x00\\x10\\x00\\x00\\x00\\x02\\x00DCP\\0DFLT\\x10\\x00\\x00\\x00\\x00\\x00\\x00" > "$out/dcx"
printf "DCP\\0DFLT\\x00\\x00\\x00\\x20${z4}${z4}${z4}${z4}\\x00\\x10\\x00\\x00DCS\\0\\x00\\x00\\x01\\x00\\x00\\x00\\x00\\x64\\x00\\x00\\x10\\x00\\x00\\x00\\x00\\x00" > "$out/dcp"
printf "DCX\\0\\x00\\x01\\x00\\x01${z4}${z4}${z4}${z4}DCS\\0${z4}${z4}${z4}${z4}" > "$out/damaged"
