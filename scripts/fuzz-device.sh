#!/usr/bin/env bash
# The audio device fed damaged files:
#
#   scripts/fuzz-device.sh [COUNT]     (default 1000: the long run; the CTest
#                                       short run uses 40)
#
# Seed files are made with ffmpeg (WAV mono and stereo, MP3 with an ID3 tag,
# WMA) and htonal-demo-song (MID). COUNT files are made from them by
# scripts/mutate_media.py (byte flips, truncations, corrupted chunk lengths,
# splices). Each file is opened, played briefly, sought, played again and
# closed through htonal-mci, as the player sends it, on the null output
# (HTONAL_AUDIO_SINK=null), in a process of its own under `timeout`.
# Prints at the end:
#   fuzz-device: N files, O opened, C crashes, H hangs
# (O: files the device accepted; a crash is an exit by a signal, a hang a
# process that did not end within its bound). Exits 0 only when C and H are 0.
# HTONAL_DEVICE_FUZZ_KEEP=DIR keeps the crashing and hanging files there.
set -euo pipefail
count=${1:-1000}
source "$(dirname "$0")/campaign-common.sh"
campaign_programs htonal-mci htonal-demo-song
mci=$build/src/htonal-mci
campaign_workdir
python=/usr/bin/python3
bound=30  # seconds; the device's own deadlines are a few seconds

seeds=$work/seeds
mkdir -p "$seeds"
make_seed() { ffmpeg -nostdin -loglevel error -y -f lavfi -i "$1" "${@:2}"; }
make_seed "sine=frequency=440:duration=2:sample_rate=8000" -ac 1 -c:a pcm_s16le "$seeds/mono.wav"
make_seed "sine=frequency=660:duration=1:sample_rate=44100" -ac 2 -c:a pcm_s16le "$seeds/stereo.wav"
make_seed "sine=frequency=440:duration=2:sample_rate=22050" -c:a libmp3lame -b:a 32k \
  -metadata title=seed -metadata artist=hTonal "$seeds/tagged.mp3"
make_seed "sine=frequency=550:duration=2:sample_rate=22050" -c:a wmav2 -b:a 32k "$seeds/song.wma"
"$build/src/htonal-demo-song" "$root/demo/demo.lrc" "$seeds/demo.mid" 3000

# One file through the device: open, length, play, position, seek, play, close.
commands() {
  printf '%s\n' "Open \"$1\" Alias AudioMCI Type MPEGVideo Parent 0 Style Child" \
    "Set AudioMCI Time Format MS" "Status AudioMCI Length" "Play AudioMCI" "Wait 150" \
    "Status AudioMCI Position" "Seek AudioMCI To 500" "Play AudioMCI" "Wait 100" \
    "Status AudioMCI Mode" "Close AudioMCI"
}
# Exit status of htonal-mci on one file; its replies in $work/replies.
play() {
  commands "$1" | HTONAL_AUDIO_SINK=null timeout -k 5 "$bound" "$mci" >"$work/replies" 2>"$work/stderr"
}

# The seeds themselves must play, or the campaign proves nothing.
for seed in "$seeds"/*; do
  status=0
  play "$seed" || status=$?
  if [ "$status" -ne 0 ] || ! head -n 1 "$work/replies" | grep -q '^0 '; then
    echo "fuzz-device: the seed $(basename "$seed") does not play (status $status):" >&2
    cat "$work/replies" "$work/stderr" >&2
    exit 1
  fi
done

"$python" "$root/scripts/mutate_media.py" "$seeds" "$work/files" "$count" "${HTONAL_DEVICE_FUZZ_SEED:-1}"
files=0 opened=0 crashes=0 hangs=0
keep=${HTONAL_DEVICE_FUZZ_KEEP:-}
for file in "$work/files"/*; do
  files=$((files + 1))
  status=0
  play "$file" || status=$?
  head -n 1 "$work/replies" | grep -q '^0 ' && opened=$((opened + 1))
  case $status in
    0) continue ;;
    124 | 137) hangs=$((hangs + 1)); what=hang ;;
    *) 
      if [ "$status" -gt 128 ]; then crashes=$((crashes + 1)); what="crash (signal $((status - 128)))"
      else what="exit $status"; crashes=$((crashes + 1)); fi
      ;;
  esac
  echo "fuzz-device: $(basename "$file"): $what" >&2
  tail -n 5 "$work/stderr" >&2
  if [ -n "$keep" ]; then mkdir -p "$keep" && cp "$file" "$keep/"; fi
done
echo "fuzz-device: $files files, $opened opened, $crashes crashes, $hangs hangs"
[ "$crashes" -eq 0 ] && [ "$hangs" -eq 0 ]
