#!/usr/bin/env bash
# Saves the window at start, at the narrow and at the full width, as PNG files in the build dir.
source "$(dirname "$0")/wine_lib.sh"
out=${FLINTWISE_SCREENSHOT_DIR:?FLINTWISE_SCREENSHOT_DIR is not set}
mkdir -p "$out"

# Crops the screen to the client area (without a window manager wine draws no frame).
shoot() {
  read_state
  local x y w h
  x=$(state_value window.client 1); y=$(state_value window.client 2)
  w=$(state_value window.client 3); h=$(state_value window.client 4)
  sleep 1  # let the last repaint land
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$1" || fail "import failed"
  [ -s "$1" ] || fail "empty screenshot $1"
}

start_app
shoot "$out/windows-narrow.png"
probe click AdvGlowButton1
wait_state "the full width" '$1 == "window.rect" && $4 == 688'
shoot "$out/windows-full.png"
echo PASS
