#!/usr/bin/env bash
# Seeds of the fuzz targets from the generated program folder:
#   scripts/fuzz-seeds.sh DATA OUT                    writes OUT/<target>/ for every target
#   scripts/fuzz-seeds.sh DATA OUT PROGRAM TARGET [FOUND]
#                                                     also replays OUT/TARGET (and FOUND) with PROGRAM
set -euo pipefail
data=$1 out=$2
[ -d "$data/saves" ] || { echo "fuzz-seeds: no generated data in $data" >&2; exit 1; }
seed() {  # seed TARGET NAME [PREFIX-BYTE] < FILE
  local dir="$out/$1"; mkdir -p "$dir"
  if [ -n "${3:-}" ]; then { printf "\\x$3"; cat; } > "$dir/$2"; else cat > "$dir/$2"; fi
}
n=0
for f in "$data"/saves/*/ini.korvats "$data"/velmora/*.korvats; do
  [ -f "$f" ] && seed fuzz_script "script-$((n++))" < "$f"
done
for f in "$data"/saves/*/ships.dat; do
  [ -f "$f" ] && seed fuzz_save "ships-$((n++))" < "$f"
done
printf -- '-1200\r\n1\r\n1\r\n768\r\n1024\r\n32\r\n1\r\n0\r\n8\r\npad 3 2\r\n' | seed fuzz_files conf 00
for f in "$data"/saves/*/score.sco; do [ -f "$f" ] && seed fuzz_files "score-$((n++))" 01 < "$f"; done
for f in "$data"/ships/*/so.spo; do [ -f "$f" ] && seed fuzz_files "ship-$((n++))" 02 < "$f"; done
for f in "$data"/*.bmp; do
  [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 65536 ] && seed fuzz_files "pic-$((n++))" 03 < "$f"
done
for f in "$data"/objs/*/*; do
  case "$f" in *.bmp) ;; *) [ -f "$f" ] && seed fuzz_files "obj-$((n++))" 04 < "$f" ;; esac
done
# One packet of each kind a network game sends (version 3): hello, welcome, lobby, start, frames,
# bundles, hash, desync, chat, chat line, event, page, a piece of a world.
p=(
  '\x03\x01\x04Anna'
  '\x03\x02\x02'
  '\x03\x03\x02\x00\x01\x04Anna\x01\x01\x04Bert'
  '\x03\x04\x0c\x03\x00abc'
  '\x03\x05\x07\x00\x00\x00c\x00\x00\x00\x0c\x00\x09\x00\x00\x00\x01E\x00\x00\x00\x03\x10\x00\x00'
  '\x03\x06\x0b\x00\x00\x00\x05\x00\x00\x00\x03\x02\x04\x00\x00\x00\x01\x0cE\x00\x00\x00\x03\x10\x00\x00\x3c\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  '\x03\x07\x2c\x01\x00\x00\xf0\xde\xbc\x9axV4\x12\xe8\x03\x00\x00\x00\x00\x00\x00\xe9\x03\x00\x00\x00\x00\x00\x00\xea\x03\x00\x00\x00\x00\x00\x00\xeb\x03\x00\x00\x00\x00\x00\x00\xec\x03\x00\x00\x00\x00\x00\x00\xed\x03\x00\x00\x00\x00\x00\x00\xee\x03\x00\x00\x00\x00\x00\x00'
  '\x03\x08\x01\x21\x2c\x01\x00\x00'
  '\x03\x09\x05hallo'
  '\x03\x0a\x03\x05danke'
  '\x03\x0b\x03\x01'
  '\x03\x0cM\x00\x00\x00'
  '\x03\x0d\xe8\x03\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08\x05\x00Welt!'
)
for i in "${!p[@]}"; do printf "${p[$i]}" | seed fuzz_net "packet-$i"; done
# A short recorded game of the demonstration for the replay reader, when the game is built
# beside the data (its log goes to a folder of its own).
game="$(dirname "$data")/korvat"
if [ -x "$game" ]; then
  mkdir -p "$out/fuzz_replay"
  tmp=$(mktemp -d)
  cp -r "$data"/. "$tmp"/
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --root "$tmp" --headless --fast --load movie \
    --ticks 120 --record "$out/fuzz_replay/movie-120" >/dev/null 2>&1 || true
  # Saves the game writes in the middle of a mission, cut into one input each (stand.ini,
  # stand.dat, the record files and the script between "--8<--" lines).
  mkdir -p "$out/fuzz_stand"
  for save in movie velmora; do
    [ -d "$data/saves/$save" ] || continue
    rm -rf "$tmp/saves/$save" && cp -r "$data/saves/$save" "$tmp/saves/"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --root "$tmp" --headless --fast \
      --load "$save" --ticks 81 --save-at 80 "seed-$save" >/dev/null 2>&1 || continue
    first=1
    for f in stand.ini stand.dat ships.dat bigast.dat shoot2.dat q.dat ini.korvats; do
      [ $first = 1 ] || printf '\n--8<--\n'
      first=0
      cat "$tmp/saves/seed-$save/$f" 2>/dev/null || true
    done > "$out/fuzz_stand/save-$save"
  done
  rm -rf "$tmp"
fi
if [ $# -ge 4 ]; then
  program=$3 target=$4 found=${5:-}
  dirs=("$out/$target")
  [ -n "$found" ] && [ -d "$found" ] && dirs+=("$found")
  exec "$program" "${dirs[@]}"
fi
