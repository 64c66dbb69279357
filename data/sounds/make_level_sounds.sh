#!/bin/sh
# Makes the level sounds of the campaign (16-bit mono WAV, 22050 Hz) with sox:
# the ambient loops and the effects that the levels load with local_sound.
set -e
cd "$(dirname "$0")"
S="-r 22050 -b 16 -c 1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Ambient loops: wind over the ridge, the outpost's machinery, the fortress alarm.
sox -R -n $S wind.wav synth 4 brownnoise band 500 400 tremolo 0.5 40 fade 0.3 4 0.3 vol 0.5
sox -R -n $S hum.wav synth 3 sawtooth 55 sine 110 lowpass 400 tremolo 2 20 vol 0.35
sox -R -n $S "$tmp/a1.wav" synth 0.5 square 740 lowpass 2200 fade 0.02 0.5 0.05
sox -R -n $S "$tmp/a2.wav" synth 0.5 square 587 lowpass 2200 fade 0.02 0.5 0.05
sox -R -n $S "$tmp/a3.wav" synth 1.5 sine 10 vol 0
sox -R "$tmp/a1.wav" "$tmp/a2.wav" "$tmp/a3.wav" $S alarm.wav vol 0.3

# The gunship's cannon and the chime of a found secret.
sox -R -n $S "$tmp/c1.wav" synth 0.5 brownnoise lowpass 700 fade 0 0.5 0.45
sox -R -n $S "$tmp/c2.wav" synth 0.4 sine 90-35 fade 0 0.4 0.3
sox -R -m "$tmp/c1.wav" "$tmp/c2.wav" $S cannon.wav vol 0.9
sox -R -n $S "$tmp/s1.wav" synth 0.2 sine 1046.5 fade 0 0.2 0.15
sox -R -n $S "$tmp/s2.wav" synth 0.2 sine 1318.5 fade 0 0.2 0.15
sox -R -n $S "$tmp/s3.wav" synth 0.5 sine 1568 fade 0 0.5 0.45
sox -R "$tmp/s1.wav" "$tmp/s2.wav" "$tmp/s3.wav" $S secret.wav vol 0.5
