#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs the whole test suite there. Any sanitizer report is
# fatal to the process that makes it, and every report (also one from a child
# process whose exit status a test does not look at) is written to a log
# folder that must stay empty.
#
#   scripts/sanitize-tests.sh [CTEST_REGEX]
#
# SLOW, so no part of the CI: on two busy cores the sanitized build takes
# about half an hour and the suite under it 8-15 minutes more. A CTEST_REGEX
# (e.g. 'Registry|Settings') runs only the matching tests of the sanitized
# build. Environment: HTONAL_ASAN_BUILD (build folder,
# default build-asan), HTONAL_ASAN_JOBS (build jobs, default 2).
# Prints "sanitize-tests: N tests, F failed, R sanitizer reports" at the end;
# exits 0 only when F and R are both 0.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HTONAL_ASAN_BUILD:-$root/build-asan}
jobs=${HTONAL_ASAN_JOBS:-2}
filter=${1:-}

"$root/scripts/install-deps.sh"

flags="-O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DHTONAL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$jobs"

logs="$build/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"
# Allocation stacks unwound the slow, exact way: glib, GStreamer and Qt are
# built without frame pointers, and a stack cut short at their first frame
# would hide whether our code made the allocation.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0:log_path=$logs/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"

ctest_args=(--test-dir "$build" --output-on-failure --timeout 600)
[ -n "$filter" ] && ctest_args+=(-R "$filter")
status=0
ctest "${ctest_args[@]}" | tee "$build/sanitize-ctest.log" || status=$?

summary=$(grep -E '^[0-9]+% tests passed' "$build/sanitize-ctest.log" || true)
total=$(sed -nE 's/.* failed out of ([0-9]+)$/\1/p' <<<"$summary")
failed=$(sed -nE 's/.*, ([0-9]+) tests failed out of.*/\1/p' <<<"$summary")
# UndefinedBehaviorSanitizer beside AddressSanitizer reports on the test's
# own output: count those too.
printed=$(grep -cE 'runtime error:|ERROR: (AddressSanitizer|LeakSanitizer)' "$build/sanitize-ctest.log" || true)
reports=$(($(find "$logs" -type f | wc -l) + printed))
grep -E -A3 'runtime error:' "$build/sanitize-ctest.log" | head -n 60 || true
for f in $(find "$logs" -type f | sort); do
  echo "---- $f"
  head -n 60 "$f"
done
echo "sanitize-tests: ${total:-0} tests, ${failed:-?} failed, $reports sanitizer reports"
[ "$status" -eq 0 ] && [ "$reports" -eq 0 ] && [ -n "$total" ] && [ "$total" -gt 0 ]
