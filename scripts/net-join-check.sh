#!/bin/bash
# Joining a running game for several, with headless programs on 127.0.0.1: the first player hosts
# the campaign's first mission for two, the second joins; at about tick 1000 the second player's
# program is ended (KIND=again: killed with SIGKILL, no goodbye, and started again under the same
# name: it must get its own ship back; KIND=new: it leaves with SIGTERM and a third player of
# another name joins into its place). The player joining is sent the host's world and plays on to
# tick TICKS; the host compares the world hashes every 100 ticks and logs how many agreed.
#
#   scripts/net-join-check.sh [BUILD] [PORT] [KIND] [TICKS]   (defaults: build 47680 again 3600)
#
# Exit code 0 when the player joined at tick 1000 or later, took slot 2, and its hashes agreed
# with the host's over at least the next 2000 ticks with none differing; 1 otherwise.
set -u
BUILD="$(cd "${1:-build}" && pwd)"
PORT="${2:-47680}"
KIND="${3:-again}"
TICKS="${4:-3600}"
WORK="$(mktemp -d)"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$WORK"' EXIT

case "$KIND" in
  again) SECOND=Zweiter; LATE=Zweiter ;;
  new) SECOND=Zweiter; LATE=Dritter ;;
  *) echo "KIND: again or new"; exit 2 ;;
esac

for k in 1 2 3; do
  mkdir -p "$WORK/p$k"
  cp -r "$BUILD/data/." "$WORK/p$k/"
  rm -f "$WORK/p$k/log.log"
done
fail() {
  echo "$1"
  for k in 1 2 3; do
    sed "s/^/  p$k: /" "$WORK/p$k/log.log" 2>/dev/null | grep -a "Mehrspieler\|Netz" | tail -n 15
  done
  exit 1
}
# Ticks of 10 ms: the game of TICKS ticks takes half a minute, not three.
common=(--headless --tick-ms 10)
"$BUILD/korvat" --root "$WORK/p1" "${common[@]}" --ticks "$TICKS" --host "$PORT" --players 2 --load velmora \
  --autopilot --name Erster --save-at 1000 mitte > "$WORK/p1.out" 2>&1 &
host=$!
pids+=($host)
sleep 0.5
"$BUILD/korvat" --root "$WORK/p2" "${common[@]}" --join "127.0.0.1:$PORT" --name "$SECOND" > "$WORK/p2.out" 2>&1 &
second=$!
pids+=($second)

# The host's save at tick 1000 says when that tick has passed.
for _ in $(seq 1 600); do
  [ -f "$WORK/p1/saves/mitte/stand.ini" ] && break
  kill -0 "$host" 2>/dev/null || fail "the host ended before tick 1000"
  sleep 0.1
done
[ -f "$WORK/p1/saves/mitte/stand.ini" ] || fail "the host did not reach tick 1000"
if [ "$KIND" = again ]; then
  kill -KILL "$second"
  # Its own place is given again once its old connection has been silent for 2 s.
  sleep 2.5
  dir="$WORK/p2"
else
  kill -TERM "$second"
  sleep 0.5
  dir="$WORK/p3"
fi
wait "$second" 2>/dev/null
"$BUILD/korvat" --root "$dir" "${common[@]}" --ticks "$TICKS" --join "127.0.0.1:$PORT" --name "$LATE" \
  > "$WORK/late.out" 2>&1 &
late=$!
pids+=($late)

wait "$host" || true
for _ in $(seq 1 100); do kill -0 "$late" 2>/dev/null || break; sleep 0.1; done

h="$WORK/p1/log.log"
grep -aq "weicht" "$h" "$dir/log.log" && fail "a world differed"
grep -aq "Netz: $LATE (127.0.0.1:[0-9]*) kommt ins laufende Spiel auf Platz 2" "$h" || fail "$LATE did not come into slot 2"
sent=$(grep -ao "Spielwelt von Tick [0-9]* ([0-9]* Bytes) an $LATE gesendet" "$h" | head -n 1)
[ -n "$sent" ] || fail "the host sent no world"
at=$(echo "$sent" | grep -o "Tick [0-9]*" | grep -o "[0-9]*")
[ "$at" -ge 1000 ] || fail "the world was of tick $at, before tick 1000"
grep -aq "dem laufenden Spiel bei Tick $at beigetreten" "$dir/log.log" || fail "$LATE did not load the world of tick $at"
agreed=$(grep -ao "Netz: $LATE: [0-9]* Pr.fsummen gleich (Tick [0-9]* bis [0-9]*)" "$h" | tail -n 1)
[ -n "$agreed" ] || fail "the host logged no agreeing hashes of $LATE"
from=$(echo "$agreed" | sed 's/.*(Tick \([0-9]*\) bis \([0-9]*\)).*/\1/')
to=$(echo "$agreed" | sed 's/.*(Tick \([0-9]*\) bis \([0-9]*\)).*/\2/')
n=$(echo "$agreed" | sed 's/.*: \([0-9]*\) Pr.fsummen.*/\1/')
[ $((to - at)) -ge 2000 ] || fail "the hashes agreed only up to tick $to (joined at $at)"
[ "$n" -ge $(((to - from) / 100 + 1)) ] || fail "only $n hashes agreed between tick $from and $to"
echo "$KIND: $LATE joined at tick $at ($(echo "$sent" | grep -o "[0-9]* Bytes")); $n hashes agreed, tick $from to $to"
exit 0
