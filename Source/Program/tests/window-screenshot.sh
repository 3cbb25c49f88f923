#!/usr/bin/env bash
# window-screenshot.sh <gloamward>: the program, run in a window on an X server of its own
# (Xvfb, its screen kept in a file, the root window white), presents its frames there: a
# screenshot read from the server's screen file shows the window's client area in the
# colour the game clears its frames to (black), where the window showed the white root
# until its first frame was presented (its pixel format leaves the window's background
# unpainted). Then SIGTERM shuts the program down as usual.
set -u
program=${1:?usage: window-screenshot.sh <gloamward>}
xvfb=/usr/bin/Xvfb
if [ ! -x "$xvfb" ]; then echo "Xvfb is not installed (scripts/packages.txt lists xvfb)"; exit 1; fi
dir=$(mktemp -d)
server=
game=
cleanup() {
  [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# The run's settings and saves start afresh in its own folder, so a settings file that an
# earlier run (or another test) wrote cannot change the window's size.
export XDG_DATA_HOME=$dir/data XDG_DOCUMENTS_DIR=$dir/docs
mkdir -p "$XDG_DATA_HOME" "$XDG_DOCUMENTS_DIR"

"$xvfb" -displayfd 5 -screen 0 1600x1000x24 -fbdir "$dir" -nolisten tcp -wr 5>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
for _ in $(seq 1 100); do
  grep -q '[0-9]' "$dir/display" 2>/dev/null && break
  sleep 0.05
done
if ! grep -q '[0-9]' "$dir/display"; then echo "Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; fi
display=:$(tr -dc '0-9' <"$dir/display")

# The screen file's pixel at (x, y) as RRGGBB (XWD, 32 bits a pixel), each argument "x,y".
pixels() {
  python3 - "$dir/Xvfb_screen0" "$@" <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
if len(data) < 100:
    sys.exit(1)
header = struct.unpack('>25I', data[:100])
size, width, height, msb_first, bpp, line, colours = header[0], header[4], header[5], header[7], header[11], header[12], header[19]
start = size + colours * 12
if bpp != 32 or len(data) < start + line * height:
    sys.exit(1)
out = []
for point in sys.argv[2:]:
    x, y = (int(v) for v in point.split(','))
    at = start + y * line + x * 4
    value = struct.unpack('>I' if msb_first else '<I', data[at:at + 4])[0]
    out.append('%06X' % (value & 0xFFFFFF))
print(' '.join(out))
EOF
}

# The 1280 x 720 window is centred on the 1600 x 1000 screen: its outer rectangle starts at
# (157, 127); its caption and border put the client area at (160, 150). Known pixels: two
# of the client area, two of the frame beside it (the desktop draws no frame here: the root
# shows) and one of the root far from it.
points="160,150 800,500 159,150 160,149 50,50"
expected="000000 000000 FFFFFF FFFFFF FFFFFF"

DISPLAY=$display SDL_VIDEODRIVER=x11 "$program" --frames 2000000000 >"$dir/game.log" 2>&1 &
game=$!
seen=
last=
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$game" 2>/dev/null || break
  last=$(pixels $points 2>/dev/null)
  if [ "$last" = "$expected" ]; then seen=1; break; fi
  sleep 0.1
done
status=0
if [ -z "$seen" ]; then
  echo "the presented frame never showed: pixels ($points) are ($last), expected ($expected)"
  status=1
fi
if ! grep -q "Direct3D 9: drawing with OpenGL 3.3 on the window" "$dir/game.log"; then
  echo "the device does not draw on the window's OpenGL context"
  status=1
fi
if kill -0 "$game" 2>/dev/null; then
  kill -TERM "$game"
  deadline=$((SECONDS + 30))
  while kill -0 "$game" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
fi
if kill -0 "$game" 2>/dev/null; then
  echo "the program did not end after SIGTERM"
  status=1
else
  wait "$game"
  code=$?
  game=
  if [ "$code" -ne 143 ]; then echo "exit code $code, expected 143"; status=1; fi
  if ! grep -Eq "gloamward: [0-9]+ frames run; shut down" "$dir/game.log"; then echo "no shutdown"; status=1; fi
fi
[ "$status" -eq 0 ] || cat "$dir/game.log"
exit "$status"
