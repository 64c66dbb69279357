#!/usr/bin/env bash
# Makes the music of the bundled data with sox and oggenc (mono, 22050 Hz,
# low bitrate): looping tracks of 20 to 40 seconds for the title, the hangar
# and the boss fight, tracks of 80 to 110 seconds for the four missions, the two short jingles of the statistics and
# failed screens, and the drum-and-bass loop of the effects demo. Each track
# is written as step patterns (one token per step: a note such as a3, "."
# for a rest, NOTE*N for a note held N steps) that sox renders note by note.
# The output is committed; run again to remake it byte for byte: every sox
# runs in its repeatable mode (seeded noise, plucks and dither), each file has
# its own fixed stream serial, and numbers are written in the C locale. An
# optional argument names another folder to write the tracks into.
set -euo pipefail
set -f  # the patterns hold "*"
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/data/music}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
RATE=22050

# Every sox call below seeds its random generators the same way.
sox() { command sox -R "$@"; }

# freq NOTE: the frequency of a note name such as a3, c#4 or eb2 (a4 = 440).
freq() {
  awk -v n="$1" 'BEGIN {
    split("c c# d d# e f f# g g# a a# b", names, " ");
    base = substr(n, 1, length(n) - 1); oct = substr(n, length(n));
    sub("db", "c#", base); sub("eb", "d#", base); sub("gb", "f#", base); sub("ab", "g#", base); sub("bb", "a#", base);
    for (i = 1; i <= 12; i++) if (names[i] == base) k = i - 1;
    printf "%.3f", 440 * 2 ^ ((oct - 4) + (k - 9) / 12) }'
}

# tone OUT WAVE NOTE SECONDS: one note with a short attack and a release.
# WAVE is a sox synth type, or "pluck", "pad", "bass" or "lead" (layered forms).
tone() {
  local o=$1 wave=$2 f len=$4 rel short
  f=$(freq "$3")
  rel=$(awk -v l="$len" 'BEGIN { printf "%.3f", l * 0.6 }')
  short=$(awk -v l="$len" 'BEGIN { printf "%.3f", l * 0.3 }')
  two() {  # two generators, mixed down to one channel, then the effects
    local g1=$1 f1=$2 g2=$3 f2=$4
    shift 4
    sox -n -r $RATE -c 2 -t wav - synth "$len" "$g1" "$f1" "$g2" "$f2" |
      sox -t wav - -c 1 "$o" "$@"
  }
  case $wave in
    pluck) sox -n -r $RATE -c 1 "$o" synth "$len" pluck "$f" fade 0.002 "$len" "$rel" ;;
    pad) two sawtooth "$f" sawtooth "$(awk -v f="$f" 'BEGIN { print f * 1.006 }')" lowpass 1400 fade 0.08 "$len" "$rel" ;;
    bass) two square "$f" sine "$f" lowpass 900 fade 0.004 "$len" "$short" ;;
    lead) two square "$f" sawtooth "$(awk -v f="$f" 'BEGIN { print f * 2.003 }')" lowpass 3000 fade 0.01 "$len" "$rel" ;;
    dist) sox -n -r $RATE -c 1 "$o" synth "$len" sawtooth "$f" overdrive 12 lowpass 1800 fade 0.004 "$len" "$short" ;;
    *) sox -n -r $RATE -c 1 "$o" synth "$len" "$wave" "$f" fade 0.005 "$len" "$rel" ;;
  esac
}

# up NOTE: the same note an octave higher.
up() { echo "${1%?}$(( ${1: -1} + 1 ))"; }

