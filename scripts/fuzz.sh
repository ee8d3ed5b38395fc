#!/usr/bin/env bash
# Coverage-guided fuzzing of the game's readers (tests/fuzz/fuzz_*.cpp) with clang's libFuzzer
# and the address and undefined-behaviour sanitizers:
#   scripts/fuzz.sh [SECONDS [TARGET...]]   each target (default: all) SECONDS long (default 60),
#                                           one after the other
# Builds the targets in build-fuzz/ (the generated data comes from build/, made if missing),
# seeds each from the generated data, keeps each target's growing corpus in
# build-fuzz/corpus/<target>/ and what it finds in build-fuzz/found/<target>/. A real finding,
# once fixed, goes to tests/fuzz/found/<target>/: the tests replay it from then on.
# KORVAT_FUZZ_RUNS=N runs each target N inputs instead of a time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc 2>/dev/null || echo 2)

missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ ! -d build/data/saves ]; then
  ./scripts/bootstrap.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j"$jobs" --target korvat-data
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVAT_FUZZ=ON \
  -DKORVAT_BUILD_EDITOR=OFF > /dev/null
targets=()
if [ $# -gt 1 ]; then
  targets=("${@:2}")
else
  for f in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}"
scripts/fuzz-seeds.sh build/data build-fuzz/seeds

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/found/$t"
  limit=(-max_total_time="$seconds")
  if [ -n "${KORVAT_FUZZ_RUNS:-}" ]; then limit=(-runs="$KORVAT_FUZZ_RUNS"); fi
  dirs=("build-fuzz/corpus/$t" "build-fuzz/seeds/$t")
  [ -d "tests/fuzz/found/$t" ] && dirs+=("tests/fuzz/found/$t")
  # Inputs as long as the largest seed and a quarter more (a save is some 80 kB), at least 16 kB.
  largest=$(find "${dirs[@]}" -type f -printf '%s\n' | sort -n | tail -1)
  maxlen=$(( ${largest:-0} * 5 / 4 ))
  [ "$maxlen" -ge 16384 ] || maxlen=16384
  echo "== $t"
  if ! "build-fuzz/tests/fuzz/$t" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" \
       -print_final_stats=1 -artifact_prefix="build-fuzz/found/$t/" "${dirs[@]}" \
       2> "build-fuzz/$t.log"; then
    status=1
    echo "$t: found a fault, see build-fuzz/$t.log and build-fuzz/found/$t/"
  fi
  grep -E "^Done [0-9]+ runs|stat::number_of_executed_units" "build-fuzz/$t.log" | tail -1 || true
done
exit $status
