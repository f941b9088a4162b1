#!/usr/bin/env bash
# How long Flintwise.exe under wine waits for a firmware that never answers: the wait counts
# 0x50000 polls, so its length in time is the polls' speed. Prints figures; asserts nothing.
source "$E2E_DIR/lib.sh"

start_sim --never-g --max-seconds 1500
start_win
win_click ButtonConnect
wait_win_history 'Waiting MCU response...$' 30
start=$(date +%s.%N)
wait_win_history 'Waiting MCU response...\\nDisconnected.$' 1500
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "Flintwise.exe unanswered connect wait (327680 polls): %.1f s, %.1f us per poll\n", e - s, (e - s) / 327680 * 1e6 }'
