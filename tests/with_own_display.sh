#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own:
# with_own_display.sh [--screen WIDTHxHEIGHT] PROGRAM ARGS...
set -uo pipefail
source "$(dirname "$0")/own_display.sh"
screen=1280x1024
if [ "${1:-}" = --screen ]; then
  screen=$2
  shift 2
fi
own_display_start "$screen" || exit 1
"$@"
status=$?
own_display_stop
exit $status
