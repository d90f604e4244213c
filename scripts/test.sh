#!/usr/bin/env bash
# Checks the C++ format, builds Vantor with its testing seams and runs every test: the C++ tests
# (also under ASan and UBSan), the fuzz targets for a bounded time, the page's unit and browser
# tests, and the real application end to end under Xvfb. Everything that sends a datagram runs in
# a network namespace.
#
# Stages that do not need each other run side by side: make schedules them (the `stages` list
# below says what each one waits for) with one job slot per core, and the builds inside them take
# their compile jobs from the same slots, so the machine is never asked for more at once than it
# has. Each stage's output goes to build/stages/<stage>.log and is printed, in the list's order,
# once all have ended. `scripts/test.sh STAGE...` runs only the named stages (with what they wait
# for).
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
logs=build/stages

build_test() {
  cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_TEST_HOOKS=ON >/dev/null &&
    cmake --build build/test
}
ctest_test() { ctest --test-dir build/test --output-on-failure -j"$jobs" --timeout 300; }
build_asan() {
  cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DVANTOR_GUI=OFF -DVANTOR_SANITIZE=ON >/dev/null &&
    cmake --build build/asan
}
ctest_asan() {
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan --output-on-failure -j"$jobs" --timeout 600
}
fuzz_one() {
  local target=$1 name
  name=$(basename "$target")
  echo "fuzzing $name for ${VANTOR_FUZZ_SECONDS:-15} s"
  mkdir -p "build/fuzz/corpus/$name"
  scripts/in-netns.sh "$target" -max_total_time="${VANTOR_FUZZ_SECONDS:-15}" -print_final_stats=0 \
    "build/fuzz/corpus/$name" 2>"build/fuzz/$name.log" || { tail -40 "build/fuzz/$name.log"; return 1; }
}
fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_GUI=OFF \
    -DVANTOR_FUZZ=ON >/dev/null && cmake --build build/fuzz --target vantor_fuzzers || return 1
  # Each target runs on one core for a fixed time: half the cores run them side by side.
  local ok=0 running=0 pids=() target
  for target in build/fuzz/tests/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    fuzz_one "$target" &
    pids+=($!)
    if (( ${#pids[@]} >= (jobs + 1) / 2 )); then
      wait "${pids[0]}" || ok=1
      pids=("${pids[@]:1}")
    fi
  done
  for running in "${pids[@]}"; do wait "$running" || ok=1; done
  return $ok
}
ui_checks() { (cd ui && npm run --silent typecheck && npm run --silent test:unit); }
ui_page() { (cd ui && npm run --silent test:page); }
# End-to-end files are independent (each has its own screen, namespace and home): a quarter of
# the cores run them side by side, at least one.
e2e() { VANTOR_E2E_JOBS=$(( jobs / 4 > 0 ? jobs / 4 : 1 )) tests/e2e/run.sh build/test/vantor; }
package() {
  local deb
  deb=$(scripts/package.sh | tail -n 1) || return 1
  tests/package/check.sh "$deb" "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)"
}

# On a small machine the end-to-end run, whose waits are timed, starts once every build is done.
e2e_waits=build
((jobs < 8)) && e2e_waits="build asan-build fuzz package"
# id | what the stage waits for | function | name
stages=(
  "format||scripts/check-format.sh|C++ format"
  "build||build_test|build (test hooks on)"
  "ctest|build|ctest_test|C++ tests"
  "asan-build||build_asan|build (ASan+UBSan)"
  "asan|asan-build|ctest_asan|C++ tests under ASan+UBSan"
  "fuzz||fuzz|fuzz targets"
  "ui||ui_checks|page type check and unit tests"
  "page||ui_page|page tests in Chromium"
  "e2e|$e2e_waits|e2e|application end to end"
  "package||package|Debian package"
)

field() { local IFS='|'; local parts=($1); echo "${parts[$2]:-}"; }

# One stage, as make runs it: its output to its log, its status and time beside it.
if [ "${1:-}" = --run-stage ]; then
  for entry in "${stages[@]}"; do
    [ "$(field "$entry" 0)" = "$2" ] || continue
    started=$SECONDS
    $(field "$entry" 2) >"$logs/$2.log" 2>&1
    status=$?
    echo "$status $((SECONDS - started))" >"$logs/$2.status"
    echo "--- $(field "$entry" 3): $((SECONDS - started)) s$( ((status)) && echo ', failed')"
    exit 0
  done
  exit 1
fi

scripts/install-deps.sh || exit 1
mkdir -p "$logs"
rm -f "$logs"/*.status
wanted=("$@")
{
  echo "all: $(for entry in "${stages[@]}"; do printf '%s ' "$(field "$entry" 0)"; done)"
  for entry in "${stages[@]}"; do
    id=$(field "$entry" 0)
    echo "$id: $(field "$entry" 1)"
    printf '\t+@scripts/test.sh --run-stage %s\n' "$id"
  done
  echo ".PHONY: all $(for entry in "${stages[@]}"; do printf '%s ' "$(field "$entry" 0)"; done)"
} >"$logs/stages.mk"
started=$SECONDS
# -j without MAKEFLAGS of an outer make: this make owns the slots its stages' builds share.
env -u MAKEFLAGS -u MFLAGS make --no-print-directory -j"$jobs" -f "$logs/stages.mk" "${wanted[@]}"

passed=0 failed=0 failures=()
for entry in "${stages[@]}"; do
  id=$(field "$entry" 0) name=$(field "$entry" 3)
  if [ ! -f "$logs/$id.status" ]; then
    # A stage that was asked for but never ended (make stopped early) has failed.
    if ((${#wanted[@]} == 0)) || [[ " ${wanted[*]} " == *" $id "* ]]; then
      failed=$((failed + 1)); failures+=("$name (did not run)")
    fi
    continue
  fi
  read -r status seconds <"$logs/$id.status"
  echo "=== $name"
  cat "$logs/$id.log"
  echo "=== $name: $seconds s"
  if ((status)); then failed=$((failed + 1)); failures+=("$name"); else passed=$((passed + 1)); fi
done
echo "all stages: $((SECONDS - started)) s on $jobs cores"

echo
((failed)) && printf 'failed stage: %s\n' "${failures[@]}"
echo "stages: $passed passed, $failed failed"
exit $((failed > 0))
