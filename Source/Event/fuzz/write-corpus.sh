#!/bin/bash
# Writes the seed corpora of the event harnesses: visit records and files with the
# project's nfdwrite, save sections of both layouts as zero banks with a few flags set.
# usage: write-corpus.sh <nfdwrite program>
set -euo pipefail
nfd=$1
here=$(cd "$(dirname "$0")" && pwd)
visit=$here/corpus/gw_event_visit_record
save=$here/corpus/gw_event_save_section
mkdir -p "$visit" "$save"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '0\n1999\n5000\n5511\n11410000\n11417100\n61410500\n' > "$tmp/visit.txt"
printf 'slot 0\n' > "$tmp/empty.txt"
"$nfd" "$tmp/visit.txt" "$visit/visit-14_1.nfd"
"$nfd" --record "$tmp/visit.txt" "$visit/visit-14_1.record"
"$nfd" "$tmp/empty.txt" "$visit/empty.nfd"
printf 'INFE\001\000\000\000\014\000\000\000' > "$visit/header-only.record"
# The first byte picks the version (odd: 57, even: 55); then the bank and the saved byte.
section() {  # <file> <version byte> <bank bytes>
  { printf "\\$(printf '%03o' "$2")\\100\\000\\000\\200"; head -c $(($3 - 4)) /dev/zero; printf '\001'; } > "$1"
}
section "$save/v57-full" 1 93440
section "$save/v55-full" 0 88320
section "$save/v57-short" 1 4000
