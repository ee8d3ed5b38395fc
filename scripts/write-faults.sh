#!/usr/bin/env bash
# A full disk and a kill at every write of the files a command line run keeps: a save made with
# --save-at over an older one, and a replay written with --record over an older one.
#   scripts/write-faults.sh [BUILD]        (BUILD: the build folder, default build)
# Each run gets the disk full (ENOSPC) from its K-th write on, or is killed at its K-th rename,
# for every K the run has. After each: the old save and replay are whole or the new ones are,
# and a run whose file was not written exits non-zero (the disk that is full here takes the
# message on standard error too; the message line is the unit tests' part).
# Needs strace.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
korvat="$build/korvat"
[ -x "$korvat" ] && [ -d "$build/data/saves" ] || { echo "write-faults: build the game and its data first" >&2; exit 2; }
command -v strace >/dev/null || { echo "write-faults: strace is missing (apt-get install strace)" >&2; exit 2; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/data"
cp -r "$build/data/." "$tmp/data/"
game() { "$korvat" --root "$tmp/data" --headless --fast --load movie "$@"; }
# The new game every faulty run writes over the old save and the old replay.
newgame=(--ticks 9 --save-at 8 alt --record "$tmp/alt.kvr")

# A save's world (its time stamp aside).
sum() { (cd "$1" && cat ships.dat bigast.dat shoot2.dat q.dat stand.dat && grep -av '^zeit=' stand.ini) | md5sum; }
game --ticks 9 --save-at 8 neu >/dev/null 2>&1
game --ticks 3 --save-at 2 alt --record "$tmp/alt.kvr" >/dev/null 2>&1
cp -r "$tmp/data/saves/alt" "$tmp/alt.save"
cp "$tmp/alt.kvr" "$tmp/alt.replay"
old_save=$(sum "$tmp/alt.save")
new_save=$(sum "$tmp/data/saves/neu")
old_replay=$(md5sum < "$tmp/alt.replay")

strace -f -qq -o "$tmp/trace" -e trace=write,rename "$korvat" --root "$tmp/data" --headless --fast --load movie \
  "${newgame[@]}" >/dev/null 2>&1
writes=$(grep -c 'write(' "$tmp/trace")
renames=$(grep -c 'rename(' "$tmp/trace")
echo "write-faults: a run makes $writes writes and $renames renames"

bad=0 told=0 runs=0
check() {  # check KIND STATUS
  local save replay kept=0
  save=$(sum "$tmp/data/saves/alt" 2>/dev/null || echo missing)
  replay=$(md5sum < "$tmp/alt.kvr" 2>/dev/null || echo missing)
  runs=$((runs + 1))
  if [ "$save" != "$old_save" ] && [ "$save" != "$new_save" ]; then
    echo "FAULT ($1 at $k): the save is neither old nor new"; bad=$((bad + 1))
  fi
  if [ "$replay" != "$old_replay" ] && ! "$korvat" --root "$tmp/data" --headless --fast --replay "$tmp/alt.kvr" >/dev/null 2>&1; then
    echo "FAULT ($1 at $k): the replay is neither the old one nor a whole new one"; bad=$((bad + 1))
  fi
  [ "$save" = "$old_save" ] && kept=1
  [ "$replay" = "$old_replay" ] && kept=1
  if [ "$1" = ENOSPC ] && [ $kept = 1 ]; then
    if [ "$2" = 0 ]; then
      echo "FAULT ($1 at $k): a file was not written, but the run said nothing (exit $2)"; bad=$((bad + 1))
    else
      told=$((told + 1))
    fi
  fi
  # The next run starts from the old files again.
  rm -rf "$tmp/data/saves/alt" "$tmp/data/saves/.~alt".*
  cp -r "$tmp/alt.save" "$tmp/data/saves/alt"
  cp "$tmp/alt.replay" "$tmp/alt.kvr"
}
for k in $(seq 1 "$writes"); do
  status=0
  strace -f -qq -o /dev/null -e trace=write -e inject=write:error=ENOSPC:when="$k+" "$korvat" --root "$tmp/data" \
    --headless --fast --load movie "${newgame[@]}" >/dev/null 2>"$tmp/err" || status=$?
  check ENOSPC "$status"
done
for k in $(seq 1 "$renames"); do
  status=0
  strace -f -qq -o /dev/null -e trace=rename -e inject=rename:signal=SIGKILL:when="$k" "$korvat" --root "$tmp/data" \
    --headless --fast --load movie "${newgame[@]}" >/dev/null 2>"$tmp/err" || status=$?
  # The next start finishes or rolls back an interrupted save.
  game --ticks 1 >/dev/null 2>&1 || true
  check kill "$status"
done
echo "write-faults: $runs runs, $told failed writes told, $bad faults"
[ "$bad" = 0 ]
