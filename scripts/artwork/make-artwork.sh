#!/usr/bin/env bash
# Draws the artwork into resources/artwork (needs Qt 6 Gui development files and pkg-config).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
c++ -std=c++20 -O1 -fPIC -Wall -Wextra -DQT_NO_CAST_FROM_ASCII -o "$work/draw-artwork" "$here/DrawArtwork.cpp" \
    $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/draw-artwork" "$top/resources/artwork"
ls -1 "$top/resources/artwork"
