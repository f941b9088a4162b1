#!/usr/bin/env bash
# flintwise-gtk connects to the simulated firmware as a user does it: port, rate, Connect.
source "$E2E_DIR/lib.sh"

start_sim --no-upload
start_gtk
click "name=ComboBox_Port "
wait_probe "label=/dev/ttyS0$"
click "label=/dev/ttyS0$"
click "name=ComboBox_Baudrate "
wait_probe "label=115200$"
click "label=115200$"
click "type=GtkButton.*label=Connect$"
wait_until 30 "Connected. in the history" sh -c "grep -q 'Waiting MCU response...\\\\nConnected.' '$E2E_TMP/probe'"
summary=$(wait_sim 30)
echo "simulator: $summary"
grep -q "r_count=1" <<<"$summary" || fail "the firmware did not receive exactly one r: $summary"
probe_has "label=Disconnect$" || fail "the connect button does not read Disconnect"
echo "PASS"
