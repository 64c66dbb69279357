#!/usr/bin/env bash
# CPU-seconds and peak resident memory of `vortaxe -s` over its first 10 s
# (start-up, intro, title screen) as a new user: a throw-away home, its own
# Xvfb at 1024x768 with Mesa's software GL, then SIGINT. Also the seconds to
# its first window mapped and to its first frame shown (the first buffer
# swap, seen by bench/first_frame_shim.c preloaded), and how many shared
# libraries it has mapped at 10 s. Fails when either never came.
# Usage: bench/game_start.sh [path/to/vortaxe]   (default: build-rel/vortaxe,
# the Release build of scripts/build.sh build-rel -DCMAKE_BUILD_TYPE=Release)
# VTX_BENCH_MAPS=1 also prints the resident memory at 10 s split into
# anonymous, file-backed and shared pages, and lists the mappings holding most.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(realpath "${1:-$root/build-rel/vortaxe}")
[ -x "$game" ] || { echo "no game binary at $game" >&2; exit 1; }
tmp=$(mktemp -d /tmp/vtx_game_start.XXXXXX)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/cwd"
printf 'vtxbench:x:%s:%s:Bench:%s:/bin/sh\n' "$(id -u)" "$(id -g)" "$tmp/home" >"$tmp/passwd"
printf 'vtxbench:x:%s:\n' "$(id -g)" >"$tmp/group"
nss=$(ls /usr/lib/*/libnss_wrapper.so 2>/dev/null | head -n1 || true)
cc -shared -fPIC -O2 -o "$tmp/first_frame_shim.so" "$root/bench/first_frame_shim.c" -ldl

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }

t0=$(date +%s.%N)
(cd "$tmp/cwd" && exec env HOME="$tmp/home" USER=vtxbench LOGNAME=vtxbench \
  NSS_WRAPPER_PASSWD="$tmp/passwd" NSS_WRAPPER_GROUP="$tmp/group" \
  LD_PRELOAD="${nss:+$nss }$tmp/first_frame_shim.so" VTX_FIRST_FRAME_FILE="$tmp/first_frame" \
  DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 VORT_DATA="$root" "$game" -s) >"$tmp/out" 2>&1 &
pid=$!
since() { awk -v a="$t0" -v b="$1" 'BEGIN { printf "%.3f", b - a }'; }
window=""
while :; do
  now=$(date +%s.%N)
  awk -v a="$t0" -v b="$now" 'BEGIN { exit !(b - a >= 10) }' && break
  if [ -z "$window" ]; then
    DISPLAY=":$display" xdotool search --onlyvisible --name . >/dev/null 2>&1 </dev/null &&
      window=$(since "$now")
    sleep 0.005
  else
    sleep 0.2
  fi
done
frame=""
[ -s "$tmp/first_frame" ] && frame=$(since "$(cat "$tmp/first_frame")")
[ -e "/proc/$pid/stat" ] || { echo "the game ended early:" >&2; tail -n 5 "$tmp/out" "$tmp/home/.tfp/vort/game.log" >&2 || true; exit 1; }
ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
rss=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
libs=$(awk '$6 ~ /\.so/ {print $6}' "/proc/$pid/maps" | sort -u | wc -l)
[ -n "${VTX_BENCH_MAPS:-}" ] && awk '/^(VmRSS|RssAnon|RssFile|RssShmem):/ {printf "%s %.1f MB\n", $1, $2 / 1024}' "/proc/$pid/status" >&2
[ -n "${VTX_BENCH_MAPS:-}" ] && awk '/^[0-9a-f]+-/ {name=$6} /^Rss:/ {r[name]+=$2} END {for (n in r) print r[n], n}' "/proc/$pid/smaps" | sort -rn | head -n 12 >&2
kill -INT "$pid"
wait "$pid" || true
hz=$(getconf CLK_TCK)
awk -v t="$ticks" -v hz="$hz" -v kb="$rss" \
  'BEGIN { printf "cpu_seconds_10s %.2f\npeak_rss_mb %.1f\n", t / hz, kb / 1024 }'
echo "first_window_s ${window:-none}"
echo "first_frame_s ${frame:-none}"
echo "shared_libraries $libs"
[ -n "$window" ] && [ -n "$frame" ] || { echo "no window or no first frame in 10 s" >&2; exit 1; }
