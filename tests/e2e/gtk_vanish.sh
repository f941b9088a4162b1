#!/usr/bin/env bash
# The device vanishes mid-upload: the error dialog, then Stop and Disconnect bring the window back
# to idle.
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/fixtures.sh"

hex="$E2E_TMP/prog.hex"
make_64k_hex "$hex"
start_sim --vanish-after 300 --max-seconds 120
start_gtk
gtk_open_and_connect "$hex"
click "name=ButtonStartBootloader "
wait_probe "type=GtkMessageDialog" 60
grep -q "type=GtkLabel.*label=/dev/ttyS0: " "$E2E_TMP/probe" || fail "the error dialog does not name the device"
click "type=GtkButton.*label=gtk-ok"
wait_until 10 "the error dialog to close" sh -c "! grep -q 'type=GtkMessageDialog' '$E2E_TMP/probe'"
probe_has "name=ButtonStartBootloader .*label=Stop upload$" || fail "the upload button should still read Stop upload"
click "name=ButtonStartBootloader "
wait_probe "name=ButtonStartBootloader .*label=Begin upload$" 10
wait_probe "name=ButtonConnect .*sensitive=1" 10
click "name=ButtonConnect "
wait_history 'Disconnected.$' 10
wait_probe "name=ButtonConnect .*label=Connect$" 10
echo "PASS"
