#!/usr/bin/env bash
# Builds the project and runs the karaoke demo as a newcomer would meet it:
# a local lyric space (the server kit on free loopback ports, with its date
# server) is started, and the demo song is played from a copy that has no
# lyric beside it, so its lyric arrives from the lyric space by the background
# fetch and shows in the two-line desktop karaoke mode. Every online menu
# command works against that space; log in as vekademo / vekademo1.
# The demo keeps its settings in a folder of its own: the user's settings stay
# untouched. Everything it started stops when the program ends.
# Without a display the window runs on a virtual one (xvfb-run); without a
# sound output it plays silently in real time; Ctrl+C ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
scripts/build.sh

if [ -z "${HTONAL_AUDIO_SINK:-}" ] && ! ls /dev/snd/pcm* >/dev/null 2>&1 && [ -z "${PULSE_SERVER:-}" ] \
   && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ] && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pipewire-0" ]; then
  echo "No sound output found: playing silently in real time (HTONAL_AUDIO_SINK=null)."
  export HTONAL_AUDIO_SINK=null
fi

demo="$(mktemp -d "${TMPDIR:-/tmp}/htonal-demo.XXXXXX")"
# The FTP server works as "nobody" when started by root: it may pass through
# the demo's folder to its space, but lists nothing else; the settings and
# runtime folders inside stay private.
chmod 711 "$demo"
cleanup() {
  "$root/kit/space-kit.sh" --stop "$demo/space" >/dev/null 2>&1 || true
  rm -rf "$demo" "$demo/space.kit" 2>/dev/null || true
}
trap cleanup EXIT

# A port on 127.0.0.1 that nothing listens on now.
free_port() {
  local port
  for _ in $(seq 1 200); do
    port=$(( 20000 + RANDOM % 40000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

ftp_port="$(free_port)"
date_port="$(free_port)"
while [ "$date_port" = "$ftp_port" ]; do date_port="$(free_port)"; done
mkdir -p "$demo/space"
echo "Starting the local lyric space on 127.0.0.1:$ftp_port (date server on port $date_port)..."
"$root/kit/space-kit.sh" "$demo/space" "$ftp_port" --date-port "$date_port" \
  --date-server "$root/build/kit/htonal-date-server" >/dev/null

# The demo's own settings: the store switched on, the two-line desktop lyric.
mkdir -p "$demo/config/hTonal" "$demo/runtime" "$demo/songs"
chmod 700 "$demo/config" "$demo/runtime" "$demo/songs"
printf '# hTonal registry 1\n[Software\\hTonal]\nVersion=1.0\nShowLyricWindowFlag=3\n# end\n' \
  > "$demo/config/hTonal/registry"
# The song under its artist and title, without its lyric: the lyric space has it.
song="$demo/songs/hTonal - 示例歌曲.mid"
cp demo/demo.mid "$song"

export XDG_CONFIG_HOME="$demo/config" XDG_RUNTIME_DIR="$demo/runtime"
export HTONAL_SPACE_HOST=127.0.0.1 HTONAL_SPACE_PORT="$ftp_port"
export HTONAL_DATE_HOST=127.0.0.1 HTONAL_DATE_PORT="$date_port"
unset HTONAL_OFFLINE HTONAL_SPACE_USER HTONAL_SPACE_PASSWORD HTONAL_SPACE_FTP_MODE
echo "Demo account of the lyric space: vekademo / vekademo1 (歌词制作 > 用户登录)."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the window on a virtual display (xvfb-run); Ctrl+C ends it."
  xvfb-run -a build/src/htonal "$song" || true
else
  build/src/htonal "$song" || true
fi