# voice OUT WAVE STEP GAIN PATTERN...: renders a step pattern into OUT.
voice() {
  local o=$1 wave=$2 step=$3 gain=$4
  shift 4
  local parts=() i=0 tok note n len f
  for tok in $*; do
    n=1
    note=$tok
    if [[ $tok == *'*'* ]]; then note=${tok%%\**}; n=${tok##*\*}; fi
    len=$(awk -v s="$step" -v n="$n" 'BEGIN { printf "%.4f", s * n }')
    f="$tmp/n_${wave}_${note//#/s}_${len}.wav"
    if [ ! -f "$f" ]; then
      if [ "$note" = . ]; then
        sox -n -r $RATE -c 1 "$f" trim 0 "$len"
      else
        tone "$f" "$wave" "$note" "$len"
      fi
    fi
    parts+=("$f")
    i=$((i + 1))
  done
  sox "${parts[@]}" "$o" gain "$gain"
}

# drums OUT STEP GAIN PATTERN: k kick, s snare, h hat, o open hat, . rest.
drums() {
  local o=$1 step=$2 gain=$3 pat=$4 parts=() c f
  sox -n -r $RATE -c 1 "$tmp/d_k.wav" synth 0.18 sine 160-40 fade 0 0.18 0.12 gain 2
  sox -n -r $RATE -c 1 "$tmp/d_sn.wav" synth 0.16 whitenoise band 1800 1400 fade 0 0.16 0.13 gain 4
  sox -n -r $RATE -c 1 "$tmp/d_st.wav" synth 0.08 triangle 190 fade 0 0.08 0.07
  sox -m "$tmp/d_sn.wav" "$tmp/d_st.wav" "$tmp/d_s.wav"
  sox -n -r $RATE -c 1 "$tmp/d_h.wav" synth 0.04 whitenoise highpass 7000 fade 0 0.04 0.035 gain -4
  sox -n -r $RATE -c 1 "$tmp/d_o.wav" synth 0.16 whitenoise highpass 6000 fade 0 0.16 0.14 gain -6
  for ((i = 0; i < ${#pat}; i++)); do
    c=${pat:i:1}
    f="$tmp/ds_${c}_$step.wav"
    if [ ! -f "$f" ]; then
      if [ "$c" = . ]; then
        sox -n -r $RATE -c 1 "$f" trim 0 "$step"
      else
        sox "$tmp/d_$c.wav" "$f" pad 0 "$step" trim 0 "$step"
      fi
    fi
    parts+=("$f")
  done
  sox "${parts[@]}" "$o" gain "$gain"
}

# loop OUT TIMES: repeats a rendered file.
loop() { sox "$1" "$1.l.wav" repeat "$(( $2 - 1 ))" && mv "$1.l.wav" "$1"; }

# finish NAME SERIAL FILES...: mixes the voices, normalises and encodes with
# the stream serial SERIAL.
finish() {
  local name=$1 serial=$2
  shift 2
  for f in "$@"; do printf "  %-12s %6.2f s\n" "$(basename "$f")" "$(soxi -D "$f")"; done
  sox -m "$@" -b 16 -e signed-integer "$tmp/mix.wav" norm -1
  oggenc -Q -q 0 -s "$serial" -o "$out/$name" "$tmp/mix.wav"
}

# ---- Title: A minor, 120 bpm (eighth steps of 0.25 s), 32 s.
S=0.25
voice "$tmp/t_pad.wav" pad 2 -14 a3 f3 c4 g3 a3 f3 c4 e3 a3 f3 c4 g3 d3 f3 e3 e3
voice "$tmp/t_arp.wav" pluck 0.125 -10 \
  $(for ch in "a3 c4 e4 a4" "f3 a3 c4 f4" "c4 e4 g4 c5" "g3 b3 d4 g4"; do for r in 1 2 3 4; do echo "$ch"; done; done) \
  $(for ch in "a3 c4 e4 a4" "f3 a3 c4 f4" "c4 e4 g4 c5" "e3 g#3 b3 e4"; do for r in 1 2 3 4; do echo "$ch"; done; done)
voice "$tmp/t_lead.wav" lead $S -13 \
  . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . \
  e5*2 d5 c5 b4*2 a4*2 c5*3 d5 e5*4 g5*2 f5 e5 d5*2 c5*2 b4*4 g4*4 \
  a4*2 b4 c5 e5*2 a5*2 g5*3 f5 e5*4 f5*2 e5 d5 c5*2 b4*2 e5*4 g#4*4
voice "$tmp/t_bass.wav" bass $S -8 \
  $(for b in a2 f2 c3 g2 a2 f2 c3 e2; do echo "$b . $b $b . $b . ."; done) \
  $(for b in a2 f2 c3 g2 a2 f2 c3 e2; do echo "$b . $b $b . $b . ."; done)
drums "$tmp/t_drum.wav" 0.125 -6 "$(printf 'k.h.s.h.khh.s.hh%.0s' $(seq 1 16))"
loop "$tmp/t_arp.wav" 2
finish "krvtx - title.ogg" 1 "$tmp/t_pad.wav" "$tmp/t_arp.wav" "$tmp/t_lead.wav" "$tmp/t_bass.wav" "$tmp/t_drum.wav"

# ---- Hangar: D major, relaxed, 96 bpm-ish (steps of 0.3125 s), 30 s.
S=0.3125
voice "$tmp/h_keys.wav" triangle $S -12 \
  $(for ch in "d4 f#4 a4 f#4" "b3 d4 f#4 d4" "g3 b3 d4 b3" "a3 c#4 e4 c#4"; do echo "$ch $ch"; done) \
  $(for ch in "d4 f#4 a4 f#4" "b3 d4 f#4 d4" "g3 b3 d4 b3" "a3 c#4 e4 a4"; do echo "$ch $ch"; done) \
  $(for ch in "g3 b3 d4 b3" "a3 c#4 e4 c#4" "f#3 a3 c#4 a3" "b3 d4 f#4 d4"; do echo "$ch $ch"; done)
voice "$tmp/h_mel.wav" sine $S -9 \
  f#5*4 e5*2 d5*2 b4*6 a4*2 d5*4 e5*2 f#5*2 e5*8 \
  f#5*4 a5*2 f#5*2 d5*6 b4*2 g4*4 a4*2 b4*2 a4*8 \
  b4*4 d5*2 e5*2 c#5*4 e5*4 f#5*6 e5*2 d5*8
voice "$tmp/h_bass.wav" bass $S -9 \
  $(for b in d2 b1 g2 a2 d2 b1 g2 a2 g2 a2 f#2 b1; do echo "$b*3 $b $b*2 . $b"; done)
drums "$tmp/h_drum.wav" 0.15625 -10 "$(printf 'k...h...s...h.h.%.0s' $(seq 1 12))"
finish "krvtx - hangar.ogg" 2 "$tmp/h_keys.wav" "$tmp/h_mel.wav" "$tmp/h_bass.wav" "$tmp/h_drum.wav"

# rest N: N rest steps. bars ROOTS... / PATTERN: the pattern once per root,
# "R" standing for the root and "U" for it an octave up.
rest() { printf '. %.0s' $(seq 1 "$1"); }
bars() {
  local pat=$1 r
  shift
  for r in "$@"; do
    local line=${pat//U/$(up "$r")}
    echo "${line//R/$r}"
  done
}
# rep N TEXT: TEXT N times.
rep() { local i; for ((i = 0; i < $1; i++)); do printf '%s' "$2"; done; }

# The missions' tracks run 80 to 110 s before they loop, in sections: an
# intro of bass and drums, the theme, a bridge on other chords, a quiet
# breakdown and the theme again over busier drums.
#
# mission PREFIX STEP "BASSWAVE GAIN" "LEADWAVE GAIN" DRUMGAIN ROW...: renders
# a mission's bass, lead and drums from its table of sections, one ROW a
# section, into $tmp/PREFIX_bass.wav, _lead.wav and _drum.wav. A row is
# "BASS | LEAD | DRUMS": BASS the name of a bass pattern and its roots, one bar
# each ("/" and another name go on with that pattern); LEAD the names of the
# lead's phrases, "-" a rest as long as the section; DRUMS one bar's pattern,
# played for every bar of the section.
HOLD="R*16"  # the breakdown's bass: each root held for the bar
mission() {
  local prefix=$1 step=$2 bass=($3) lead=($4) drumgain=$5 row
  shift 5
  local bassnotes=() leadnotes=() drumline=""
  for row in "$@"; do
    local b=${row%%|*} l d tok pat="" count=0
    l=${row#*|}
    d=${l#*|}
    d=${d// /}
    l=${l%%|*}
    for tok in $b; do
      if [ "$tok" = / ]; then pat=""
      elif [ -z "$pat" ]; then pat=${!tok}
      else bassnotes+=($(bars "$pat" "$tok")); count=$((count + 1))
      fi
    done
    for tok in $l; do
      if [ "$tok" = - ]; then leadnotes+=($(rest $((count * 16))))
      else leadnotes+=(${!tok})
      fi
    done
    drumline+=$(rep "$count" "$d")
  done
  voice "$tmp/${prefix}_bass.wav" "${bass[0]}" "$step" "${bass[1]}" "${bassnotes[@]}"
  voice "$tmp/${prefix}_lead.wav" "${lead[0]}" "$step" "${lead[1]}" "${leadnotes[@]}"
  drums "$tmp/${prefix}_drum.wav" "$step" "$drumgain" "$drumline"
}

# ---- Mission one (the ridge): E minor, driving, 138 bpm (steps of ~0.109 s),
# 56 bars, ~98 s: cold bell arpeggios over a pulsing bass.
S=0.109
P1="R . R R U . R . R . R R U . R ."
P2="R . R R U . R . R . R R . . R ."
M1A="b4*4 e5*4 g5*2 f#5*2 e5*4 d5*4 e5*2 d5*2 b4*8 c5*4 b4*4 a4*2 g4*2 a4*4 b4*8 $(rest 8)"
M1B="e5*4 g5*4 a5*2 b5*2 a5*4 g5*4 f#5*2 e5*2 d5*8 e5*4 d5*4 b4*2 a4*2 g4*4 f#4*8 e4*8"
M1C="g5*6 f#5*2 e5*8 c5*6 d5*2 e5*8 b4*6 c5*2 d5*8 f#5*8 d#5*8"
mission m1 $S "bass -7" "lead -13" -5 \
  "P1 e2 e2 c2 d2 e2 e2 g2 d2                                | -               | k...k...k...k..." \
  "P1 e2 e2 c2 d2 e2 e2 g2 d2 / P2 a2 a2 c3 b2 e2 e2 g2 b2   | M1A M1B M1A M1B | k.h.s.hkk.h.s.hh" \
  "P2 c3 c3 a2 a2 g2 g2 b2 b2                                | M1C M1C         | k.h.s.hkk.h.s.hh" \
  "HOLD e2 c2 g2 d2 e2 c2 a2 b2                              | -               | ....h.......h..." \
  "P1 e2 e2 c2 d2 e2 e2 g2 d2 / P2 a2 a2 c3 b2 e2 e2 g2 b2   | M1A M1B M1A M1B | k.hhs.hkk.hhs.ho"
voice "$tmp/m1_bell.wav" pluck $S -15 \
  $(rest 512) \
  $(for ch in "e4 g4 b4 e5" "c4 e4 g4 c5" "g3 b3 d4 g4" "d4 f#4 a4 d5" "e4 g4 b4 e5" "c4 e4 a4 c5" "a3 c4 e4 a4" "b3 d#4 f#4 b4"; do for r in 1 2 3 4; do echo "$ch"; done; done) \
  $(rest 256)
voice "$tmp/m1_stab.wav" pad 0.872 -16 \
  $(rep 6 "e4 c4 d4 e4 a3 c4 d4 b3 ") e4 e4 c4 c4 g3 g3 d4 d4 e4 e4 c4 c4 a3 a3 b3 b3 \
  $(rest 16) $(rep 4 "e4 c4 d4 e4 a3 c4 d4 b3 ")
finish "krvtx - mission one.ogg" 3 "$tmp/m1_bass.wav" "$tmp/m1_lead.wav" "$tmp/m1_bell.wav" "$tmp/m1_stab.wav" "$tmp/m1_drum.wav"

# ---- Mission two (the outpost): C minor, mechanical, 128 bpm (steps of
# ~0.117 s), 56 bars, ~105 s: a square-wave arpeggio machine and a brass lead.
S=0.117
Q1="R . . R . . R . R . . R . R . ."
Q2="R . R . R . R . R . R . R R . R"
arp() {  # arp CHORD...: each chord up and down over two bars
  local ch r
  for ch in "$@"; do
    for r in 1 2 3 4 5 6 7 8; do echo "$ch" | cut -d' ' -f$(( (r - 1) % 4 + 1 )); done
    for r in 1 2 3 4 5 6 7 8; do echo "$ch" | cut -d' ' -f$(( 4 - (r - 1) % 4 )); done
    for r in 1 2 3 4 5 6 7 8; do echo "$ch" | cut -d' ' -f$(( (r - 1) % 4 + 1 )); done
    for r in 1 2 3 4 5 6 7 8; do echo "$ch" | cut -d' ' -f$(( 4 - (r - 1) % 4 )); done
  done
}
M2A="g5*6 f5*2 eb5*4 d5*4 eb5*6 f5*2 g5*8 ab5*6 g5*2 f5*4 eb5*4 d5*8 b4*8"
M2B="c5*6 d5*2 eb5*4 g5*4 f5*6 eb5*2 d5*8 eb5*4 d5*4 c5*4 b4*4 c5*16"
M2C="f5*8 ab5*8 g5*4 f5*4 eb5*8 f5*8 eb5*4 d5*4 b4*16"
mission m2 $S "bass -7" "lead -13" -5 \
  "Q1 c2 c2 ab1 bb1 c2 c2 eb2 g1                                  | -               | k...k...k...k.h." \
  "Q1 c2 c2 ab1 bb1 c2 c2 eb2 g1 f2 f2 ab1 bb1 c2 g1 ab1 g1       | M2A M2B M2A M2B | k..hs..hk.khs.hh" \
  "Q2 f2 f2 eb2 eb2 db2 db2 g1 g1                                 | M2C M2C         | k.hhs.hhk.hhs.oh" \
  "HOLD c2 ab1 bb1 g1 c2 ab1 bb1 g1                               | -               | ..h...h...h...h." \
  "Q2 c2 c2 ab1 bb1 c2 c2 eb2 g1 f2 f2 ab1 bb1 c2 g1 ab1 g1       | M2A M2B M2A M2B | k.hhs.hhk.khs.oh"
voice "$tmp/m2_arp.wav" square $S -17 \
  $(arp "c4 eb4 g4 c5" "ab3 c4 eb4 ab4" "bb3 d4 f4 bb4" "g3 b3 d4 g4") \
  $(arp "c4 eb4 g4 c5" "ab3 c4 eb4 ab4" "bb3 d4 f4 bb4" "g3 b3 d4 g4") \
  $(arp "f3 ab3 c4 f4" "ab3 c4 eb4 ab4" "bb3 d4 f4 bb4" "g3 b3 d4 g4") \
  $(arp "f3 ab3 c4 f4" "eb3 g3 bb3 eb4" "db3 f3 ab3 db4" "g3 b3 d4 g4") \
  $(rest 128) \
  $(arp "c4 eb4 g4 c5" "ab3 c4 eb4 ab4" "bb3 d4 f4 bb4" "g3 b3 d4 g4") \
  $(arp "f3 ab3 c4 f4" "ab3 c4 eb4 ab4" "bb3 d4 f4 bb4" "g3 b3 d4 g4")
voice "$tmp/m2_pad.wav" pad 1.872 -17 $(rest 32) c4 ab3 bb3 g3 c4 ab3 bb3 g3 $(rest 16)
finish "krvtx - mission two.ogg" 4 "$tmp/m2_bass.wav" "$tmp/m2_arp.wav" "$tmp/m2_lead.wav" "$tmp/m2_pad.wav" "$tmp/m2_drum.wav"

# ---- Mission three (the canyon): A Phrygian, dusty and fast, 150 bpm (steps
# of 0.1 s), 56 bars, ~90 s: plucked strings over toms and a rolling bass.
S=0.1
C1="R . . R . . R . R . R . U . R ."
C2="R R . R . R R . R . R R U . R ."
M3A="a4*2 bb4*2 c5*2 e5*4 d5*2 c5*2 bb4*2 a4*16 g4*4 bb4*4 c5*4 bb4*4 a4*16"
M3B="e5*3 f5*1 e5*4 d5*4 c5*4 bb4*3 c5*1 bb4*4 a4*8 g4*2 a4*2 bb4*4 c5*4 d5*4 e5*16"
M3C="d5*4 f5*4 a5*8 g5*4 f5*4 e5*8 f5*4 e5*4 d5*4 c5*4 bb4*8 a4*8"
mission m3 $S "bass -7" "pluck -9" -5 \
  "C1 a1 a1 bb1 a1 a1 a1 g1 bb1                                   | -               | k..k..k.k..k..k." \
  "C1 a1 a1 bb1 a1 g1 g1 bb1 a1 a1 a1 bb1 a1 c2 bb1 g1 a1         | M3A M3B M3A M3B | k.hks.hkk.hks.hh" \
  "C2 d2 d2 c2 c2 bb1 bb1 a1 a1                                   | M3C M3C         | k.kks.kkk.kks.ko" \
  "HOLD a1 bb1 g1 a1 a1 bb1 c2 a1                                 | -               | ....h.......h..h" \
  "C2 a1 a1 bb1 a1 g1 g1 bb1 a1 a1 a1 bb1 a1 c2 bb1 g1 a1         | M3A M3B M3A M3B | k.hks.hkk.hks.ho"
voice "$tmp/m3_drone.wav" pad 1.6 -17 $(rep 24 "a2 ") d3 d3 d3 d3 c3 c3 bb2 bb2 $(rep 3 "a2 bb2 ") a2 a2 $(rep 16 "a2 ")
voice "$tmp/m3_flute.wav" sine $S -12 \
  $(rest 512) \
  a5*16 g5*8 f5*8 e5*16 . . . . . . . . . . . . . . . . \
  d5*8 e5*8 f5*16 e5*32 \
  $(rest 256)
finish "krvtx - mission three.ogg" 5 "$tmp/m3_bass.wav" "$tmp/m3_lead.wav" "$tmp/m3_drone.wav" "$tmp/m3_flute.wav" "$tmp/m3_drum.wav"

# ---- Mission four (the fortress): D minor, a slow heavy march, 112 bpm
# (steps of ~0.134 s), 48 bars, ~103 s: distorted bass, brass and war drums.
S=0.134
F1="R . . . R . R . R . . . R R R ."
F2="R . R . R . R . U . R . R . R ."
M4A="d5*8 a4*4 d5*4 f5*8 e5*4 d5*4 c5*8 a4*8 d5*16"
M4B="f5*8 g5*4 a5*4 bb5*8 a5*4 g5*4 a5*8 f5*8 e5*16"
M4C="g5*8 f5*4 e5*4 f5*8 e5*4 d5*4 e5*8 c#5*8 a4*16"
mission m4 $S "dist -10" "lead -12" -4 \
  "F1 d2 d2 bb1 a1                                                | -               | k...s...k.k.s..." \
  "F1 d2 d2 bb1 a1 d2 d2 c2 a1 g1 g1 bb1 a1 d2 c2 bb1 a1          | M4A M4B M4A M4C | k..ks..kk.kks.s." \
  "F2 g1 g1 bb1 bb1 c2 c2 a1 a1                                   | M4B M4C         | k.k.s.k.k.k.s.so" \
  "HOLD d2 bb1 c2 a1                                              | -               | k.......k......." \
  "F2 d2 d2 bb1 a1 d2 d2 c2 a1 g1 g1 bb1 a1 d2 c2 bb1 a1          | M4A M4B M4A M4C | kk.ks.kkk.kks.so"
voice "$tmp/m4_choir.wav" pad 2.144 -15 \
  d3 bb2 d3 bb2 $(rep 2 "d3 bb2 c3 a2 d3 c3 bb2 a2 ") g2 g2 bb2 bb2 c3 c3 a2 a2 \
  d3 bb2 c3 a2 $(rep 2 "d3 bb2 c3 a2 d3 c3 bb2 a2 ")
finish "krvtx - mission four.ogg" 6 "$tmp/m4_bass.wav" "$tmp/m4_lead.wav" "$tmp/m4_choir.wav" "$tmp/m4_drum.wav"

# ---- Boss: D minor, heavy, 150 bpm (steps of 0.1 s), ~26 s.
S=0.1
voice "$tmp/b_bass.wav" dist $S -9 \
  $(for b in d2 d2 d2 f2 d2 d2 c2 a1; do echo "$b $b . $b $b . $b $b $b . $b $b . $b . $b"; done) \
  $(for b in bb1 bb1 c2 c2 d2 d2 e2 a1; do echo "$b $b . $b $b . $b $b $b . $b $b . $b . $b"; done)
voice "$tmp/b_lead.wav" lead $S -12 \
  $(printf '. %.0s' $(seq 1 64)) \
  d5*4 a4*4 d5*2 e5*2 f5*4 e5*4 d5*4 c5*4 a4*4 \
  d5*4 a4*4 d5*2 e5*2 f5*4 g5*4 a5*4 g5*4 e5*4 \
  f5*4 e5*4 d5*4 c#5*4 d5*4 e5*4 f5*8 g5*4 f5*4 e5*4 d5*4 c#5*8 a4*8 \
  bb4*4 c5*4 d5*4 e5*4 f5*8 e5*8 d5*16 c#5*16
voice "$tmp/b_pad.wav" pad 1.6 -16 d3 bb2 c3 a2 d3 bb2 c3 a2 bb2 c3 d3 a2 bb2 c3 d3 a2
drums "$tmp/b_drum.wav" $S -4 "$(printf 'kkh.skhkk.hks.hh%.0s' $(seq 1 16))"
finish "krvtx - boss.ogg" 7 "$tmp/b_bass.wav" "$tmp/b_lead.wav" "$tmp/b_pad.wav" "$tmp/b_drum.wav"

# ---- Level cleared: a short fanfare in C, then a held chord (~7 s).
voice "$tmp/c_lead.wav" lead 0.15 -10 g4 c5 e5 g5*2 . e5 g5*3 . a5 g5 f5 e5 d5 e5*2 c5*2 g5*4 c6*12 . . . . . . . . . . . . . . . . . . . . . . . .
voice "$tmp/c_pad.wav" pad 1.2 -12 c4 f3 g3 c4 c4 .
voice "$tmp/c_bass.wav" bass 0.3 -9 c2 c2 c3 c2 f2 f2 g2 g2 c2*4 c2*8 . .
drums "$tmp/c_drum.wav" 0.15 -8 "k.s.k.s.k.kss.oks.s.k.......o..........................."
finish "krvtx - level cleared.ogg" 8 "$tmp/c_lead.wav" "$tmp/c_pad.wav" "$tmp/c_bass.wav" "$tmp/c_drum.wav"

# ---- Game over: slow falling line in A minor (~8 s).
voice "$tmp/g_lead.wav" triangle 0.4 -8 e5*2 d5 c5 b4*2 a4 g#4 a4*6 . . . . . . . .
voice "$tmp/g_pad.wav" pad 1.6 -10 a3 f3 e3 a2 .
voice "$tmp/g_bass.wav" sine 1.6 -6 a1 f1 e1 a1 .
finish "krvtx - game over.ogg" 9 "$tmp/g_lead.wav" "$tmp/g_pad.wav" "$tmp/g_bass.wav"

# ---- The effects demo's drum-and-bass loop.
sox -n -r $RATE -c 1 "$tmp/kick.wav" synth 0.25 sine 120-40 fade 0 0.25 0.2 gain -3
sox -n -r $RATE -c 1 "$tmp/hat.wav" synth 0.125 whitenoise highpass 6000 gain -6 fade 0 0.125 0.1 gain -12
sox -n -r $RATE -c 1 "$tmp/rest.wav" trim 0 0.125
sox "$tmp/kick.wav" "$tmp/hat.wav" "$tmp/rest.wav" "$tmp/hat.wav" "$tmp/rest.wav" \
    "$tmp/kick.wav" "$tmp/hat.wav" "$tmp/hat.wav" "$tmp/drums.wav"
sox -n -r $RATE -c 1 "$tmp/bass.wav" synth 0.5 square 55 synth 0.5 square 55 : synth 0.5 square 65.4 : \
    synth 0.5 square 49 : synth 0.5 square 55 gain -18
sox "$tmp/drums.wav" "$tmp/drums.wav" "$tmp/d2.wav"
sox -m "$tmp/d2.wav" "$tmp/bass.wav" "$tmp/bar.wav" trim 0 2
sox "$tmp/bar.wav" "$tmp/loop.wav" repeat 3
sox "$tmp/loop.wav" -b 16 -e signed-integer -c 2 "$tmp/loop2.wav"
oggenc -Q -q 0 -s 10 -o "$out/krvtx - drumvortex.ogg" "$tmp/loop2.wav"
