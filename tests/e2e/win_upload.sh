#!/usr/bin/env bash
# Flintwise.exe under wine uploads a HEX file named on its command line to the simulated firmware
# on COM1, clicked as a user clicks; the firmware must receive the flash image and 63 bytes 0xFF.
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/fixtures.sh"

prepare_upload "${1:?pic16 or 64k}"
hex=$HEX length=$LENGTH
win_open_and_connect "$hex"
win_click ButtonStartBootloader
# The probe waits 30 s for a dialog at a time; a long upload needs several such waits.
report=
for _ in $(seq 1 40); do
  report=$(win_dialog 2>/dev/null) && break
  report=
done
[ -n "$report" ] || fail "no report"
echo "$report"
grep -q "Uploading program has finished." <<<"$report" || fail "not the finished report"
wait_win_history 'Uploading...\\nFinishing...\\nCompleted successfully.\\nDisconnected.$' 60
summary=$(wait_sim 30)
check_upload_record "$summary"
win_state
[ "$(awk -F'\t' '$1 == "terminal.count" { print $2 }' "$E2E_TMP/wstate")" = "$length" ] \
  || fail "the terminal log does not hold one line per image byte"
echo "PASS"
