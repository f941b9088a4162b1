#!/usr/bin/env bash
# Runs the cross-built log view tests under wine, in a private copy of the prefix.
source "$(dirname "$0")/wine_lib.sh"

cp "$FLINTWISE_WIN_BUILD_DIR/platform/win/log_view_test.exe" "$app/"
(cd "$app" && wine log_view_test.exe)
