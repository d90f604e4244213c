#!/usr/bin/env bash
# Builds the Debian package from a release build: build/release/vantor_<version>_amd64.deb.
# Prints the package's path on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVANTOR_TESTS=OFF "$@" >/dev/null
# Under the test command's make, its job slots are shared; alone, every core builds.
parallel=(-j"$(nproc)")
[[ "${MAKEFLAGS:-}" == *jobserver* ]] && parallel=()
cmake --build build/release "${parallel[@]}" --target vantor >&2
(cd build/release && cpack -G DEB >&2)
ls -t "$PWD"/build/release/vantor_*_amd64.deb | head -n 1
