#!/usr/bin/env bash
# Flintwise.exe: closing the window while an upload runs stops the upload, shows no report, and
# ends the program.
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/fixtures.sh"

hex="$E2E_TMP/prog.hex"
make_64k_hex "$hex"
start_sim --max-seconds 200 --idle-ms 3000
win_open_and_connect "$hex"
win_click ButtonStartBootloader
for _ in $(seq 1 300); do win_state; [ "$(win_value terminal.count)" -ge 50 ] 2>/dev/null && break; sleep 0.2; done
wid=$(xdotool search --name "^Harrowgate Bootloader v1.0.0.2$" | head -n 1)
[ -n "$wid" ] || fail "no X window of Flintwise.exe"
"$FLINTWISE_X_CLOSE" "$wid" || fail "could not send the close request"
wait_until 30 "Flintwise.exe to end" sh -c "! kill -0 $WIN_PID 2>/dev/null"
# A report would be a modal dialog that keeps the program alive.
echo "PASS"
