#!/usr/bin/env bash
# Flintwise.exe: the device vanishes mid-upload; the error dialog names the port, and Stop and
# Disconnect then bring the window back to idle.
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/fixtures.sh"

hex="$E2E_TMP/prog.hex"
make_64k_hex "$hex"
start_sim --vanish-after 200 --max-seconds 200
win_open_and_connect "$hex"
win_click ButtonStartBootloader
error=$(win_dialog) || fail "no error dialog"
echo "$error"
grep -q "COM1" <<<"$error" || fail "the error does not name the port"
win_state
[ "$(win_control_text ButtonStartBootloader)" = "Stop uploading" ] || fail "the upload button should still read Stop uploading"
win_click ButtonStartBootloader
for _ in $(seq 1 100); do win_state; [ "$(win_control_text ButtonStartBootloader)" = "Begin uploading" ] && break; sleep 0.2; done
[ "$(win_control_text ButtonStartBootloader)" = "Begin uploading" ] || fail "Stop did not reset the upload button"
[ "$(win_control_enabled ButtonConnect)" = 1 ] || fail "the connect button stayed disabled"
win_click ButtonConnect
wait_win_history 'Disconnected.$' 30
[ "$(win_control_text ButtonConnect)" = "Connect" ] || fail "the connect button does not read Connect"
echo "PASS"
