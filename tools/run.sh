#!/usr/bin/env bash
# Sets up what is missing, builds, and starts TORVA in its window.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target torva
exec ./build/torva
