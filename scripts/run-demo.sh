#!/usr/bin/env bash
# Builds the project and plays the built-in demo lyric as a karaoke timeline.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/src/htonal-lrc play demo/demo.lrc --length 38000
