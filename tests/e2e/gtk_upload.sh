#!/usr/bin/env bash
# flintwise-gtk uploads a HEX file chosen in its file dialog to the simulated firmware; what the
# firmware receives must be the flash image followed by 63 bytes 0xFF.
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/fixtures.sh"

prepare_upload "${1:?pic16 or 64k}"
hex=$HEX length=$LENGTH
start_gtk
gtk_open_and_connect "$hex"
click "name=ButtonStartBootloader "
wait_probe "label=Uploading program has finished.$" 240
click_ok
wait_probe "label=Uploading program \"$hex\" has finished with success.$" 30
click_ok
wait_history 'Uploading...\\nFinishing...\\nCompleted successfully.\\nDisconnected.$' 30
summary=$(wait_sim 30)
check_upload_record "$summary"
probe_has "name=MemoTerminalWindow .* lines=$length " || fail "the terminal log does not hold one line per image byte"
probe_has "name=ButtonStartBootloader .*label=Begin upload$" || fail "the upload button was not reset"
echo "PASS"
