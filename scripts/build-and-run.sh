#!/usr/bin/env bash
# SPDX-License-Identifier: BSL-1.0
# From a fresh clone on a fresh Debian machine: installs the dependencies,
# builds, installs both bundles for the current user (~/.lv2) and the renderer
# (~/.local/bin), shows that LV2 hosts find the plug-ins in the build tree and
# installed, renders the demo through the installed phaser, then a stereo demo
# driven by the LFO phase generator in a third-party host (lv2file), and draws
# their spectrograms.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVEL_LV2_INSTALL_DIR="$HOME/.lv2"
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" --prefix "$HOME/.local"

setting() { cmake -L -N "$build" | sed -n "s/^$1:STRING=//p"; }
uri=$(setting ORVEL_PLUGIN_URI)
lfo_uri=$(setting ORVEL_LFO_PHASE_URI)

echo
echo "== Both plug-ins in the build tree (LV2_PATH=$build/lv2:/usr/lib/lv2)"
for plugin in "$uri" "$lfo_uri"; do
  LV2_PATH="$PWD/$build/lv2:/usr/lib/lv2" lv2info "$plugin" | grep -E '^	(Name|Bundle):'
done

# Without LV2_PATH, lv2info searches where hosts search by default.
for plugin in "$uri" "$lfo_uri"; do
  echo
  echo "== The installed plug-in as LV2 hosts see it (lv2info $plugin)"
  env -u LV2_PATH lv2info "$plugin"
done

# No --bundle: the renderer finds the installed copy through the LV2 path,
# as any host would.
demo="$build/demo"
mkdir -p "$demo"
echo
echo "== Rendering the demo through the installed bundle"
"$build/tools/render/orvel-phaser-render" --demo "$demo/orvel-phaser-demo.wav"
sox -V1 "$demo/orvel-phaser-demo.wav" -n rate 12k \
  spectrogram -x 960 -y 361 -z 80 \
  -t "Orvel phaser Ext: demo render, LFO 0.5 Hz, default settings" \
  -c "orvel-phaser-render --demo" -o "$demo/orvel-phaser-demo.png"

# The generator drives the phaser as in a host's chain: audio into
# "Orvel LFO phase", its output 1 (the audio) and output 2 (the phase ramp)
# into the phaser's inputs 1 and 2; the right side's generator runs a quarter
# cycle ahead. lv2file sends no transport, so the generators run free at
# 0.5 Hz. The dry signal is the renderer's demo passed through the bypassed
# phaser, which copies it exactly. lv2file would limit samples to [-1, 1]
# without --ignore-clipping; the files are floating point.
echo
echo "== Rendering a stereo demo driven by the installed generator, through lv2file"
"$build/tools/render/orvel-phaser-render" --quiet --set lv2_enabled=0 --demo "$demo/dry.wav"
for side in left:0 right:0.25; do
  name=${side%%:*}
  lv2file --ignore-clipping -i "$demo/dry.wav" -o "$demo/$name-with-phase.wav" \
    -c 1:lv2_audio_in_1 -p rate:0.5 -p "offset:${side#*:}" "$lfo_uri" >/dev/null
  lv2file --ignore-clipping -i "$demo/$name-with-phase.wav" -o "$demo/$name.wav" \
    -c 1:lv2_audio_in_1 -c 2:lv2_audio_in_2 "$uri" >/dev/null
done
sox -V1 -M "$demo/left.wav" "$demo/right.wav" "$demo/orvel-lfo-stereo-demo.wav"
rm -f "$demo/dry.wav" "$demo"/{left,right}-with-phase.wav "$demo"/{left,right}.wav
sox -V1 "$demo/orvel-lfo-stereo-demo.wav" -n rate 12k \
  spectrogram -x 960 -Y 722 -z 80 \
  -t "Orvel LFO phase driving Orvel phaser Ext: 0.5 Hz, right side offset 0.25" \
  -c "lv2file: Orvel LFO phase -> Orvel phaser Ext" -o "$demo/orvel-lfo-stereo-demo.png"

echo
echo "Rendered:    $demo/orvel-phaser-demo.wav"
echo "Spectrogram: $demo/orvel-phaser-demo.png"
echo "Stereo demo: $demo/orvel-lfo-stereo-demo.wav"
echo "Spectrogram: $demo/orvel-lfo-stereo-demo.png"
echo "Renderer:    $HOME/.local/bin/orvel-phaser-render (try --help)"
