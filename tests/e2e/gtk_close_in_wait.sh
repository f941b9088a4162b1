#!/usr/bin/env bash
# Closing the window while an upload runs: the upload stops, no report is shown, and the program
# ends by itself.
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/fixtures.sh"

hex="$E2E_TMP/prog.hex"
make_64k_hex "$hex"
start_sim --record "$E2E_TMP/record.bin" --max-seconds 120 --idle-ms 2000
start_gtk
gtk_open_and_connect "$hex"
click "name=ButtonStartBootloader "
wait_probe "name=MemoTerminalWindow .* lines=[0-9][0-9][0-9]" 60
wid=$(xdotool search --name "^Harrowgate Bootloader v1.00$" | head -n 1)
"$FLINTWISE_X_CLOSE" "$wid" || fail "could not send the close request"
wait_until 20 "flintwise-gtk to end" sh -c "! kill -0 $GTK_PID 2>/dev/null"
grep -q "Uploading program" "$E2E_TMP/probe" && fail "a report was shown"
true
echo "PASS"
