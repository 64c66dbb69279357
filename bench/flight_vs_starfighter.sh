#!/usr/bin/env bash
# Flies mission 1 of vortaxe beside Starfighter's first mission under the same
# conditions and prints what each costs: CPU per frame over 20 s of flight
# with Right and fire held (the process's CPU time, all threads, over its
# buffer swaps), its minor page faults per frame (fresh pages the process
# touches), the CPU share of one core in that flight, peak resident
# memory and CPU-seconds in the first 10 s, and the time until the first
# window is mapped; then the ratios vortaxe / Starfighter.
# Each game runs alone on its own Xvfb at 1024x768 with Mesa's llvmpipe, null
# audio and a throw-away home; rounds alternate between the two games and the
# figures printed are the medians over the rounds.
# Swaps are counted by an LD_PRELOAD shim built here: it wraps glXSwapBuffers
# however the program reaches it (linked, dlsym, glXGetProcAddress).
# Usage: bench/flight_vs_starfighter.sh [path/to/vortaxe]
#   (default build-rel/vortaxe, a Release build)
# VTX_BENCH_ROUNDS (default 3) rounds; VTX_BENCH_SHOTS=DIR keeps a picture of
# every menu step and of the flight in DIR; VTX_BENCH_PERF=1 records a perf
# profile of each flight and prints its share by library and the functions
# outside the JIT-compiled shaders to stderr.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(realpath "${1:-$root/build-rel/vortaxe}")
[ -x "$game" ] || { echo "no game binary at $game" >&2; exit 1; }
rounds=${VTX_BENCH_ROUNDS:-3}
flight=20
starfighter=/usr/games/starfighter
if [ ! -x "$starfighter" ]; then
  echo "installing starfighter" >&2
  sudo -n apt-get install -y starfighter >&2 || apt-get install -y starfighter >&2
fi
for tool in Xvfb xdotool cc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
tmp=$(mktemp -d /tmp/vtx_flight.XXXXXX)
xvfb=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

cat >"$tmp/swapcount.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

typedef void (*swap_fn)(void*, unsigned long);
typedef void* (*proc_fn)(const unsigned char*);
static swap_fn real_swap;
static proc_fn real_proc, real_proc_arb;
static volatile uint64_t* counter;
static void* (*real_dlsym)(void*, const char*);

static void* next_symbol(void* handle, const char* name) {
    if (!real_dlsym)
        real_dlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (!real_dlsym)
        real_dlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    return real_dlsym ? real_dlsym(handle, name) : 0;
}

