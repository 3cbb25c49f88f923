#!/bin/bash
# Writes the seed corpora of the event harnesses: visit records and files with the
# project's nfdwrite, save sections of both layouts as zero banks with a few flags set.
# With the project's emevdasm it also writes the event-file seeds (scripts, names and
# definitions) and the wait-synchronisation packets (kind 47) of the packet harness.
# usage: write-corpus.sh <nfdwrite program> [<emevdasm program>]
set -euo pipefail
nfd=$1
asm=${2:-}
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

if [ -n "$asm" ]; then
  files=$here/corpus/gw_event_files
  packets=$here/corpus/gw_event_packets
  mkdir -p "$files"
  printf 'event 50\nevent 0\n3[0] g=0 mode=1 r=0 flag=1900\n2000[0] slot=0 event=51\nevent 51\n' > "$tmp/common.txt"
  printf 'link common\nlayername 1 "Room" 2 "North"\nevent 0\n2000[0] slot=0 event=11000100 ints=1,2 layer=1:2\nevent 11000100 restart=1 name="Entered"\n3[0] g=1 mode=2 flag=11000101\n0[0] g=0 target=1 tested=1\nparam 0 0 8 4\n' > "$tmp/block.txt"
  printf 'event 5\nevent 4294967295\nevent 3\n' > "$tmp/three.txt"
  printf 'event 11000\n3[0] g=1 mode=1 flag=1900\n3[1] g=-1 mode=2 r=2 first=100 last=110\n0[1] g=2 cmp=3 left=3 right=4\n1000[0] target=1 group=1\n1000[7] n=1 target=0 group=-1\n1000[5] n=2 cmp=3 left=3 right=4\n1000[5] raw=0203\n1000[9] seconds=1\n1001[1] frames=2\n1003[0] mode=2 r=1 flag=5\n1003[3] n=1 mode=0 first=1 last=9\n1[0] g=0 seconds=0.5\n1000[2] kind=1 target=1 group=2\n' > "$tmp/flow.txt"
  "$asm" -o "$files/common.emevd" --names "$files/common.emeld" --definitions "$files/common.emedf" "$tmp/common.txt"
  "$asm" -o "$files/block.emevd" --names "$files/block.emeld" "$tmp/block.txt"
  "$asm" -o "$files/three.emevd" "$tmp/three.txt"
  "$asm" -o "$files/flow.emevd" "$tmp/flow.txt"
  # The condition banks: every row whole, then rows cut short of their records and rows
  # with more bytes than their records.
  {
    printf 'event 11000110\n3[2] g=0 target=1 chr=10000 region=1000500\n3[3] g=1 target=1 first=10000 second=5000 distance=2\n'
    printf '3[4] g=1 kind=3 item=380 target=0\n3[5] g=-1 shape=2 target=5000 angle=60 dmypoly=-1 range=3 param=10010100 prompt=255 blockflag=-1\n'
    printf '3[7] g=1 side=1 region=1000500\n3[8] g=1 target=1 area=10 block=0\n3[10] g=2 r=1 first=0 last=9 cmp=4 count=1\n'
    printf '3[11] g=2 kind=1 cmp=6 value=50\n3[12] g=2 flag=1000 width=8 cmp=0 value=0\n3[14] g=-2 region=1000500\n3[15] g=-2 kind=3 item=380\n'
    printf '3[18] g=-3 shape=0 target=6000 angle=0 dmypoly=-1 range=3 param=10010100 prompt=255 blockflag=-1 door=6000\n'
    printf '3[19] g=-3 shape=1 target=1000500 angle=30 dmypoly=-1 range=3 param=10010600 prompt=255 blockflag=-1 door=6000\n'
    printf '3[20] g=2 first=1000 firstwidth=4 cmp=2 second=1008 secondwidth=32\n3[22] g=2 target=0\n'
    printf '4[0] g=3 chr=5000 target=0\n4[1] g=3 chr=10000 attacker=-1\n4[2] g=3 chr=5000 cmp=0 rate=0\n4[6] g=3 chr=10000 part=7 value=5 cmp=3\n'
    printf '4[9] g=3 chr=5000 kind=1\n4[14] g=3 chr=10000 cmp=3 value=0\n5[0] g=4 target=0 obj=6000\n5[2] g=4 kick=11000100\n5[3] g=4 obj=6000 cmp=2 value=0\n'
    printf '11[2] g=4 hit=1000400\n1[3] g=5 min=1 max=3\n1003[7] n=1 target=1 area=10 block=0\n1005[1] n=1 target=0 obj=6000\n'
    printf '0[0] g=0 target=1 tested=1\n1001[3] min=1 max=2\n1005[0] target=1 obj=6000\n1000[3] n=0\n'
    printf 'event 11000111\n4[2] g=0 chr=10000 size=9\n3[5] g=0 size=20\n3[18] g=0 size=39\n1005[2] kind=0 target=0 obj=6000 size=5\n1003[8] kind=0 size=3\n'
    printf '3[10] g=1 raw=0102030405060708 first=1 last=2\n4[5] g=1 chr=10000 effect=5 target=1 raw=ffffffff\n1000[3] n=0\n'
  } > "$tmp/conditions.txt"
  "$asm" -o "$files/conditions.emevd" "$tmp/conditions.txt"
  # The action banks: whole rows of each family, a flag range longer than the store and
  # rows cut short of their records.
  {
    printf 'event 11000160\n2000[0] slot=1 event=11000160 raw=2a000000\n2000[2] on=0\n2003[22] first=11000161 last=11000163 on=1\n'
    printf '2003[22] first=-2147483648 last=2147483647 on=1\n2003[17] first=5 last=2 on=1\n2003[1] chr=10000 anim=7000 loop=0 wait=1\n'
    printf '2004[3] chr=5000 kind=1 target=1000500 dmypoly=-1\n2004[32] chr=5000 base=1 slot=1 first=-2147483648 end=2147483647\n'
    printf '2004[22] chr=5000 body=7 flag=1 hp=50 scale=1 scale2=1 flag2=0 flag3=0\n2004[23] chr=5000 body=7 value=80 max=0\n'
    printf '2005[12] event=11000160\n2006[3] kind=1 entity=1000500 dmypoly=-1 effect=5\n2008[2] rumble=1 kind=1 entity=1000500 dmypoly=-1 inner=1 outer=2\n'
    printf '2009[0] first=1 second=2 entity=10000\n2009[5] first=11000164 second=1\n2010[1] play=1 slot=2 point=10000 type=1 sound=5\n'
    printf '2003[22] first=1 size=4\n2004[3] chr=5000 size=5\n2009[3] event=1 size=17\n1000[3] n=0\n'
  } > "$tmp/actions.txt"
  "$asm" -o "$files/actions.emevd" "$tmp/actions.txt"
  # Kind 47 (a kind byte of 0xF0 or above): a type-1 message for index 1, one for index
  # 2, a type 2 and a header word that is not 0.
  sync() {  # <file> <word0> <type> <index>
    { printf '\360\030'; printf "\\$(printf '%03o' "$2")\\000\\$(printf '%03o' "$3")\\000\\010\\000\\000\\000"
      printf '\340\056\000\000\000\000\000\000'; printf "\\$(printf '%03o' "$4")\\000\\000\\000\\001\\000\\000\\000"; } > "$1"
  }
  sync "$packets/sync-type1" 0 1 1
  sync "$packets/sync-other-index" 0 1 2
  sync "$packets/sync-type2" 0 2 1
  sync "$packets/sync-bad-header" 1 1 1
fi
