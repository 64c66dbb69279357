#!/usr/bin/env bash
# Makes the intro movie data/tfp.mpg: four seconds of a fighter streaking over
# a star field and the title flaring up, drawn frame by frame with PIL, with a
# synthesised whoosh and chord from sox. MPEG-1 video and MP2 audio in an MPEG
# program stream, the format the intro player decodes. The output is committed;
# run again to remake it byte for byte: the noise is seeded (sox -R), the
# encoders run on one thread in their bit-exact modes, and the file carries no
# metadata, encoder names or dates. An optional argument names another folder
# to write tfp.mpg into.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/data}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

PYTHONPATH="$root/scripts" /usr/bin/python3 - "$tmp" <<'EOF'
import math
import random
import sys

from PIL import Image, ImageDraw

import art_common as A

out = sys.argv[1]
W, H, FRAMES = 320, 240, 100
sky = A.starfield(W, H, seed=5, count=260)
rnd = random.Random(3)
stars = [(rnd.uniform(0, W), rnd.uniform(0, H), rnd.uniform(2, 9)) for _ in range(70)]
for f in range(FRAMES):
    t = f / 25.0
    img = sky.copy()
    d = ImageDraw.Draw(img)
    # streaking foreground stars
    for x, y, v in stars:
        xx = (x - v * f * 3) % W
        d.line([(xx, y), (xx + v * 2, y)], fill=(150, 170, 220))
    # the fighter crosses from the left, then climbs away
    sx = -70 + 112 * t
    sy = 160 - max(0.0, t - 1.6) * 32
    A.ship(d, sx, sy, 0.65)
    img = A.flame(img, sx - 44, sy, 32 + 8 * math.sin(f), 7)
    if t > 1.8:
        a = min(1.0, (t - 1.8) / 0.6)
        title = Image.new("RGB", (W, H), (0, 0, 0))
        A.chrome_text(title, (W // 2, 88), "VORTAXE", 52, top=(255, 255, 240), bottom=(40, 150, 255),
                      outline=(0, 10, 40))
        mask = title.convert("L").point(lambda v: 255 if v > 8 else 0).point(lambda v: int(v * a))
        img.paste(title, (0, 0), mask)
        if t < 2.6:
            img = A.glow(img, (W // 2, 88), 96 * (1 - (t - 1.8) / 0.8) + 10, (120, 180, 255), 0.8)
    img.save("%s/f%03d.png" % (out, f))
EOF

# Sound: a rising whoosh while the ship passes, then a bright chord with the title.
sox -R -n -r 44100 -c 1 "$tmp/whoosh.wav" synth 1.8 pinknoise band -n 1200 800 fade q 0.3 1.8 0.8 gain -8
sox -R -n -r 44100 -c 1 "$tmp/chord.wav" synth 2.2 sawtooth 220 sawtooth 277.2 sawtooth 329.6 gain -6 \
    lowpass 2500 fade 0.02 2.2 1.4 gain -14
sox -R -n -r 44100 -c 1 "$tmp/boom.wav" synth 0.6 sine 90-30 fade 0 0.6 0.5 gain -4
sox -R -m "$tmp/chord.wav" "$tmp/boom.wav" "$tmp/tail.wav"
sox -R "$tmp/whoosh.wav" "$tmp/tail.wav" -c 2 "$tmp/track.wav" pad 0 0.1 trim 0 4

ffmpeg -hide_banner -loglevel error -nostdin -y -threads 1 -framerate 25 -i "$tmp/f%03d.png" \
    -i "$tmp/track.wav" -map 0:v -map 1:a -map_metadata -1 -map_chapters -1 -threads 1 \
    -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
    -c:v mpeg1video -q:v 10 -g 25 -bf 0 -pix_fmt yuv420p -c:a mp2 -b:a 96k -ar 44100 -shortest \
    -f mpeg "$out/tfp.mpg"
