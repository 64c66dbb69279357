#!/usr/bin/env bash
# CPU-seconds and peak resident memory of `vortaxe -s` over its first 10 s
# (start-up, intro, title screen) as a new user: a throw-away home, its own
# Xvfb at 1024x768 with Mesa's software GL, then SIGINT.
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

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }

(cd "$tmp/cwd" && exec env HOME="$tmp/home" USER=vtxbench LOGNAME=vtxbench \
  NSS_WRAPPER_PASSWD="$tmp/passwd" NSS_WRAPPER_GROUP="$tmp/group" ${nss:+LD_PRELOAD=$nss} \
  DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 VORT_DATA="$root" "$game" -s) >"$tmp/out" 2>&1 &
pid=$!
sleep 10
[ -e "/proc/$pid/stat" ] || { echo "the game ended early:" >&2; tail -n 5 "$tmp/out" "$tmp/home/.tfp/vort/game.log" >&2 || true; exit 1; }
ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
rss=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
[ -n "${VTX_BENCH_MAPS:-}" ] && awk '/^(VmRSS|RssAnon|RssFile|RssShmem):/ {printf "%s %.1f MB\n", $1, $2 / 1024}' "/proc/$pid/status" >&2
[ -n "${VTX_BENCH_MAPS:-}" ] && awk '/^[0-9a-f]+-/ {name=$6} /^Rss:/ {r[name]+=$2} END {for (n in r) print r[n], n}' "/proc/$pid/smaps" | sort -rn | head -n 12 >&2
kill -INT "$pid"
wait "$pid" || true
hz=$(getconf CLK_TCK)
awk -v t="$ticks" -v hz="$hz" -v kb="$rss" \
  'BEGIN { printf "cpu_seconds_10s %.2f\npeak_rss_mb %.1f\n", t / hz, kb / 1024 }'
