#!/usr/bin/env bash
# The port setup dialog, opened over a window by a small host and used from outside as a user
# would: its lists and presets, OK with changed picks, and the three ways of cancelling.
source "$(dirname "$0")/wine_lib.sh"
cp "$FLINTWISE_WIN_BUILD_DIR/tests/win/setup_dialog_host.exe" "$app/"

# start_host ARGS...: the host with a dialog open; $tmp/setup holds the probe's view of it.
start_host() {
  (cd "$app" && exec wine setup_dialog_host.exe "$@" >"$tmp/host.out" 2>&1) &
  host_pid=$!
  [ "$1" = --destroy-owner ] || probe setup >"$tmp/setup" || fail "the Setup dialog did not open"
}
# finish_host: waits for the host to end; its report is in $tmp/host.out.
finish_host() {
  local i
  for i in $(seq 1 100); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$host_pid" || fail "the host failed: $(cat "$tmp/host.out")"
  tr -d '\r' <"$tmp/host.out" >"$tmp/host.txt"
}
reported() { awk -v k="$1" '$1 == k { print $2 }' "$tmp/host.txt"; }
setup_value() { awk -F'\t' -v k="$1" -v n="$2" -v c="$3" '$1 == k && $2 == n { print $c; exit }' "$tmp/setup"; }
# click_button TEXT: a real mouse click on the dialog's button.
click_button() {
  local x y w h
  read -r x y w h < <(awk -F'\t' -v n="$1" '$1 == "setup.screen" && $2 == n { print $3, $4, $5, $6 }' "$tmp/setup")
  [ -n "${h:-}" ] || fail "no button $1"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
expect_choice() {  # port baud data stop parity flow
  expect_eq "port" "$(reported port)" "$1"
  expect_eq "baud rate" "$(reported baud)" "$2"
  expect_eq "data bits" "$(reported data)" "$3"
  expect_eq "stop bits" "$(reported stop)" "$4"
  expect_eq "parity" "$(reported parity)" "$5"
  expect_eq "flow control" "$(reported flow)" "$6"
  grep -qx "owner enabled 1" "$tmp/host.txt" || fail "the owner window stays disabled"
}

# COM7 is not among the ports present: the list offers it after them, picked.
start_host COM7 7 3 0 0 1 COM1 COM10 COM2
expect_eq "caption" "$(awk -F'\t' '$1 == "setup.title" { print $2 }' "$tmp/setup")" "Setup"
expect_eq "group" "$(awk -F'\t' '$1 == "setup.group" { print $2 }' "$tmp/setup")" " Settings "
expect_eq "owner disabled while open" "$(awk -F'\t' '$1 == "setup.owner_enabled" { print $2 }' "$tmp/setup")" 0
expect_eq "labels in order" "$(awk -F'\t' '$1 == "setup.list" { printf "%s|", $2 }' "$tmp/setup")" \
  "Port|Baud rate|Data bits|Stop bits|Parity|Flow control|"
expect_eq "all drop-down lists" "$(awk -F'\t' '$1 == "setup.list" { printf "%s", $6 }' "$tmp/setup")" 111111
item_list() { awk -F'\t' -v n="$1" '$1 == "setup.item" && $2 == n { printf "%s,", $4 }' "$tmp/setup"; }
expect_eq "ports" "$(item_list Port)" "COM1,COM10,COM2,COM7,"
expect_eq "baud rates" "$(item_list 'Baud rate')" \
  "Custom,110,300,600,1200,2400,4800,9600,14400,19200,38400,56000,57600,115200,128000,256000,"
expect_eq "data bits" "$(item_list 'Data bits')" "5,6,7,8,"
expect_eq "stop bits" "$(item_list 'Stop bits')" "1,1.5,2,"
expect_eq "parity" "$(item_list Parity)" "None,Odd,Even,Mark,Space,"
expect_eq "flow control" "$(item_list 'Flow control')" "Hardware,Software,None,Custom,"
for pair in "Port|COM7" "Baud rate|9600" "Data bits|8" "Stop bits|1" "Parity|None" "Flow control|Software"; do
  expect_eq "preset of ${pair%%|*}" "$(setup_value setup.list "${pair%%|*}" 4)" "${pair#*|}"
done
probe setup pick Port COM10
probe setup pick "Baud rate" 57600
probe setup pick "Data bits" 7
probe setup pick "Stop bits" 2
probe setup pick Parity Even
probe setup pick "Flow control" Hardware
click_button OK
finish_host
expect_eq "result of OK" "$(reported result)" ok
expect_choice COM10 12 2 2 2 0

# A port named in other letters than the list's is the list's entry, not a second one.
start_host com2 13 3 0 0 2 COM1 COM10 COM2
expect_eq "ports" "$(item_list Port)" "COM1,COM10,COM2,"
expect_eq "preset port" "$(setup_value setup.list Port 4)" "COM2"

# Cancel, Esc and the close box return nothing and change nothing, whatever was picked.
for way in button escape closebox; do
  [ "$way" = button ] || start_host com2 13 3 0 0 2 COM1 COM10 COM2
  probe setup pick "Baud rate" 9600
  probe setup pick Parity Odd
  case $way in
    button) click_button Cancel ;;
    escape)
      # Without a window manager the keyboard follows the pointer.
      read -r x y w h < <(awk -F'\t' '$1 == "setup.screen" && $2 == "dialog" { print $3, $4, $5, $6 }' "$tmp/setup")
      xdotool mousemove $((x + w / 2)) $((y + 10))
      sleep 0.3
      xdotool key Escape ;;
    closebox) probe setup close ;;
  esac
  finish_host
  expect_eq "result of $way" "$(reported result)" cancel
  expect_choice com2 13 3 0 0 2
done

# The window under the dialog destroyed while it is open: the dialog goes with it, no crash.
start_host --destroy-owner 1500 COM1 7 3 0 0 1 COM1
finish_host
grep -qx "owner destroyed with the dialog open" "$tmp/host.txt" || fail "the owner was not destroyed under the dialog"
expect_eq "result with the owner gone" "$(reported result)" cancel
echo PASS
