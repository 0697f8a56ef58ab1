#!/usr/bin/env bash
# Builds the project and plays the built-in demo song with its lyric in the
# player's window (the lyric shows as a tip under the lyric icon until another
# lyric window is chosen in the menu).
# Without a display the window runs on a virtual one (xvfb-run); Ctrl+C ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ -z "${HTONAL_AUDIO_SINK:-}" ] && ! ls /dev/snd/pcm* >/dev/null 2>&1 && [ -z "${PULSE_SERVER:-}" ] \
   && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ] && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pipewire-0" ]; then
  echo "No sound output found: playing silently in real time (HTONAL_AUDIO_SINK=null)."
  export HTONAL_AUDIO_SINK=null
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the window on a virtual display (xvfb-run); Ctrl+C ends it."
  exec xvfb-run -a build/src/htonal "$PWD/demo/demo.mid"
fi
exec build/src/htonal "$PWD/demo/demo.mid"
