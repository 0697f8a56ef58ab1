#!/usr/bin/env bash
# The lyric-space server kit: lays out a lyric space in a folder and serves it
# over FTP on 127.0.0.1 (kit/space_ftp_server.py, over Debian's pyftpdlib),
# optionally with a date server beside it. See kit/README.md for the
# interface. Run as root, the FTP server works as "nobody" (65534), so the
# folders' permissions apply to it; run as another user, as that user.
set -euo pipefail

# The shared account. The password is the program's built-in one: mind the
# leading blank, it is part of the password.
readonly kAccount="vidarurod"
readonly kDefaultPassword=" 1357924680"
# The song the demo plays, named as the player keys it; its lyric lives in veka/.
readonly kDemoSongKey="hTonal - 示例歌曲 - 38"
# The uid/gid the FTP server works as when the kit runs as root.
readonly kFtpUid=65534
readonly kFtpGid=65534
# How long a server may take to answer on its port before the kit gives up.
readonly kWaitSteps=100
readonly kWaitStep=0.05

kitDir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

Usage() {
  cat >&2 <<'EOF'
usage: space-kit.sh DIR PORT [--password TEXT] [--date-port N [--date TEXT] [--date-silent]]
                             [--date-server PATH]
       space-kit.sh --stop DIR
EOF
  exit 2
}

Fail() { echo "space-kit: $*" >&2; exit 1; }

# GBK bytes of a UTF-8 text.
Gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
# A UTF-8 text on stdin written as GBK with CR LF line ends.
GbkLines() { iconv -f UTF-8 -t GBK | sed 's/$/\r/'; }

# True when PID is a live process (not a zombie).
IsAlive() {
  local pid="$1" state
  [ -r "/proc/$pid/stat" ] || return 1
  state="$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null | cut -c1)"
  [ -n "$state" ] && [ "$state" != "Z" ]
}

# True when PID is a live process whose program is NAME.
IsOurServer() {
  local pid="$1" name="$2"
  IsAlive "$pid" || return 1
  tr '\0' ' ' 2>/dev/null < "/proc/$pid/cmdline" | grep -q -- "$name"
}

StopServer() {
  local pidFile="$1" name="$2" pid i
  [ -f "$pidFile" ] || return 0
  pid="$(cat "$pidFile")"
  rm -f "$pidFile"
  IsOurServer "$pid" "$name" || return 0
  # Each server leads its own process group, with any helper it started.
  kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < kWaitSteps; i++)); do
    IsOurServer "$pid" "$name" || return 0
    sleep "$kWaitStep"
  done
  kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
}

# The kit's own files (pids, logs) live beside the space, never in it.
StateDir() { printf '%s.kit' "${1%/}"; }

Stop() {
  local state
  state="$(StateDir "$1")"
  StopServer "$state/ftp.pid" space_ftp_server.py
  StopServer "$state/date.pid" htonal-date-server
}

# Waits until 127.0.0.1:PORT accepts a connection, while PID lives. PID is
# the kit's own child, just started: its program may not have taken over
# yet (between the fork and the exec the child is still this script), so
# only its end is a failure; and a child not yet waited for keeps its pid.
WaitForPort() {
  local port="$1" pid="$2" name="$3" log="$4" i
  for ((i = 0; i < kWaitSteps; i++)); do
    if ! IsAlive "$pid"; then
      cat "$log" >&2 || true
      Fail "$name ended before it listened on port $port"
    fi
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      return 0
    fi
    sleep "$kWaitStep"
  done
  Fail "$name did not listen on port $port in time"
}

WriteLyric() {
  local folder="$1" name="$2" stats="$3"
  GbkLines > "$folder/$name.lrc"
  printf '%s' "$stats" > "$folder/$name.vek"
}

