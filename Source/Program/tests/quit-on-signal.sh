#!/usr/bin/env bash
# quit-on-signal.sh <gloamward>: the program, run headless with a frame limit it would take
# many minutes to reach, ends within a second of SIGINT (and, in a second run, of SIGTERM)
# with its shutdown done and the exit code 128 + the signal's number; on the machine's clock
# and on the harness's fixed step (whose frames end with a settle that waits for the
# graphics thread and the loads).
set -u
program=${1:?usage: quit-on-signal.sh <gloamward>}
status=0
out=$(mktemp)
trap 'rm -f "$out"' EXIT
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
for run in "INT" "TERM" "INT --fixed-step"; do
  sig=${run%% *}
  clock=${run#"$sig"}
  # shellcheck disable=SC2086
  "$program" --verbose --headless $clock --frames 2000000000 >"$out" 2>&1 &
  pid=$!
  # The start-up lines come before the window and the frame loop.
  for _ in $(seq 1 600); do
    grep -q "gloamward: panic mode" "$out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  # The signal is for the running frame loop: start-up (managers, the graphics system and
  # its first frames) finishes first, which under the sanitizers takes a few seconds.
  sleep 5
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "SIG$sig: the program ended before the signal"; cat "$out"; status=1; continue
  fi
  start=$(now_ms)
  kill -"$sig" "$pid"
  while kill -0 "$pid" 2>/dev/null && [ $(( $(now_ms) - start )) -lt 1000 ]; do sleep 0.01; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "SIG$sig: still running a second after the signal"
    kill -KILL "$pid"; wait "$pid" 2>/dev/null; cat "$out"; status=1; continue
  fi
  wait "$pid"; code=$?
  number=$(kill -l "$sig")
  expected=$(( 128 + number ))
  if [ "$code" -ne "$expected" ]; then echo "SIG$sig: exit code $code, expected $expected"; status=1; fi
  if ! grep -Eq "gloamward: [0-9]+ frames run; shut down" "$out"; then echo "SIG$sig: no shutdown"; status=1; fi
  if ! grep -q "gloamward: stopped by signal $number" "$out"; then echo "SIG$sig: the signal is not reported"; status=1; fi
  [ "$status" -eq 0 ] || cat "$out"
  echo "SIG$sig$clock: ended after $(( $(now_ms) - start )) ms with exit code $code"
done
exit "$status"
