#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own: with_own_display.sh PROGRAM ARGS...
set -uo pipefail
source "$(dirname "$0")/own_display.sh"
own_display_start || exit 1
"$@"
status=$?
own_display_stop
exit $status
