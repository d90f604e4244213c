#!/usr/bin/env bash
# Builds Vantor and runs it. Without a display it runs the application for a few seconds under
# Xvfb inside a network namespace of its own and writes a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVANTOR_TESTS=OFF >/dev/null
cmake --build build/release --target vantor -j"$(nproc)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/vantor
fi
mkdir -p out
scripts/headless.sh --screenshot out/vantor.png --seconds 6 -- build/release/vantor
echo "No display: ran Vantor under Xvfb in a private network namespace; screenshot written to $(pwd)/out/vantor.png"
