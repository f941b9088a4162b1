#!/usr/bin/env bash
# Runs the cross-built tests of the window placement under wine, in a private copy of the prefix.
source "$(dirname "$0")/wine_lib.sh"

cp "$FLINTWISE_WIN_BUILD_DIR/tests/win/window_placement_test.exe" "$app/"
(cd "$app" && wine window_placement_test.exe)
