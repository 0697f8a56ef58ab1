#!/usr/bin/env bash
# Measures side by side, in one run, what playing a song costs and what the
# lyric engine takes, and writes the figures, with the machine they were
# taken on, into the section "Performance" of README.md (replacing the one a
# run before wrote; nothing else of the file changes):
# - CPU time and peak memory of playing a 60 s MP3 (made here with ffmpeg)
#   with the two-line desktop lyric, against mpv playing the same file;
# - the CPU share of the lyric alone: the same song played without a lyric;
# - the time from start to the visible main window ("Veka音乐");
# - the lyric read-and-build and tick benchmarks, best of several runs.
# hTonal runs on a private virtual display (Xvfb) with the null audio output
# (still real time), offline, with its settings in a temporary folder.
# mpv, GNU time and xwininfo are installed here when missing: only these
# figures need them.
#
# Usage: scripts/perf-figures.sh [--print]
#   --print  print the section instead of writing it into README.md
# BUILD_DIR names the build folder (default: build); RUNS the number of
# playback runs of each kind (default: 2; the lowest CPU time is kept).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="${BUILD_DIR:-build}"
runs="${RUNS:-2}"
print_only=0
[ "${1:-}" = "--print" ] && print_only=1
song_seconds=60

# What only these figures need.
missing=()
command -v mpv >/dev/null || missing+=(mpv)
[ -x /usr/bin/time ] || missing+=(time)
command -v xwininfo >/dev/null || missing+=(x11-utils)
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v ffmpeg >/dev/null || missing+=(ffmpeg)
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing ${missing[*]} for the figures..." >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

echo "Building htonal and the benchmarks in $build..." >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel --target htonal htonal_bench htonal_playback_bench >/dev/null
htonal="$root/$build/src/htonal"

work="$(mktemp -d "${TMPDIR:-/tmp}/htonal-perf.XXXXXX")"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: the first free number from 90 on.
display_number=90
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
  display_number=$((display_number + 1))
done
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  xwininfo -display ":$display_number" -root >/dev/null 2>&1 && break
  sleep 0.05
done

# The song, once beside its lyric and once alone.
mkdir -p "$work/lyric" "$work/bare"
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=$song_seconds" -ac 2 -ar 44100 \
  -c:a libmp3lame -b:a 128k "$work/lyric/perf.mp3"
cp "$work/lyric/perf.mp3" "$work/bare/perf.mp3"
# A line every two seconds, some of them with two tags, as GBK.
{
  printf '[ti:Perf]\r\n[ar:hTonal]\r\n'
  for i in $(seq 0 $((song_seconds / 2 - 1))); do
    printf '[%02d:%02d.00]我们一起 走过的岁月 line %d\r\n' $((i * 2 / 60)) $((i * 2 % 60)) "$i"
  done
} | iconv -f UTF-8 -t GBK > "$work/lyric/perf.lrc"

# Settings of one run: the two-line desktop lyric, lyrics looked for in the
# song's folder.
make_config() {
  local config="$1" songs="$2"
  mkdir -p "$config/hTonal"
  printf '# hTonal registry 1\n[Software\\hTonal]\nVersion=1.0\nShowLyricWindowFlag=3\nLyricFileFindPath=%s\n# end\n' \
    "$songs" > "$config/hTonal/registry"
}

# Runs a command under GNU time; prints "cpu_seconds max_rss_kb".
measure() {
  local log="$work/time.log"
  /usr/bin/time -v -o "$log" "$@" >/dev/null 2>&1 || true
  awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} /Maximum resident/ {m=$2} END {printf "%.2f %d\n", u + s, m}' "$log"
}

# hTonal playing a song for the song's length (and a second more), then
# ended by SIGTERM as the desktop would end it.
play_htonal() {
  local songs="$1" run="$work/run-$RANDOM"
  make_config "$run/config" "$songs"
  mkdir -p "$run/runtime" && chmod 700 "$run/runtime"
  DISPLAY=":$display_number" XDG_CONFIG_HOME="$run/config" XDG_RUNTIME_DIR="$run/runtime" \
    HTONAL_AUDIO_SINK=null HTONAL_OFFLINE=1 \
    measure timeout -s TERM $((song_seconds + 1)) "$htonal" "$songs/perf.mp3"
}

play_mpv() {
  measure mpv --no-config --no-video --ao=null --really-quiet "$work/lyric/perf.mp3"
}

