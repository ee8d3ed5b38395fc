#!/bin/bash
# A player of a game for several stopped by a signal says goodbye: two headless programs on
# 127.0.0.1 play; the second is sent SIGNAL (default TERM) after a while of play, and the first
# player's log must say that it left within 2 seconds (not after the 10 s of silence).
#
#   scripts/net-signal-check.sh [BUILD] [PORT] [SIGNAL]   (defaults: build 47660 TERM)
#
# Exit code 0 when the host logged the leaving in time, the stopped program ended by itself with
# its log naming the signal; 1 otherwise.
set -u
BUILD="$(cd "${1:-build}" && pwd)"
PORT="${2:-47660}"
SIG="${3:-TERM}"
WORK="$(mktemp -d)"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$WORK"' EXIT

for k in 1 2; do
  mkdir -p "$WORK/p$k"
  cp -r "$BUILD/data/." "$WORK/p$k/"
  rm -f "$WORK/p$k/log.log"
done
common=(--headless --ticks 100000)
"$BUILD/korvat" --root "$WORK/p1" "${common[@]}" --host "$PORT" --players 2 --load velmora --autopilot \
  --name Erster > "$WORK/p1.out" 2>&1 &
pids+=($!)
sleep 0.5
"$BUILD/korvat" --root "$WORK/p2" "${common[@]}" --join "127.0.0.1:$PORT" --name Zweiter > "$WORK/p2.out" 2>&1 &
client=$!
pids+=($client)

fail() {
  echo "$1"
  for k in 1 2; do sed "s/^/  p$k: /" "$WORK/p$k/log.log" 2>/dev/null | grep -a "Mehrspieler\|Netz\|Signal" | tail -n 12; done
  exit 1
}
# Both play: the client's log says the game began.
for _ in $(seq 1 200); do
  grep -aq "Spiel beginnt" "$WORK/p2/log.log" 2>/dev/null && break
  sleep 0.1
done
grep -aq "Spiel beginnt" "$WORK/p2/log.log" 2>/dev/null || fail "the game did not begin"
sleep 2
start=$(date +%s%N)
kill -"$SIG" "$client"
left=""
while [ $(( ($(date +%s%N) - start) / 1000000 )) -lt 5000 ]; do
  # The session's line (written at once, whatever page the host's game shows).
  if grep -aq "Zweiter ab Tick [0-9]* vom Computer geflogen (hat das Spiel verlassen)" "$WORK/p1/log.log" 2>/dev/null; then
    left=$(( ($(date +%s%N) - start) / 1000000 ))
    break
  fi
  sleep 0.02
done
[ -n "$left" ] || fail "the host did not log the leaving within 5 s"
# The stopped program ends by itself.
for _ in $(seq 1 50); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
kill -0 "$client" 2>/dev/null && fail "the stopped program is still running"
grep -aq "Signal SIG$SIG" "$WORK/p2/log.log" || fail "the stopped program's log does not name SIG$SIG"
[ "$left" -le 2000 ] || fail "the host logged the leaving only after $left ms"
echo "SIG$SIG: the host logged the leaving after $left ms"
exit 0
