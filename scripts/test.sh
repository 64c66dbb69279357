#!/usr/bin/env bash
# Installs the dependencies (unless VTX_SKIP_DEPS=1), builds with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ "${VTX_SKIP_DEPS:-0}" = 1 ] || "$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build-test -DVTX_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Mesa's software GL starts a rendering thread per processor for each window,
# and the run opens many windows at once: two each keep the machine's threads
# within reach of its processors.
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
cd "$root/build-test"
ctest --output-on-failure -j "$(nproc)" --timeout 600
