#!/usr/bin/env bash
# The host's save_vt and open_vt of a 49 MB project against the raw library calls, in one run.
# Prints the median of each and the ratios host / raw.
#
# Usage: bench/vt/run.sh [BUILD_DIR] [--rounds N] [--dir DIR]
#   BUILD_DIR   a configured build (default build/release, made here if missing)
#   DIR         where the project file is written (default a fresh folder under $TMPDIR)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/release
args=()
while (($#)); do
  case "$1" in
    --rounds | --dir) args+=("$1" "$2"); shift 2 ;;
    *) build=$1; shift ;;
  esac
done
if [ ! -x "$build/bench/vt/bench_vt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTOR_GUI=OFF -DVANTOR_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target bench_vt >/dev/null
fi
exec "$build/bench/vt/bench_vt" "${args[@]}"
