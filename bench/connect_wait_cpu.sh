#!/usr/bin/env bash
# CPU time flintwise-gtk uses during 10 s of a connect wait that no firmware answers: the wait must
# block in its reads, not spin. Prints figures; asserts nothing.
source "$E2E_DIR/lib.sh"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

start_sim --never-g --max-seconds 60
start_gtk
select_port_and_rate
click "name=ButtonConnect "
wait_probe "name=ButtonConnect .*label=Waiting... Disconnect$"
hz=$(getconf CLK_TCK)
before=$(cpu_ticks "$GTK_PID")
sleep 10
after=$(cpu_ticks "$GTK_PID")
awk -v t=$((after - before)) -v hz="$hz" \
  'BEGIN { printf "flintwise-gtk in 10 s of an unanswered connect wait: %.2f s CPU (%.1f %% of one core)\n", t / hz, t / hz * 10 }'
