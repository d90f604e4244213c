#!/usr/bin/env bash
# Checks the C++ format, builds Vantor with its testing seams and runs every test: the C++ tests
# (also under ASan and UBSan), the fuzz targets for a bounded time, the page's unit and browser
# tests, and the real application end to end under Xvfb. Everything that sends a datagram runs in
# a network namespace.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh || exit 1

jobs=$(nproc)
passed=0 failed=0 failures=()
stage() {
  local name=$1; shift
  local started=$SECONDS
  echo "=== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); failures+=("$name"); fi
  echo "=== $name: $((SECONDS - started)) s"
}

build_test() {
  cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_TEST_HOOKS=ON >/dev/null &&
    cmake --build build/test -j"$jobs"
}
ctest_test() { ctest --test-dir build/test --output-on-failure -j"$jobs" --timeout 300; }
build_asan() {
  cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DVANTOR_GUI=OFF -DVANTOR_SANITIZE=ON >/dev/null &&
    cmake --build build/asan -j"$jobs"
}
ctest_asan() {
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan --output-on-failure -j"$jobs" --timeout 600
}
fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_GUI=OFF \
    -DVANTOR_FUZZ=ON >/dev/null && cmake --build build/fuzz -j"$jobs" || return 1
  local ok=0
  for target in build/fuzz/tests/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    echo "fuzzing $(basename "$target") for ${VANTOR_FUZZ_SECONDS:-15} s"
    mkdir -p "build/fuzz/corpus/$(basename "$target")"
    scripts/in-netns.sh "$target" -max_total_time="${VANTOR_FUZZ_SECONDS:-15}" -print_final_stats=0 \
      "build/fuzz/corpus/$(basename "$target")" 2>build/fuzz/$(basename "$target").log ||
      { tail -40 build/fuzz/$(basename "$target").log; ok=1; }
  done
  return $ok
}
ui_checks() { (cd ui && npm run --silent typecheck && npm run --silent test:unit); }
ui_page() { (cd ui && npm run --silent test:page); }
e2e() { tests/e2e/run.sh build/test/vantor; }
package() {
  local deb
  deb=$(scripts/package.sh | tail -n 1) || return 1
  tests/package/check.sh "$deb" "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)"
}

stage "C++ format" scripts/check-format.sh
stage "build (test hooks on)" build_test
stage "C++ tests" ctest_test
stage "build (ASan+UBSan)" build_asan
stage "C++ tests under ASan+UBSan" ctest_asan
stage "fuzz targets" fuzz
stage "page type check and unit tests" ui_checks
stage "page tests in Chromium" ui_page
stage "application end to end" e2e
stage "Debian package" package

echo
((failed)) && printf 'failed stage: %s\n' "${failures[@]}"
echo "stages: $passed passed, $failed failed"
exit $((failed > 0))
