#!/usr/bin/env bash
# SPDX-License-Identifier: BSL-1.0
# Renders the demos of a build into OUTPUT_DIR (BUILD_DIR/demo by default),
# with the plug-ins hosts find on the LV2 path (LV2_PATH, or the default
# one): the renderer's demo signal through the phaser, then the same signal
# in stereo as a host chain makes it, the LFO phase generator driving the
# phaser on each side in lv2file, and the spectrograms of both.
# Usage: scripts/render-demos.sh BUILD_DIR [OUTPUT_DIR]
set -euo pipefail

build=$1
demo=${2:-$build/demo}
renderer="$build/tools/render/orvel-phaser-render"
setting() { cmake -L -N "$build" | sed -n "s/^$1:STRING=//p"; }
uri=$(setting ORVEL_PLUGIN_URI)
lfo_uri=$(setting ORVEL_LFO_PHASE_URI)
mkdir -p "$demo"

# No --bundle: the renderer finds the plug-in through the LV2 path, as any
# host would.
echo "== Rendering the demo"
"$renderer" --demo "$demo/orvel-phaser-demo.wav"
sox -V1 "$demo/orvel-phaser-demo.wav" -n rate 12k \
  spectrogram -x 960 -y 361 -z 80 \
  -t "Orvel phaser Ext: demo render, LFO 0.5 Hz, default settings" \
  -c "orvel-phaser-render --demo" -o "$demo/orvel-phaser-demo.png"

# The generator drives the phaser as in a host's chain: audio into
# "Orvel LFO phase", its output 1 (the audio) and output 2 (the phase ramp)
# into the phaser's inputs 1 and 2; the right side's generator runs a quarter
# cycle ahead. lv2file sends no transport, so the generators run free at
# 0.5 Hz. The dry signal is the renderer's demo passed through the bypassed
# phaser, which copies it exactly. The files are floating point: lv2file
# writes the input's format, and would limit samples to [-1, 1] without
# --ignore-clipping. FFmpeg joins the sides without changing a sample (sox
# would round those near 0 and clip those above full scale).
echo "== Rendering a stereo demo driven by the LFO phase generator, through lv2file"
"$renderer" --quiet --set lv2_enabled=0 --demo "$demo/dry.wav"
for side in left:0 right:0.25; do
  name=${side%%:*}
  lv2file --ignore-clipping -i "$demo/dry.wav" -o "$demo/$name-with-phase.wav" \
    -c 1:lv2_audio_in_1 -p rate:0.5 -p "offset:${side#*:}" "$lfo_uri" >/dev/null
  lv2file --ignore-clipping -i "$demo/$name-with-phase.wav" -o "$demo/$name.wav" \
    -c 1:lv2_audio_in_1 -c 2:lv2_audio_in_2 "$uri" >/dev/null
done
ffmpeg -loglevel error -y -i "$demo/left.wav" -i "$demo/right.wav" \
  -filter_complex amerge=inputs=2 -c:a pcm_f32le "$demo/orvel-lfo-stereo-demo.wav"
rm -f "$demo/dry.wav" "$demo"/{left,right}-with-phase.wav "$demo"/{left,right}.wav
sox -V1 "$demo/orvel-lfo-stereo-demo.wav" -n rate 12k \
  spectrogram -x 960 -Y 722 -z 80 \
  -t "Orvel LFO phase driving Orvel phaser Ext: 0.5 Hz, right side offset 0.25" \
  -c "lv2file: Orvel LFO phase -> Orvel phaser Ext" -o "$demo/orvel-lfo-stereo-demo.png"
