#!/usr/bin/env bash
# Installs what is missing, builds the game and its data, and starts it.
# Extra arguments go to the game, e.g. ./run.sh --windowed
set -euo pipefail
cd "$(dirname "$0")"
./scripts/bootstrap.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
exec ./build/korvat "$@"