# The lowest CPU time of `runs` runs, with that run's peak memory.
best_of() {
  local best=""
  for _ in $(seq 1 "$runs"); do
    local result
    result="$("$@")"
    if [ -z "$best" ] || awk -v a="${result%% *}" -v b="${best%% *}" 'BEGIN {exit !(a < b)}'; then
      best="$result"
    fi
  done
  echo "$best"
}

echo "Playing the ${song_seconds} s song: hTonal with its lyric, hTonal without, mpv ($runs runs each)..." >&2
with_lyric="$(best_of play_htonal "$work/lyric")"
without_lyric="$(best_of play_htonal "$work/bare")"
mpv_result="$(best_of play_mpv)"

# Start to visible main window: the window named "Veka音乐" mapped and
# viewable, polled every few milliseconds for at most ten seconds.
window_viewable() {
  local id
  for id in $(xwininfo -display ":$display_number" -root -tree 2>/dev/null | awk '/"Veka音乐"/ {print $1}'); do
    xwininfo -display ":$display_number" -id "$id" 2>/dev/null | grep -q "IsViewable" && return 0
  done
  return 1
}
time_to_window() {
  local run="$work/start-$RANDOM"
  make_config "$run/config" "$work/lyric"
  mkdir -p "$run/runtime" && chmod 700 "$run/runtime"
  local start end pid
  start=$(date +%s%N)
  DISPLAY=":$display_number" XDG_CONFIG_HOME="$run/config" XDG_RUNTIME_DIR="$run/runtime" \
    HTONAL_AUDIO_SINK=null HTONAL_OFFLINE=1 "$htonal" >/dev/null 2>&1 &
  pid=$!
  end=""
  while [ $(($(date +%s%N) - start)) -lt 10000000000 ]; do
    if window_viewable; then
      end=$(date +%s%N)
      break
    fi
    sleep 0.002
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$end" ] && echo $(((end - start) / 1000000)) || echo "none"
}
echo "Starting to a visible window (5 starts)..." >&2
starts=()
for _ in 1 2 3 4 5; do starts+=("$(time_to_window)"); done
sorted_starts="$(printf '%s\n' "${starts[@]}" | grep -v none | sort -n || true)"
start_best="$(echo "$sorted_starts" | head -1)"
start_median="$(echo "$sorted_starts" | sed -n "$(( ($(echo "$sorted_starts" | wc -l) + 1) / 2 ))p")"

# Benchmarks: the best wall and CPU time of each over five repetitions,
# three runs, in the benchmarks' own order.
bench_best() {
  local binary="$1" filter="$2"
  for _ in 1 2 3; do
    "$binary" --benchmark_filter="$filter" --benchmark_repetitions=5 --benchmark_min_time=0.1 \
      --benchmark_format=csv 2>/dev/null
  done | awk -F, '$1 !~ /_(mean|median|stddev|cv)"?$/ && $3 ~ /^[0-9.e+]+$/ {
      gsub(/"/, "", $1)
      if (!($1 in real)) { order[++n] = $1; real[$1] = $3 + 0; cpu[$1] = $4 + 0; unit[$1] = $5 }
      if ($3 + 0 < real[$1]) real[$1] = $3 + 0
      if ($4 + 0 < cpu[$1]) cpu[$1] = $4 + 0 }
    END { for (i = 1; i <= n; ++i) { k = order[i]; printf "| `%s` | %.1f %s | %.1f %s |\n", k, real[k], unit[k], cpu[k], unit[k] } }'
}
echo "Running the benchmarks..." >&2
lyric_bench="$(bench_best "$build/bench/htonal_bench" 'BM_ReadAndBuild|BM_Tick')"
playback_bench="$(bench_best "$build/bench/htonal_playback_bench" '.')"

