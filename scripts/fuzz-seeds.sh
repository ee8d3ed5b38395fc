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
# A short recorded game of the demonstration for the replay reader, when the game is built
# beside the data (its log goes to a folder of its own).
game="$(dirname "$data")/korvat"
if [ -x "$game" ]; then
  mkdir -p "$out/fuzz_replay"
  tmp=$(mktemp -d)
  mkdir -p "$tmp/saves" && cp -r "$data/saves/movie" "$tmp/saves/" && cp "$data"/*.dat "$tmp/" 2>/dev/null || true
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --root "$tmp" --headless --fast --load movie \
    --ticks 120 --record "$out/fuzz_replay/movie-120" >/dev/null 2>&1 || true
  rm -rf "$tmp"
fi
if [ $# -ge 4 ]; then
  program=$3 target=$4 found=${5:-}
  dirs=("$out/$target")
  [ -n "$found" ] && [ -d "$found" ] && dirs+=("$found")
  exec "$program" "${dirs[@]}"
fi
