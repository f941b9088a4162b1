#!/usr/bin/env bash
# Saves the window at start, at the narrow and at the full width, and the Setup dialog of Change
# Settings, as PNG files in the build dir.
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

probe click ButtonSetupPort
probe setup >"$tmp/setup" || fail "no Setup dialog"
read -r x y w h < <(awk -F'\t' '$1 == "setup.screen" && $2 == "dialog" { print $3, $4, $5, $6 }' "$tmp/setup")
sleep 1
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/windows-setup.png" || fail "import failed"
probe setup close
echo PASS
