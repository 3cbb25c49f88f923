#!/usr/bin/env bash
# harness-runs.sh <heaps|screenshot|window|sound> <gloamward>: the program on real runs over
# the sample data, checked through the files its harness options and SDL write.
#   heaps       6,000 headless frames: the engine heaps' used bytes after the last frame are
#               within 1 MiB of those after frame 3000 (their own reports), and the bytes
#               the C library holds for the run-time heap grow by no more than 4 MiB.
#   screenshot  headless, on the EGL context and on the memory-only device: the picture
#               presented at frame 30 is a 1280 x 720 PNG of the frame's opaque pixels;
#               several pictures of one run are each written; a screenshot the run never
#               reaches, or a malformed request, is an error.
#   window      in a window on a 1600 x 1000 Xvfb screen: 90 frames take 2.85 to 3.3 s
#               (30 frames a second), the window lies on the screen, centred, and the
#               screenshot at frame 30 is 1280 x 720.
#   sound       in a window with SDL's disk audio driver: the provisional title, reached
#               from the debug selection, plays its music (a sample tone from the sound
#               writer, streamed from the sample archive), so the samples written are not
#               all silent; headless, nothing is written.
set -u
mode=${1:?usage: harness-runs.sh <heaps|screenshot|window|sound> <gloamward>}
program=${2:?usage: harness-runs.sh <heaps|screenshot|window|sound> <gloamward>}
dir=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
# The run's settings and saves start afresh in its own folder, so a settings file that an
# earlier run (or another test) wrote cannot change the window's size.
export XDG_DATA_HOME=$dir/data XDG_DOCUMENTS_DIR=$dir/docs
mkdir -p "$XDG_DATA_HOME" "$XDG_DOCUMENTS_DIR"
status=0
fail() { echo "FAIL: $*"; status=1; }

# check.py <command> <arguments>: the checks on the written files; a failed check prints
# what it saw and exits 1.
cat >"$dir/check.py" <<'EOF'
import json, struct, sys, zlib

def report(path):
    with open(path) as f:
        return json.load(f)

