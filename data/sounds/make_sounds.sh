#!/bin/sh
# Makes the sound effects of this folder (16-bit mono WAV, 22050 Hz) with sox.
# They are the global sounds of ../defs/sound_full.txt.
set -e
cd "$(dirname "$0")"
S="-r 22050 -b 16 -c 1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sox -n $S shot.wav synth 0.15 square 1200-300 fade 0 0.15 0.1 vol 0.5
sox -n $S explo.wav synth 0.4 brownnoise fade 0 0.4 0.35 vol 0.8
sox -n $S pickup.wav synth 0.2 sine 600-1400 fade 0.01 0.2 0.05 vol 0.5
sox -n $S menu.wav synth 0.08 sine 880 fade 0 0.08 0.04 vol 0.4

# Cash register for the console's money commands: a click and two bells.
sox -n $S "$tmp/click.wav" synth 0.03 whitenoise highpass 3000 fade 0 0.03 0.02 vol 0.6
sox -n $S "$tmp/bell1.wav" synth 0.45 sine 1318.5 fade 0 0.45 0.4 vol 0.5
sox -n $S "$tmp/bell2.wav" synth 0.45 sine 1760 fade 0 0.45 0.42 vol 0.45 pad 0.07
sox -m "$tmp/bell1.wav" "$tmp/bell2.wav" "$tmp/bells.wav"
sox "$tmp/click.wav" "$tmp/bells.wav" $S cash.wav

# Menu: panel slide, page switches, item moves, money, selection, dialogs.
sox -n $S menu_move.wav synth 0.3 pinknoise band 1500 1200 fade q 0.12 0.3 0.18 vol 1.4
sox -n $S "$tmp/a.wav" synth 0.06 sine 660 fade 0 0.06 0.03
sox -n $S "$tmp/b.wav" synth 0.09 sine 990 fade 0 0.09 0.06
sox "$tmp/a.wav" "$tmp/b.wav" $S menu_switch.wav vol 0.5
sox -n $S "$tmp/clunk.wav" synth 0.08 sine 140-60 fade 0 0.08 0.06
sox -n $S "$tmp/chirp.wav" synth 0.14 square 300-900 lowpass 2500 fade 0 0.14 0.08 vol 0.4
sox "$tmp/clunk.wav" "$tmp/chirp.wav" $S menu_upgrade.wav vol 0.7
sox -n $S menu_item.wav synth 0.07 sine 1200 fade 0 0.07 0.05 vol 0.4
sox -n $S "$tmp/c1.wav" synth 0.25 sine 2093 fade 0 0.25 0.22
sox -n $S "$tmp/c2.wav" synth 0.22 sine 3136 fade 0 0.22 0.2 pad 0.05
sox -m "$tmp/c1.wav" "$tmp/c2.wav" $S menu_money.wav vol 0.8
sox -n $S menu_select.wav synth 0.03 sine 1500 fade 0 0.03 0.02 vol 0.35
sox -n $S "$tmp/y1.wav" synth 0.08 square 880 lowpass 3000 fade 0 0.08 0.02
sox -n $S "$tmp/y2.wav" synth 0.05 sine 10 vol 0
sox -n $S "$tmp/y3.wav" synth 0.12 square 660 lowpass 3000 fade 0 0.12 0.05
sox "$tmp/y1.wav" "$tmp/y2.wav" "$tmp/y3.wav" $S menu_yes_no.wav vol 0.4

# A machine gun, four shots, that loops without a seam (the volume preview).
sox -n $S "$tmp/g.wav" synth 0.1 whitenoise lowpass 2500 fade 0 0.1 0.09 vol 0.8
sox -n $S "$tmp/t.wav" synth 0.1 sine 150-60 fade 0 0.1 0.08 vol 0.7
sox -m "$tmp/g.wav" "$tmp/t.wav" "$tmp/shot1.wav"
sox "$tmp/shot1.wav" "$tmp/shot1.wav" "$tmp/shot1.wav" "$tmp/shot1.wav" $S weapon_machine_0.wav

# HUD: the typewriter's keys and line feed, the bomb-ready signal, the hull warning.
sox -n $S hud_location_text.wav synth 0.025 whitenoise highpass 4000 fade 0 0.025 0.02 vol 0.5
sox -n $S "$tmp/d1.wav" synth 0.05 whitenoise band 1500 800 fade 0 0.05 0.04 vol 0.5
sox -n $S "$tmp/d2.wav" synth 0.3 sine 1760 fade 0 0.3 0.28 vol 0.35
sox "$tmp/d1.wav" "$tmp/d2.wav" $S hud_location_line.wav
sox -n $S "$tmp/r1.wav" synth 0.07 triangle 1000 fade 0 0.07 0.02
sox -n $S "$tmp/r2.wav" synth 0.1 triangle 1400 fade 0 0.1 0.05
sox "$tmp/r1.wav" "$tmp/r2.wav" $S hud_bomb_ready.wav vol 0.5
sox -n $S "$tmp/w1.wav" synth 0.15 square 880 lowpass 2500
sox -n $S "$tmp/w2.wav" synth 0.15 square 660 lowpass 2500
sox "$tmp/w1.wav" "$tmp/w2.wav" "$tmp/w1.wav" "$tmp/w2.wav" $S hero_warning.wav fade 0 0.6 0.05 vol 0.7

# The ATARIX keypad.
sox -n $S atarix_key.wav synth 0.05 square 1200 lowpass 2000 fade 0 0.05 0.02 vol 0.35

# The hero's ship: hits, overheating, shield, propeller, remote control, weapon sets.
sox -n $S "$tmp/h1.wav" synth 0.25 brownnoise fade 0 0.25 0.2
sox -n $S "$tmp/h2.wav" synth 0.2 sine 320-90 fade 0 0.2 0.15
sox -m "$tmp/h1.wav" "$tmp/h2.wav" $S hero_hit_0.wav vol 0.9
sox -n $S "$tmp/h3.wav" synth 0.2 square 240-70 lowpass 1200 fade 0 0.2 0.15
sox -m "$tmp/h1.wav" "$tmp/h3.wav" $S hero_hit_1.wav vol 0.9
sox -n $S hero_overheat.wav synth 0.7 whitenoise highpass 3000 fade 0.05 0.7 0.5 vol 0.4
sox -n $S hero_shield_hit.wav synth 0.3 sine 2200-400 tremolo 40 90 fade 0 0.3 0.2 vol 0.5
sox -n $S hero_propeller_start.wav synth 0.6 sawtooth 40-110 lowpass 900 tremolo 18 60 fade 0.05 0.6 0.05 vol 0.5
sox -n $S hero_propeller_stop.wav synth 0.6 sawtooth 110-40 lowpass 900 tremolo 18 60 fade 0 0.6 0.4 vol 0.5
sox -n $S hero_propeller_go.wav synth 0.5 sawtooth 110 lowpass 900 tremolo 20 60 vol 0.5
sox -n $S hero_remcon.wav synth 0.35 sine 800 tremolo 25 80 fade 0 0.35 0.1 vol 0.4
sox -n $S "$tmp/k1.wav" synth 0.03 whitenoise band 2500 1000 fade 0 0.03 0.02
sox -n $S "$tmp/k2.wav" synth 0.06 sine 10 vol 0
sox "$tmp/k1.wav" "$tmp/k2.wav" "$tmp/k1.wav" $S hero_weaponset_turn.wav vol 2.5
