#!/usr/bin/env bash
# Runs the cross-built tests of the hidden application window under wine, in a private copy of
# the prefix. A session's end that follows a gone window's pointer ends the process, with exit
# code 0, in the middle of a test: GoogleTest removes this file only when its run has finished.
source "$(dirname "$0")/wine_lib.sh"

cp "$FLINTWISE_WIN_BUILD_DIR/platform/win/application_window_test.exe" "$app/"
unfinished="$tmp/unfinished"
(cd "$app" && TEST_PREMATURE_EXIT_FILE="$(winpath "$unfinished")" wine application_window_test.exe)
[ ! -e "$unfinished" ] || fail "application_window_test.exe ended before its tests had run"