def png(path):
    """Width, height and the rows of RGBA pixels of an 8-bit RGBA or RGB PNG."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit('%s is not a PNG' % path)
    at, idat, width, height, kind = 8, b'', 0, 0, 0
    while at < len(data):
        size, tag = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        if tag == b'IHDR':
            width, height, depth, kind = struct.unpack('>IIBB', body[:10])
            if depth != 8 or kind not in (2, 6):
                sys.exit('%s: depth %d colour type %d' % (path, depth, kind))
        elif tag == b'IDAT':
            idat += body
        at += 12 + size
    channels = 4 if kind == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind_of_filter, row = line[0], bytearray(line[1:])
        for x in range(stride):
            left = row[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind_of_filter == 1: row[x] = (row[x] + left) & 255
            elif kind_of_filter == 2: row[x] = (row[x] + up) & 255
            elif kind_of_filter == 3: row[x] = (row[x] + (left + up) // 2) & 255
            elif kind_of_filter == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(row))
        previous = row
    return width, height, channels, rows

command = sys.argv[1]
if command == 'heaps':
    first, last = report(sys.argv[2]), report(sys.argv[3])
    if (first['frame'], last['frame']) != (3000, 6000):
        sys.exit('reports of frames %d and %d' % (first['frame'], last['frame']))
    grown = last['used'] - first['used']
    print('engine heaps: %d used bytes after frame 3000, %d after frame 6000 (%+d)' % (first['used'], last['used'], grown))
    for a, b in zip(first['heaps'], last['heaps']):
        if a['used'] != b['used']:
            print('  %s: %+d bytes' % (a['name'], b['used'] - a['used']))
    runtime = last['runtimeUsed'] - first['runtimeUsed']
    print('run-time heap (C library): %+d bytes' % runtime)
    if abs(grown) > 1 << 20:
        sys.exit('the engine heaps grew by %d bytes' % grown)
    if runtime > 4 << 20:
        sys.exit('the run-time heap grew by %d bytes' % runtime)
elif command == 'picture':
    width, height, channels, rows = png(sys.argv[2])
    if (width, height) != (1280, 720):
        sys.exit('%s is %d x %d, not 1280 x 720' % (sys.argv[2], width, height))
    if channels == 4 and any(row[x] != 255 for row in rows for x in range(3, len(row), 4)):
        sys.exit('%s holds pixels that are not opaque' % sys.argv[2])
elif command == 'pacing':
    first, last = report(sys.argv[2]), report(sys.argv[3])
    frames = last['frame'] - first['frame']
    seconds = last['seconds'] - first['seconds']
    print('%d frames in a window took %.3f s' % (frames, seconds))
    if frames != 90 or not 2.85 <= seconds <= 3.3:
        sys.exit('90 frames must take 2.85 to 3.3 s')
    left, top, right, bottom = first['window']
    sl, st, sr, sb = first['screen']
    print('window %s on the screen %s' % (first['window'], first['screen']))
    if (sr - sl, sb - st) != (1600, 1000):
        sys.exit('the screen is not 1600 x 1000')
    if left < sl or top < st or right > sr or bottom > sb or right <= left or bottom <= top:
        sys.exit('the window does not lie within the screen')
    if abs(left + right - sr - sl) > 1 or abs(top + bottom - sb - st) > 1:
        sys.exit('the window is not centred')
elif command == 'audio':
    data = open(sys.argv[2], 'rb').read()
    count = len(data) // 4
    samples = struct.unpack('<%df' % count, data[:count * 4])
    loud = sum(1 for x in samples if abs(x) > 1e-3)
    print('%d samples written, %d of them not silent' % (count, loud))
    if loud < 4410:
        sys.exit('the sound written is (nearly) silent')
EOF
check() { python3 "$dir/check.py" "$@"; }

# Starts Xvfb with a 1600 x 1000 screen; sets `display`.
start_xvfb() {
  xvfb=/usr/bin/Xvfb
  if [ ! -x "$xvfb" ]; then echo "Xvfb is not installed (scripts/packages.txt lists xvfb)"; exit 1; fi
  "$xvfb" -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$dir/display" 2>"$dir/xvfb.log" &
  server=$!
  for _ in $(seq 1 100); do
    grep -q '[0-9]' "$dir/display" 2>/dev/null && break
    sleep 0.05
  done
  if ! grep -q '[0-9]' "$dir/display"; then echo "Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; fi
  display=:$(tr -dc '0-9' <"$dir/display")
}

case "$mode" in
  heaps)
    # The title road's logos and notices pass at once. The run-time heap settles only
    # after the title movie has played a few times (its decoders and sound buffers come
    # and go with each play: about 2.6 MB more at frame 3000 than at frame 300, 1 MB more
    # by frame 6000, none after), so the heaps are compared between frames 3000 and 6000,
    # over which the title and its movie go on as before.
    "$program" --headless --skip-logos --answer-dialogs --frames 6000 --frame-report-at 3000 "$dir/3000.json" \
      --frame-report-at 6000 "$dir/6000.json" \
      >"$dir/run.log" 2>&1 || fail "the run ended with $?"
    check heaps "$dir/3000.json" "$dir/6000.json" || fail "the heaps grew"
    ;;
  screenshot)
    for renderer in gl memory; do
      GW_D3D9_RENDERER=$renderer "$program" --headless --frames 40 --screenshot-at 30 "$dir/$renderer.png" \
        >"$dir/$renderer.log" 2>&1 || fail "$renderer: the run ended with $?"
      if [ "$renderer" = gl ] && grep -q "drawing in memory only" "$dir/$renderer.log"; then
        fail "gl: no EGL context"
      fi
      check picture "$dir/$renderer.png" || fail "$renderer: the screenshot"
    done
    # A frame the run never reaches: the run ends with 1 and says so.
    "$program" --headless --frames 5 --screenshot-at 30 "$dir/late.png" >"$dir/late.log" 2>&1
    code=$?
    [ "$code" -eq 1 ] || fail "a screenshot after the last frame: exit code $code, expected 1"
    grep -q 'screenshot of frame 30 not written to ".*late.png" (the run ended before that frame)' "$dir/late.log" ||
      fail "a screenshot after the last frame is not reported"
    [ ! -e "$dir/late.png" ] || fail "a screenshot of a frame never run was written"
    # Several pictures of one run, asked for out of order and in adjacent frames: each is
    # written; one the run never reaches is reported alone and the run ends with 1.
    "$program" --headless --frames 40 --screenshot-at 35 "$dir/35.png" --screenshot-at 20 "$dir/20.png" \
      --screenshot-at 21 "$dir/21.png" --screenshot-at 60 "$dir/60.png" >"$dir/several.log" 2>&1
    code=$?
    [ "$code" -eq 1 ] || fail "several screenshots, one after the last frame: exit code $code, expected 1"
    for frame in 20 21 35; do
      check picture "$dir/$frame.png" || fail "the screenshot of frame $frame of several"
    done
    [ "$(grep -c 'screenshot of frame' "$dir/several.log")" -eq 1 ] &&
      grep -q 'screenshot of frame 60 not written to ".*60.png" (the run ended before that frame)' "$dir/several.log" ||
      fail "of several screenshots, the one never reached is not the only one reported"
    [ ! -e "$dir/60.png" ] || fail "a screenshot of a frame never run was written"
    "$program" --headless --frames 5 --screenshot-at 3 a.png --screenshot-at 3 b.png >"$dir/twice.log" 2>&1
    code=$?
    [ "$code" -eq 2 ] && grep -q "is given twice for frame 3" "$dir/twice.log" ||
      fail "two screenshots of one frame: exit code $code, expected 2 with its message"
    # Malformed requests stop the program before its first frame.
    for args in "--screenshot-at 30" "--screenshot-at 0 x.png" "--screenshot-at 3x x.png" "--frame-report-at -1 x.json"; do
      # shellcheck disable=SC2086
      "$program" --headless --frames 5 $args >"$dir/bad.log" 2>&1
      code=$?
      [ "$code" -eq 2 ] || fail "$args: exit code $code, expected 2"
      grep -q "needs a" "$dir/bad.log" || fail "$args: no message"
      grep -q "frames run" "$dir/bad.log" && fail "$args: frames ran"
    done
    ;;
  window)
    start_xvfb
    # The frames from 30 on: the loading of the first ones is done by then. A run on a
    # machine busy with other work can fall behind the pace (never ahead of it), so a run
    # that misses the range is made again, up to three times in all.
    for attempt in 1 2 3; do
      DISPLAY=$display SDL_VIDEODRIVER=x11 "$program" --frames 125 \
        --frame-report-at 30 "$dir/30.json" --frame-report-at 120 "$dir/120.json" --screenshot-at 30 "$dir/window.png" \
        >"$dir/run.log" 2>&1 || fail "the run ended with $?"
      grep -q "drawing with OpenGL 3.3 on the window" "$dir/run.log" || fail "the device does not draw on the window"
      if check pacing "$dir/30.json" "$dir/120.json"; then break; fi
      [ "$attempt" -lt 3 ] || fail "pacing or placement"
    done
    check picture "$dir/window.png" || fail "the window's screenshot"
    ;;
  sound)
    start_xvfb
    # The debug selection's cursor goes up from its first entry to its last, the
    # provisional title, which is started.
    printf '90 tap pad.up\n100 tap pad.a\n' >"$dir/title.script"
    DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/window.raw" "$program" \
      --frames 220 --debug-menu --input-script "$dir/title.script" --report "$dir/window.json" \
      >"$dir/window.log" 2>&1 || fail "the window run ended with $?"
    grep -q '"PrototypeSelectStep"' "$dir/window.json" || fail "the provisional title did not start"
    check audio "$dir/window.raw" || fail "the title's music is not heard"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/headless.raw" "$program" --headless \
      --frames 220 --debug-menu --input-script "$dir/title.script" >"$dir/headless.log" 2>&1 ||
      fail "the headless run ended with $?"
    [ ! -e "$dir/headless.raw" ] || fail "headless, sound was written"
    ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
[ "$status" -eq 0 ] || cat "$dir"/*.log
exit "$status"
