#!/usr/bin/env bash
# flintwise-gtk connects to the simulated firmware as a user does it: port, rate, Connect.
source "$E2E_DIR/lib.sh"

start_sim --no-upload
start_gtk
select_port_and_rate
click "name=ButtonConnect "
wait_history 'Waiting MCU response...\\nConnected.$'
summary=$(wait_sim 30)
echo "simulator: $summary"
grep -q "r_count=1" <<<"$summary" || fail "the firmware did not receive exactly one r: $summary"
probe_has "label=Disconnect$" || fail "the connect button does not read Disconnect"
echo "PASS"
