#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/bootstrap.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVAT_WERROR=ON
cmake --build build -j"$jobs"
export QT_QPA_PLATFORM=offscreen SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir build --output-on-failure -j"$jobs"
if [ "${KORVAT_SANITIZE_RUN:-0}" = 1 ]; then
  cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DKORVAT_SANITIZE=ON -DKORVAT_BUILD_EDITOR=OFF -DKORVAT_WERROR=ON
  cmake --build build-san -j"$jobs"
  ctest --test-dir build-san --output-on-failure -j"$jobs"
fi
