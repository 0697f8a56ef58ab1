#!/usr/bin/env bash
# Every lyric-space operation with its FTP connection dropped at every step:
#
#   scripts/ftp-drop-campaign.sh [STRIDE]   (default 1: every command, in
#                                            active and then passive mode: the
#                                            long run; the CTest short run
#                                            drops at every 3rd command, active
#                                            mode only)
#
# The operations (register, login, hint, answer-login, modify, stats read and
# update, update check, search, preview, rate, save, fetch, upload) run as
# htonal-space commands against the server kit's lyric space through a relay
# that drops the control connection at one command: before the server gets
# it, and after the server acted on it with its answer lost
# (tests/lyricspace/ftp_drop_campaign.cpp). Every run must end within its
# bound by itself with exit 0 or 1, exit 0 only with an undisturbed run's
# outcome, and leave every file, on the server and locally, whole (as before,
# or as an undisturbed run leaves it). Prints a line per operation and mode,
# and at the end:
#   ftp-drop-campaign: R runs, H hangs, C crashes, W wrong exits, X half-written
# Exits 0 only when H, C, W and X are 0 and no test failed.
set -euo pipefail
stride=${1:-1}
source "$(dirname "$0")/campaign-common.sh"
campaign_programs ftp_drop_campaign htonal-space htonal-date-server
campaign_workdir
modes=(active passive)
[ "$stride" -gt 1 ] && modes=(active)

status=0
for mode in "${modes[@]}"; do
  HTONAL_DROP_STRIDE=$stride HTONAL_DROP_FTP_MODE=$mode "$build/tests/ftp_drop_campaign" >"$work/$mode.log" 2>&1 || status=1
  grep -E '^ftp-drop:' "$work/$mode.log" || true
  if grep -qE '^\[  FAILED  \]' "$work/$mode.log"; then
    grep -E -A3 'Failure$' "$work/$mode.log" | head -n 60 >&2
  fi
done
total() { cat "$work"/*.log | sed -nE "s/^ftp-drop: .* $1 ([0-9]+).*/\1/p" | awk '{s += $1} END {print s + 0}'; }
runs=$(total runs) hangs=$(total hangs) crashes=$(total crashes) wrong=$(total wrong-exits) half=$(total half-written)
echo "ftp-drop-campaign: $runs runs, $hangs hangs, $crashes crashes, $wrong wrong exits, $half half-written"
[ "$status" -eq 0 ] && [ "$runs" -gt 0 ] && [ "$hangs" -eq 0 ] && [ "$crashes" -eq 0 ] && [ "$wrong" -eq 0 ] &&
  [ "$half" -eq 0 ]
