#!/bin/bash
# Plays one game for several on this machine, every player a headless process of its own on
# 127.0.0.1, over a network that loses and delays packets, and checks that every process ends
# with the same world: the record files saved at the same tick are identical byte for byte.
#
#   scripts/net-check.sh [BUILD] [PLAYERS] [TICKS] [LOSS] [DELAY_MS] [PORT]
#   (defaults: build 2 2000 0.1 50 47000)
#
# Each player plays from a copy of the data folder of its own. The first player hosts the
# campaign's first mission ("velmora") with the computer flying its ship; the others join. The
# world is saved at tick TICKS and the programs end one tick later. Exit code 0 when every
# player's ships.dat, bigast.dat, shoot2.dat and q.dat are the same; 1 otherwise.
set -u
BUILD="$(cd "${1:-build}" && pwd)"
PLAYERS="${2:-2}"
TICKS="${3:-2000}"
LOSS="${4:-0.1}"
DELAY="${5:-50}"
PORT="${6:-47000}"
WORK="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$WORK"' EXIT

for k in $(seq 1 "$PLAYERS"); do
  mkdir -p "$WORK/p$k"
  cp -r "$BUILD/data/." "$WORK/p$k/"
done

common=(--headless --fast --ticks $((TICKS + 1)) --net-loss "$LOSS" --net-delay "$DELAY")
"$BUILD/korvat" --root "$WORK/p1" "${common[@]}" --host "$PORT" --players "$PLAYERS" --load velmora \
  --autopilot --name Erster --save-at "$TICKS" netcheck > "$WORK/p1.out" 2>&1 &
pids=($!)
sleep 0.5
for k in $(seq 2 "$PLAYERS"); do
  "$BUILD/korvat" --root "$WORK/p$k" "${common[@]}" --join "127.0.0.1:$PORT" --name "Spieler$k" \
    --save-at "$TICKS" netcheck > "$WORK/p$k.out" 2>&1 &
  pids+=($!)
done

status=0
for k in $(seq 1 "$PLAYERS"); do
  if ! wait "${pids[$((k - 1))]}"; then
    echo "player $k ended with a failure:"
    sed 's/^/  /' "$WORK/p$k.out"
    status=1
  fi
done

for k in $(seq 1 "$PLAYERS"); do
  grep -h "Mehrspieler\|Netz:" "$WORK/p$k/"*.log 2>/dev/null | tail -n 5 | sed "s/^/  p$k: /"
done

for f in ships.dat bigast.dat shoot2.dat q.dat; do
  a="$WORK/p1/saves/netcheck/$f"
  if [ ! -s "$a" ]; then
    echo "player 1 saved no $f"
    status=1
    continue
  fi
  for k in $(seq 2 "$PLAYERS"); do
    if ! cmp -s "$a" "$WORK/p$k/saves/netcheck/$f"; then
      echo "$f of player $k differs from player 1's"
      status=1
    fi
  done
done
[ $status = 0 ] && echo "$PLAYERS players, $TICKS ticks, loss $LOSS, delay $DELAY ms: the same world everywhere ($(md5sum < "$WORK/p1/saves/netcheck/ships.dat" | cut -c1-12))"
exit $status