/* The count lives in a shared 8-byte file that the script reads. */
static void count_swap(void) {
    if (!counter) {
        const char* path = getenv("SWAP_COUNT_FILE");
        int fd = path ? open(path, O_RDWR | O_CREAT, 0644) : -1;
        if (fd < 0)
            return;
        void* p = ftruncate(fd, 8) == 0
                      ? mmap(0, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                      : MAP_FAILED;
        close(fd);
        if (p == MAP_FAILED)
            return;
        counter = p;
    }
    __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
}

void glXSwapBuffers(void* dpy, unsigned long drawable) {
    if (!real_swap)
        real_swap = (swap_fn)next_symbol(RTLD_NEXT, "glXSwapBuffers");
    count_swap();
    if (real_swap)
        real_swap(dpy, drawable);
}

static void* wrap(const char* name, void* real) {
    if (real && name && !strcmp(name, "glXSwapBuffers")) {
        real_swap = (swap_fn)real;
        return (void*)glXSwapBuffers;
    }
    return real;
}

void* glXGetProcAddress(const unsigned char* name) {
    if (!real_proc)
        real_proc = (proc_fn)next_symbol(RTLD_NEXT, "glXGetProcAddress");
    return wrap((const char*)name, real_proc ? real_proc(name) : 0);
}

void* glXGetProcAddressARB(const unsigned char* name) {
    if (!real_proc_arb)
        real_proc_arb = (proc_fn)next_symbol(RTLD_NEXT, "glXGetProcAddressARB");
    return wrap((const char*)name, real_proc_arb ? real_proc_arb(name) : 0);
}

void* dlsym(void* handle, const char* name) {
    void* real = next_symbol(handle, name);
    if (!real || !name)
        return real;
    if (!strcmp(name, "glXGetProcAddress")) {
        real_proc = (proc_fn)real;
        return (void*)glXGetProcAddress;
    }
    if (!strcmp(name, "glXGetProcAddressARB")) {
        real_proc_arb = (proc_fn)real;
        return (void*)glXGetProcAddressARB;
    }
    return wrap(name, real);
}
EOF
cc -O2 -shared -fPIC -o "$tmp/swapcount.so" "$tmp/swapcount.c" -ldl

hz=$(getconf CLK_TCK)
nss=$(ls /usr/lib/*/libnss_wrapper.so 2>/dev/null | head -n1 || true)
shots=${VTX_BENCH_SHOTS:-}
[ -n "$shots" ] && mkdir -p "$shots"

now() { date +%s.%N; }
# Fields after the command's closing parenthesis: the minor faults are the
# 10th of the line, utime and stime the 14th and 15th.
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
faults() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $8}'; }
swaps() { od -An -tu8 "$1" 2>/dev/null | tr -d ' ' || echo 0; }

start_xvfb() {
  exec 3<> <(:)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 20 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
  exec 3<&-
  export DISPLAY=":$display"
}

stop_all() {
  if [ -n "$pid" ]; then
    kill -INT "$pid" 2>/dev/null || true
    for _ in $(seq 50); do [ -e "/proc/$pid" ] || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
  fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
}

shot() {
  [ -n "$shots" ] || return 0
  /usr/bin/python3 -c "from PIL import ImageGrab; ImageGrab.grab(xdisplay='$DISPLAY').save('$shots/$1.png')" 2>/dev/null || true
}

# The first window of the program that is mapped (visible); empty until then.
window_of() {
  xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1 || true
}

key() {
  xdotool windowfocus --sync "$win" keydown "$1" sleep 0.2 keyup "$1" || echo "xdotool failed on $win" >&2
}

wait_log() {
  local file=$1 text=$2 seconds=$3
  for _ in $(seq $((seconds * 10))); do
    grep -qF -- "$text" "$file" 2>/dev/null && return 0
    [ -e "/proc/$pid" ] || return 1
    sleep 0.1
  done
  return 1
}

# Starts the program named by the rest of the arguments in a fresh home with
# the swap counter; sets pid, win, mapped (seconds to the first mapped
# window), cpu10 and rss10 (at 10 s).
launch() {
  local name=$1
  shift
  local home="$tmp/$name-home"
  rm -rf "$home" "$tmp/$name-cwd"
  mkdir -p "$home" "$tmp/$name-cwd"
  printf 'vtxbench:x:%s:%s:Bench:%s:/bin/sh\n' "$(id -u)" "$(id -g)" "$home" >"$tmp/passwd"
  printf 'vtxbench:x:%s:\n' "$(id -g)" >"$tmp/group"
  : >"$tmp/$name.swaps"
  local preload="$tmp/swapcount.so${nss:+ $nss}"
  local t0
  t0=$(now)
  (cd "$tmp/$name-cwd" && exec env HOME="$home" USER=vtxbench LOGNAME=vtxbench \
    XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    NSS_WRAPPER_PASSWD="$tmp/passwd" NSS_WRAPPER_GROUP="$tmp/group" LD_PRELOAD="$preload" \
    SWAP_COUNT_FILE="$tmp/$name.swaps" LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
    ALSOFT_DRIVERS=null ALSOFT_CONF=/dev/null SDL_AUDIODRIVER=dummy VORT_DATA="$root" \
    "$@") >"$tmp/$name.out" 2>&1 &
  pid=$!
  win=""
  mapped=""
  while [ -z "$win" ]; do
    [ -e "/proc/$pid" ] || { echo "$name ended early:" >&2; tail -n 5 "$tmp/$name.out" >&2; exit 1; }
    win=$(window_of "$pid")
    [ -n "$win" ] && mapped=$(awk -v a="$t0" -v b="$(now)" 'BEGIN {printf "%.3f", b - a}')
    [ -n "$win" ] || sleep 0.01
    if awk -v a="$t0" -v b="$(now)" 'BEGIN {exit !(b - a > 30)}'; then
      echo "$name mapped no window in 30 s" >&2
      exit 1
    fi
  done
  # Nothing is pressed in the first 10 s.
  local rest
  rest=$(awk -v a="$t0" -v b="$(now)" 'BEGIN {r = 10 - (b - a); print (r > 0 ? r : 0)}')
  sleep "$rest"
  [ -e "/proc/$pid" ] || { echo "$name ended early" >&2; exit 1; }
  cpu10=$(awk -v t="$(ticks "$pid")" -v hz="$hz" 'BEGIN {printf "%.2f", t / hz}')
  rss10=$(awk '/^VmHWM:/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")
}

# Holds Right and fire for the flight; sets frame_ms, faults_frame, cpu_share
# and fps.
fly() {
  local name=$1 fire=$2
  xdotool windowfocus --sync "$win" keydown Right keydown "$fire" || echo "xdotool failed on $win" >&2
  sleep 1
  local c0 s0 t0 f0 c1 s1 t1 f1 prof=""
  f0=$(faults "$pid")
  c0=$(ticks "$pid")
  s0=$(swaps "$tmp/$name.swaps")
  t0=$(now)
  if [ -n "${VTX_BENCH_PERF:-}" ]; then
    perf record -q -F 499 -p "$pid" -o "$tmp/$name.perf" -- sleep "$flight" >/dev/null 2>&1 &
    prof=$!
  fi
  sleep "$flight"
  c1=$(ticks "$pid")
  f1=$(faults "$pid")
  s1=$(swaps "$tmp/$name.swaps")
  t1=$(now)
  [ -n "$prof" ] && wait "$prof" || true
  shot "$name-flight"
  xdotool windowfocus --sync "$win" keyup "$fire" keyup Right 2>/dev/null || true
  [ "$s1" -gt "$s0" ] || { echo "$name drew no frame in the flight" >&2; exit 1; }
  frame_ms=$(awk -v c=$((c1 - c0)) -v n=$((s1 - s0)) -v hz="$hz" 'BEGIN {printf "%.2f", 1000 * c / hz / n}')
  faults_frame=$(awk -v f=$((f1 - f0)) -v n=$((s1 - s0)) 'BEGIN {printf "%.1f", f / n}')
  cpu_share=$(awk -v c=$((c1 - c0)) -v hz="$hz" -v a="$t0" -v b="$t1" 'BEGIN {printf "%.0f", 100 * c / hz / (b - a)}')
  fps=$(awk -v n=$((s1 - s0)) -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", n / (b - a)}')
  if [ -n "$prof" ]; then
    echo "== perf profile of $name's flight, by library, then by function" >&2
    perf report -i "$tmp/$name.perf" --sort dso --stdio 2>/dev/null | grep -E '^ +[0-9]' |
      head -n 12 >&2 || true
    perf report -i "$tmp/$name.perf" --sort dso,symbol --stdio 2>/dev/null | grep -E '^ +[0-9]' |
      grep -v '\[JIT\]' | head -n 25 | cut -c1-120 >&2 || true
  fi
}

run_vortaxe() {
  start_xvfb
  launch vortaxe "$game"
  local log="$tmp/vortaxe-home/.tfp/vort/game.log"
  shot vortaxe-10s
  # The intro has ended by now; the title's menu, the new-game page, Go.
  wait_log "$log" "[Main loop]" 20 || key space
  wait_log "$log" "[Main loop]" 20 || { echo "vortaxe: no main loop" >&2; exit 1; }
  sleep 1
  key p
  sleep 1.5
  shot vortaxe-menu
  key n
  sleep 1.5
  shot vortaxe-new-game
  key Return
  wait_log "$log" "LEVEL\\RIDGE\\lvl.txt' loaded" 60 || { echo "vortaxe: mission 1 not loaded" >&2; exit 1; }
  sleep 3
  shot vortaxe-briefing
  key Return
  sleep 1
  fly vortaxe Control_L
  stop_all
}

# Starfighter's title menu is up: its pink title line across the middle.
starfighter_menu() {
  /usr/bin/python3 - "$DISPLAY" <<'EOF' 2>/dev/null
import sys
from PIL import ImageGrab
im = ImageGrab.grab(xdisplay=sys.argv[1]).convert("RGB")
w, h = im.size
pink = sum(1 for x in range(w // 4, 3 * w // 4, 2) for y in range(h * 33 // 100, h * 43 // 100, 2)
           if (lambda p: p[0] > 180 and p[2] > 180 and p[1] < 140)(im.getpixel((x, y))))
sys.exit(0 if pink > 150 else 1)
EOF
}

run_starfighter() {
  start_xvfb
  launch starfighter "$starfighter"
  shot starfighter-10s
  # Title (its opening ends at a key), Start New Game, Start Game, skip the
  # opening story, leave the briefing.
  local tries=0
  until starfighter_menu; do
    tries=$((tries + 1))
    [ "$tries" -le 6 ] || { echo "starfighter: no title menu" >&2; exit 1; }
    key Return
    sleep 2
  done
  shot starfighter-menu
  key Return
  sleep 2
  key Return
  sleep 3
  shot starfighter-story
  key Escape
  sleep 3
  shot starfighter-briefing
  key Return
  sleep 2
  fly starfighter Control_L
  stop_all
}

declare -a v_frame v_faults v_share v_fps v_rss v_cpu v_map
declare -a s_frame s_faults s_share s_fps s_rss s_cpu s_map
for r in $(seq "$rounds"); do
  run_vortaxe
  v_frame+=("$frame_ms") v_faults+=("$faults_frame") v_share+=("$cpu_share") v_fps+=("$fps")
  v_rss+=("$rss10") v_cpu+=("$cpu10") v_map+=("$mapped")
  run_starfighter
  s_frame+=("$frame_ms") s_faults+=("$faults_frame") s_share+=("$cpu_share") s_fps+=("$fps")
  s_rss+=("$rss10") s_cpu+=("$cpu10") s_map+=("$mapped")
  echo "round $r: vortaxe ${v_frame[-1]} ms/frame ${v_fps[-1]} fps, starfighter ${s_frame[-1]} ms/frame ${s_fps[-1]} fps" >&2
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
row() {
  local label=$1 unit=$2 v s
  v=$(median "${@:3:$rounds}")
  s=$(median "${@:$((3 + rounds)):$rounds}")
  awk -v l="$label" -v u="$unit" -v v="$v" -v s="$s" \
    'BEGIN {printf "%-34s %10s %-3s %10s %-3s ratio %.2f\n", l, v, u, s, u, (s > 0 ? v / s : 0)}'
}
echo "load average (1, 5, 15 min): $load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
echo "figure (median of $rounds rounds)          vortaxe        starfighter"
row "cpu_per_frame_flight_${flight}s" ms "${v_frame[@]}" "${s_frame[@]}"
row "page_faults_per_frame_flight" "" "${v_faults[@]}" "${s_faults[@]}"
row "cpu_share_flight" % "${v_share[@]}" "${s_share[@]}"
row "frames_per_second_flight" fps "${v_fps[@]}" "${s_fps[@]}"
row "peak_rss_first_10s" MB "${v_rss[@]}" "${s_rss[@]}"
row "cpu_first_10s" s "${v_cpu[@]}" "${s_cpu[@]}"
row "first_window_mapped" s "${v_map[@]}" "${s_map[@]}"