LayOutSpace() {
  local dir="$1"
  mkdir -p "$dir"/{user,ulrc,vlrc,veka,info}

  printf 'Pass:vekademo1\r\nHint:favourite colour\r\nAnsw:blue\r\nPoin:20\r\nDate:AD12-01-2026' \
    > "$dir/user/vekademo.use"

  WriteLyric "$dir/vlrc" "$(Gbk 'hTonal乐队 - 晨光小调 - 0 - VEKA')" "12-3-1" <<'EOF'
[ti:晨光小调]
[ar:hTonal乐队]
[by:VEKA]
[00:01.00]窗外~的鸟 先醒了
[00:04.50]一杯~热茶 慢慢~凉
[00:08.00]晨光~落在 旧书~上
[00:11.50]今天~也要 好好~唱
EOF
  # 乗 is 0x81 0x5C and 乚 is 0x81 0x5D: second bytes that read as "\" and "]".
  WriteLyric "$dir/vlrc" "$(Gbk '乗风 - 乚字歌 - 95 - vekademo')" "5-9-1" <<'EOF'
[ti:乚字歌]
[ar:乗风]
[00:00.80]乗着~晚风 走过~小桥
[00:04.20]一笔~弯钩 写成~乚字
[00:07.60]灯火~摇摇 心里~不慌
EOF
  WriteLyric "$dir/vlrc" "Night Owls - Slow River - 184 - vekademo" "0-0-0" <<'EOF'
[ti:Slow River]
[ar:Night Owls]
[00:02.00]The river keeps its slow time
[00:06.00]Lanterns float past the old pier
[00:10.00]We count the boats until they are gone
EOF

  local demo="$kitDir/../demo/demo.lrc"
  [ -f "$demo" ] || Fail "missing $demo"
  cp "$demo" "$dir/veka/$(Gbk "$kDemoSongKey").lrc"
}

StartFtp() {
  local dir="$1" state="$2" port="$3" password="$4" pid
  local owner=()
  [ "$(id -u)" -ne 0 ] || owner=(--uid "$kFtpUid" --gid "$kFtpGid")
  SPACE_FTP_PASSWORD="$password" setsid /usr/bin/python3 "$kitDir/space_ftp_server.py" \
    --root "$dir" --port "$port" --user "$kAccount" "${owner[@]}" \
    < /dev/null > "$state/ftp.log" 2>&1 &
  pid=$!
  echo "$pid" > "$state/ftp.pid"
  WaitForPort "$port" "$pid" space_ftp_server.py "$state/ftp.log"
  echo "ftp_pid=$pid"
}

StartDate() {
  local state="$1" port="$2" server="$3" pid
  shift 3
  setsid "$server" --port "$port" "$@" < /dev/null > "$state/date.log" 2>&1 &
  pid=$!
  echo "$pid" > "$state/date.pid"
  WaitForPort "$port" "$pid" htonal-date-server "$state/date.log"
  echo "date_pid=$pid"
}

# A start that fails half-way leaves no server behind.
startedDir=""
StopOnFailure() {
  [ "$1" -eq 0 ] || [ -z "$startedDir" ] || Stop "$startedDir"
}

Start() {
  local dir="$1" port="$2"
  shift 2
  local password="${HTONAL_SPACE_PASSWORD-$kDefaultPassword}"
  local datePort="" dateServer="${HTONAL_DATE_SERVER:-}" dateArgs=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --password) [ $# -ge 2 ] || Usage; password="$2"; shift 2 ;;
      --date-port) [ $# -ge 2 ] || Usage; datePort="$2"; shift 2 ;;
      --date) [ $# -ge 2 ] || Usage; dateArgs+=(--date "$2"); shift 2 ;;
      --date-silent) dateArgs+=(--silent); shift ;;
      --date-server) [ $# -ge 2 ] || Usage; dateServer="$2"; shift 2 ;;
      *) Usage ;;
    esac
  done
  [[ "$port" =~ ^[0-9]+$ ]] || Usage
  [ -z "$datePort" ] || [[ "$datePort" =~ ^[0-9]+$ ]] || Usage
  /usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null \
    || Fail "pyftpdlib is not installed (scripts/install-deps.sh)"
  if [ -n "$datePort" ]; then
    [ -n "$dateServer" ] || dateServer="$(command -v htonal-date-server || true)"
    [ -x "$dateServer" ] || Fail "no htonal-date-server: give --date-server PATH"
  fi

  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  local state
  state="$(StateDir "$dir")"
  mkdir -p "$state"
  chmod 700 "$state"
  Stop "$dir"  # the servers of an earlier run on this folder
  startedDir="$dir"
  trap 'StopOnFailure $?' EXIT

  LayOutSpace "$dir"
  chmod 755 "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    chown -R "$kFtpUid:$kFtpGid" "$dir"/{user,ulrc,vlrc,veka,info}
  fi

  StartFtp "$dir" "$state" "$port" "$password"
  if [ -n "$datePort" ]; then
    StartDate "$state" "$datePort" "$dateServer" "${dateArgs[@]}"
  fi
}

case "${1:-}" in
  --stop) [ $# -eq 2 ] || Usage; Stop "$2" ;;
  ""|-*) Usage ;;
  *) [ $# -ge 2 ] || Usage; Start "$@" ;;
esac
