#!/usr/bin/env bash
# SPDX-License-Identifier: BSL-1.0
# From a fresh clone on a fresh Debian machine: installs the dependencies,
# builds with the default preset (the build scripts/test.sh tests), installs
# every bundle for the current user (~/.lv2) and the renderer
# (~/.local/bin), shows that LV2 hosts find the plug-ins in the build tree
# and installed, and renders the demos through the installed plug-ins
# (scripts/render-demos.sh): the phaser alone, and a stereo demo driven by
# the LFO phase generator in a third-party host (lv2file).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake --preset default
cmake --build --preset default -j "$(nproc)"
build=build # the default preset's build directory

# Where things go for one user is chosen when installing, not configuring:
# the renderer under ~/.local, each bundle folder (install component
# <bundle>-user, the bundle alone) into ~/.lv2, which hosts search.
cmake --install "$build" --prefix "$HOME/.local" --component orvel-phaser-render
for bundle in "$build"/lv2/*.lv2; do
  cmake --install "$build" --prefix "$HOME/.lv2" --component "$(basename "$bundle" .lv2)-user"
done

setting() { cmake -L -N "$build" | sed -n "s/^$1:STRING=//p"; }
plugins=("$(setting ORVEL_PHASER_URI)" "$(setting ORVEL_PHASER_STEREO_URI)"
         "$(setting ORVEL_PLUGIN_URI)" "$(setting ORVEL_LFO_PHASE_URI)")

echo
echo "== The plug-ins in the build tree (LV2_PATH=$build/lv2:/usr/lib/lv2)"
for plugin in "${plugins[@]}"; do
  LV2_PATH="$PWD/$build/lv2:/usr/lib/lv2" lv2info "$plugin" | grep -E '^	(Name|Bundle):'
done

# Without LV2_PATH, lv2info searches where hosts search by default.
for plugin in "${plugins[@]}"; do
  echo
  echo "== The installed plug-in as LV2 hosts see it (lv2info $plugin)"
  env -u LV2_PATH lv2info "$plugin"
done

echo
env -u LV2_PATH scripts/render-demos.sh "$build"

demo="$build/demo"
echo
echo "Rendered:    $demo/orvel-phaser-demo.wav"
echo "Spectrogram: $demo/orvel-phaser-demo.png"
echo "Stereo demo: $demo/orvel-lfo-stereo-demo.wav"
echo "Spectrogram: $demo/orvel-lfo-stereo-demo.png"
echo "Renderer:    $HOME/.local/bin/orvel-phaser-render (try --help)"
# Debian's ~/.profile puts ~/.local/bin on the PATH at login, if it exists
# then: not yet in the session that first made it.
case ":$PATH:" in
  *":$HOME/.local/bin:"*) ;;
  *) echo "             ~/.local/bin is not on your PATH yet: log in again, or run"
     echo "             export PATH=\"\$HOME/.local/bin:\$PATH\"" ;;
esac
