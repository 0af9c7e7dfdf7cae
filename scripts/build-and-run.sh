#!/usr/bin/env bash
# SPDX-License-Identifier: BSL-1.0
# From a fresh clone on a fresh Debian machine: installs the dependencies,
# builds, installs the bundle for the current user (~/.lv2) and the renderer
# (~/.local/bin), shows that LV2 hosts find the plug-in, renders the demo
# through the installed bundle and draws its spectrogram.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVEL_LV2_INSTALL_DIR="$HOME/.lv2"
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" --prefix "$HOME/.local"

uri=$(cmake -L -N "$build" | sed -n 's/^ORVEL_PLUGIN_URI:STRING=//p')

echo
echo "== The installed plug-in as LV2 hosts see it (lv2info $uri)"
lv2info "$uri"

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

echo
echo "Rendered:    $demo/orvel-phaser-demo.wav"
echo "Spectrogram: $demo/orvel-phaser-demo.png"
echo "Renderer:    $HOME/.local/bin/orvel-phaser-render (try --help)"
