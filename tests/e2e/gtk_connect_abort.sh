#!/usr/bin/env bash
# A firmware that never answers: the connect wait stays live, and a second click on the button,
# which reads "Waiting... Disconnect", ends it at once.
source "$E2E_DIR/lib.sh"

start_sim --never-g --max-seconds 120
start_gtk
select_port_and_rate
click "name=ButtonConnect "
wait_probe "name=ButtonConnect .*label=Waiting... Disconnect$"
sleep 2
# The window still answers while it waits: the probe's view is fresh, and the click is taken.
click "name=ButtonConnect "
wait_history 'Waiting MCU response...\\nDisconnected.$' 10
wait_probe "name=ButtonConnect .*label=Connect$" 5
wait_probe "name=ButtonStartBootloader .*sensitive=1" 5
sleep 1
history_matches 'Waiting MCU response...\\nDisconnected.$' || fail "more lines followed Disconnected."
echo "PASS"
