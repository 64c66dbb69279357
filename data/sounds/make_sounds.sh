#!/bin/sh
# Makes the sample sound effects of this folder (16-bit mono WAV, 22050 Hz).
set -e
cd "$(dirname "$0")"
sox -n -r 22050 -b 16 -c 1 shot.wav synth 0.15 square 1200-300 fade 0 0.15 0.1 vol 0.5
sox -n -r 22050 -b 16 -c 1 explo.wav synth 0.4 brownnoise fade 0 0.4 0.35 vol 0.8
sox -n -r 22050 -b 16 -c 1 pickup.wav synth 0.2 sine 600-1400 fade 0.01 0.2 0.05 vol 0.5
sox -n -r 22050 -b 16 -c 1 menu.wav synth 0.08 sine 880 fade 0 0.08 0.04 vol 0.4
