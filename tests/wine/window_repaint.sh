#!/usr/bin/env bash
# Runs the cross-built main window repaint tests under wine, in a private copy of the prefix.
source "$(dirname "$0")/wine_lib.sh"

cp "$FLINTWISE_WIN_BUILD_DIR/platform/win/window_repaint_test.exe" "$app/"
(cd "$app" && wine window_repaint_test.exe)
