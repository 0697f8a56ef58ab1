#!/usr/bin/env bash
# Builds the project and plays the built-in demo song with its lyric in the
# terminal player (keys: space pause, arrows seek and volume, [ ] lyric offset, q quit).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ -z "${HTONAL_AUDIO_SINK:-}" ] && ! ls /dev/snd/pcm* >/dev/null 2>&1 && [ -z "${PULSE_SERVER:-}" ] \
   && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ] && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pipewire-0" ]; then
  echo "No sound output found: playing silently in real time (HTONAL_AUDIO_SINK=null)."
  export HTONAL_AUDIO_SINK=null
fi
exec build/src/htonal-term demo/demo.mid
