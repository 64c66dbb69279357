#!/usr/bin/env bash
# Makes the sample music of the bundled data with sox and oggenc: a short
# synthesised drum-and-bass loop. The output is committed; run again to remake it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# One bar: kick (falling sine), hat (filtered noise), bass (square).
sox -n -r 22050 -c 1 "$tmp/kick.wav" synth 0.25 sine 120-40 fade 0 0.25 0.2 gain -3
sox -n -r 22050 -c 1 "$tmp/hat.wav" synth 0.125 whitenoise highpass 6000 gain -6 fade 0 0.125 0.1 gain -12
sox -n -r 22050 -c 1 "$tmp/rest.wav" trim 0 0.125
sox "$tmp/kick.wav" "$tmp/hat.wav" "$tmp/rest.wav" "$tmp/hat.wav" "$tmp/rest.wav" \
    "$tmp/kick.wav" "$tmp/hat.wav" "$tmp/hat.wav" "$tmp/drums.wav"
sox -n -r 22050 -c 1 "$tmp/bass.wav" synth 0.5 square 55 synth 0.5 square 55 : synth 0.5 square 65.4 : \
    synth 0.5 square 49 : synth 0.5 square 55 gain -18
sox "$tmp/drums.wav" "$tmp/drums.wav" "$tmp/d2.wav"
sox -m "$tmp/d2.wav" "$tmp/bass.wav" "$tmp/bar.wav" trim 0 2
sox "$tmp/bar.wav" "$tmp/loop.wav" repeat 3
sox "$tmp/loop.wav" -b 16 -e signed-integer -c 2 "$tmp/loop2.wav"
oggenc -Q -q 0 -o "$root/data/music/krvtx - drumvortex.ogg" "$tmp/loop2.wav"