# The figures.
read -r cpu_with rss_with <<<"$with_lyric"
read -r cpu_without rss_without <<<"$without_lyric"
read -r cpu_mpv rss_mpv <<<"$mpv_result"
percent() { awk -v t="$1" -v s="$song_seconds" 'BEGIN {printf "%.2f", 100 * t / s}'; }
lyric_share="$(awk -v a="$cpu_with" -v b="$cpu_without" -v s="$song_seconds" 'BEGIN {printf "%.2f", 100 * (a - b) / s}')"
# The aims: playing at or below mpv's CPU time and memory, the lyric under
# 1 % of a core, the window visible within 150 ms.
verdict() { awk "BEGIN {exit !($1)}" && echo "met" || echo "not met"; }
aim_cpu="$(verdict "$cpu_with <= $cpu_mpv")"
aim_memory="$(verdict "$rss_with <= $rss_mpv")"
aim_lyric="$(verdict "$lyric_share < 1")"
aim_start="not measured"
[ -n "$start_median" ] && aim_start="$(verdict "$start_median < 150")"
# And reading and building a lyric as downloads have it within 100 us, for
# each encoding (the wall time of its benchmark row, in us).
real_lyric_aim() {
  local name="$1" label="$2" time
  time="$(echo "$lyric_bench" | awk -F'|' -v k="\`BM_ReadAndBuildReal/$name\`" '$2 ~ k {split($3, t, " "); print t[1]}')"
  [ -z "$time" ] && { echo "${label}: not measured"; return; }
  echo "${label}: $(verdict "$time < 100") (${time} us)"
}
aim_real_lyric="$(real_lyric_aim Gbk GBK); $(real_lyric_aim Utf8Bom "UTF-8 with a BOM"); $(real_lyric_aim Utf16LeBom UTF-16)"
cpu_model="$(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)"
cores="$(nproc)"
memory="$(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
kernel="$(uname -sr)"
load="$(cut -d' ' -f1-3 /proc/loadavg)"
busy=""
awk -v l="${load%% *}" -v c="$cores" 'BEGIN {exit !(l > c / 2)}' &&
  busy=" The machine was busy with other work while this ran (load average ${load} on ${cores} cores), so the times are higher than on an idle machine."

section="$(cat <<EOF
## Performance

Measured by \`scripts/perf-figures.sh\` on $(date -u +%Y-%m-%d): ${cpu_model}, ${cores} cores, ${memory} of memory, ${kernel}; load average ${load}.${busy}

Playing a ${song_seconds} s MP3 (128 kbps, made by the script) to the null audio output, in real time; hTonal on a virtual display (Xvfb) with the two-line desktop lyric, offline. CPU time is user plus system time of the whole run, the lowest of ${runs} runs; memory is the peak resident size of that run (GNU time).

| run | CPU time | share of one core | peak memory |
| --- | --- | --- | --- |
| hTonal, with its lyric | ${cpu_with} s | $(percent "$cpu_with") % | $((rss_with / 1024)) MiB |
| hTonal, the same song without a lyric | ${cpu_without} s | $(percent "$cpu_without") % | $((rss_without / 1024)) MiB |
| \`mpv --no-config --no-video --ao=null\` | ${cpu_mpv} s | $(percent "$cpu_mpv") % | $((rss_mpv / 1024)) MiB |

The lyric alone (the lyric engine's clock and the desktop lyric window: the first run less the second) takes ${lyric_share} % of one core. The hTonal runs include the start of the program and of its window, which mpv does not have.

From start to the visible main window ("Veka音乐" mapped and viewable, polled every few milliseconds): ${start_best:-none} ms at best, ${start_median:-none} ms as the median of 5 starts (all: ${starts[*]} ms; "none": not visible within 10 s).

Against the aims: CPU time at or below mpv's: ${aim_cpu}; peak memory at or below mpv's: ${aim_memory}; the lyric under 1 % of a core: ${aim_lyric}; the window visible within 150 ms (median): ${aim_start}.

Lyric engine (\`${build}/bench/htonal_bench\`; best of three runs of five repetitions): reading and building a 32 KB lyric of about 1000 lines, \`BM_ReadAndBuild\` of plain double-byte lines, \`BM_ReadAndBuildReal\` of lines as downloads have them (blanks, English words, full-width marks) in GBK, UTF-8 and UTF-16 with a byte-order mark; one clock tick of a 500-line lyric.

| benchmark | wall time | CPU time |
| --- | --- | --- |
${lyric_bench}

Against the aim of reading and building a lyric as downloads have it within 100 us: ${aim_real_lyric}.

The player's 100 ms tick (\`${build}/bench/htonal_playback_bench\`):

| benchmark | wall time | CPU time |
| --- | --- | --- |
${playback_bench}
EOF
)"

if [ "$print_only" = 1 ]; then
  echo "$section"
  exit 0
fi
# Our section replaced where it stands (up to the next "## " heading), or
# added at the end; the rest of README.md is left as it is, re-read just now.
SECTION="$section" python3 - "$root/README.md" <<'PY'
import os, re, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
section = os.environ["SECTION"].rstrip("\n") + "\n"
match = re.search(r"^## Performance\n.*?(?=^## |\Z)", text, flags=re.M | re.S)
if match:
    following = text[match.end():]
    text = text[:match.start()] + section + ("\n" if following else "") + following
else:
    text = text.rstrip("\n") + "\n\n" + section
open(path, "w", encoding="utf-8").write(text)
PY
echo "Wrote the section \"Performance\" of README.md."
