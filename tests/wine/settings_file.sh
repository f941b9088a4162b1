#!/usr/bin/env bash
# Runs the cross-built tests of Settings.ini on disk under wine, in a private copy of the prefix.
source "$(dirname "$0")/wine_lib.sh"

cp "$FLINTWISE_WIN_BUILD_DIR/tests/win/settings_file_test.exe" "$app/"
(cd "$app" && wine settings_file_test.exe)
