#!/usr/bin/env bash
# The lyric pipeline fuzzed with libFuzzer (fuzz/fuzz_lyrics.cpp, see
# fuzz/README.md):
#
#   scripts/fuzz-lyrics.sh [SECONDS]    (default 3600: the long run; the CTest
#                                        short run fuzzes 30 s)
#   scripts/fuzz-lyrics.sh --build-only
#
# The target is built with clang, AddressSanitizer and UndefinedBehavior-
# Sanitizer in build-fuzz/ (or $HTONAL_FUZZ_BUILD). It starts from fuzz/corpus
# and the inputs earlier runs found (BUILD/corpus-run), with fuzz/lyrics.dict.
# A crash does not end the run: each finding is kept in BUILD/findings/ and
# counted. Prints at the end:
#   fuzz-lyrics: S s, N inputs, C crashes, T timeouts, O out-of-memory, corpus K
# and exits 0 only when C, T and O are 0.
set -euo pipefail
seconds=${1:-3600}
source "$(dirname "$0")/campaign-common.sh"
"$root/scripts/install-deps.sh"
fuzzbuild=${HTONAL_FUZZ_BUILD:-$root/build-fuzz}

if [ ! -f "$fuzzbuild/build.ninja" ]; then
  CXX=clang++ cmake -S "$root" -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHTONAL_FUZZ=ON \
    -DHTONAL_BUILD_TESTS=OFF -DHTONAL_BUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$fuzzbuild" --parallel --target fuzz_lyrics
[ "$seconds" = --build-only ] && exit 0
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: scripts/fuzz-lyrics.sh [SECONDS] | --build-only" >&2
  exit 2
fi

findings=$fuzzbuild/findings/$(date +%Y%m%d-%H%M%S)
mkdir -p "$fuzzbuild/corpus-run" "$findings"
log=$findings/fuzz.log
# Fork mode: the inputs run in a child process, so a crash is written down and
# the fuzzing goes on.
"$fuzzbuild/fuzz/fuzz_lyrics" "$fuzzbuild/corpus-run" "$root/fuzz/corpus" \
  -dict="$root/fuzz/lyrics.dict" -max_len=8192 -timeout=5 -rss_limit_mb=2048 \
  -max_total_time="$seconds" -fork="${HTONAL_FUZZ_JOBS:-1}" \
  -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -artifact_prefix="$findings/" >"$log" 2>&1 || true

# The last status line: "#N: cov: .. corp: K .. oom/timeout/crash: O/T/C time: S ..."
status=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 || true)
if [ -z "$status" ]; then
  tail -n 30 "$log" >&2
  echo "fuzz-lyrics: the fuzzer did not run (log: $log)" >&2
  exit 1
fi
inputs=$(sed -nE 's/^#([0-9]+):.*/\1/p' <<<"$status")
corpus=$(sed -nE 's/.* corp: ([0-9]+).*/\1/p' <<<"$status")
read -r ooms timeouts crashes < <(sed -nE 's#.*oom/timeout/crash: ([0-9]+)/([0-9]+)/([0-9]+).*#\1 \2 \3#p' <<<"$status")
elapsed=$(sed -nE 's/^INFO: exiting: [0-9]+ time: ([0-9]+)s.*/\1/p' "$log" | tail -n 1)
# A finding is also a file: count those the fuzzer's counter may have missed.
files=$(find "$findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'deadly-*' \) | wc -l)
[ "$files" -gt "$crashes" ] && crashes=$files
find "$findings" -type f ! -name fuzz.log | sed 's/^/finding: /'
echo "fuzz-lyrics: ${elapsed:-$seconds} s, $inputs inputs, $crashes crashes, $timeouts timeouts, $ooms out-of-memory, corpus $corpus"
[ "$crashes" -eq 0 ] && [ "$timeouts" -eq 0 ] && [ "$ooms" -eq 0 ]
