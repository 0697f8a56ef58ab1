#!/usr/bin/env bash
# The settings store killed while it is saved:
#
#   scripts/kill-settings-save.sh [COUNT]     (default 1000: the long run;
#                                              the CTest short run uses 50)
#
# COUNT times, a process saves two complete sets of settings in turn as fast
# as it can (tests/shell/settings_saver.cpp) and is killed with SIGKILL at a
# random moment 0-30 ms after it started saving. After each kill the store
# must hold exactly one of the two sets, read back whole by the program, with
# no temporary or damaged copy left once it was opened again.
# Prints at the end:
#   kill-settings-save: COUNT kills, D damaged, C changes, E ended before the kill
# (C: kills after which the store held the other set than after the previous
# one, which shows that the kills landed among the saves; E: savers that
# ended by themselves). Exits 0 only when D and E are 0 and C is not.
set -euo pipefail
count=${1:-1000}
source "$(dirname "$0")/campaign-common.sh"
campaign_programs settings_saver
saver=$build/tests/settings_saver
campaign_workdir
export XDG_CONFIG_HOME=$work/config

"$saver" prepare "$work"
damaged=0
changes=0
early=0
last=b  # prepare saves b last
for ((i = 1; i <= count; i++)); do
  coproc SAVER { exec "$saver" loop "$work"; }
  pid=$SAVER_PID
  if ! read -r -t 20 -u "${SAVER[0]}" ready || [ "$ready" != ready ]; then
    echo "kill-settings-save: the saver did not start (round $i)" >&2
    kill -KILL "$pid" 2>/dev/null || true
    exit 1
  fi
  sleep "$(printf '0.%06d' $((RANDOM % 30000)))"
  kill -KILL "$pid"
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?
  if [ "$status" -ne 137 ]; then
    early=$((early + 1))
    echo "kill-settings-save: round $i: the saver ended with status $status before the kill" >&2
  fi
  state=$("$saver" check "$work") || true
  case $state in
    a | b)
      [ "$state" != "$last" ] && changes=$((changes + 1))
      last=$state
      ;;
    *)
      damaged=$((damaged + 1))
      echo "kill-settings-save: round $i: $state" >&2
      ls -la "$XDG_CONFIG_HOME/hTonal" >&2 || true
      ;;
  esac
done
echo "kill-settings-save: $count kills, $damaged damaged, $changes changes, $early ended before the kill"
[ "$damaged" -eq 0 ] && [ "$changes" -gt 0 ] && [ "$early" -eq 0 ]
