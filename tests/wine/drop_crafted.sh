#!/usr/bin/env bash
# Drop blocks that do not hold together, sent by another process, are ignored without a trace:
# the window stays, logs nothing and still takes a sound drop afterwards.
source "$(dirname "$0")/wine_lib.sh"

le32() { printf '%02X%02X%02X%02X' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
# The header: offset of the names, drop point and non-client flag (zero), wide flag.
header() { printf '%s%024d%s' "$(le32 "$1")" 0 "$(le32 "$2")"; }
hex_of() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }

write_hex "$tmp/good.hex"
good=$(winpath "$tmp/good.hex")
start_app
read_state
history_before=$(state_value history.count)
terminal_before=$(state_value terminal.count)

crafted=(
  "offset past the end:$(header 4294967040 0)$(hex_of "$good")0000"
  "offset at the end:$(header 26 0)$(hex_of 'a.hex')00"
  "no terminating pair of NULs:$(header 20 0)$(hex_of "$good")"
  "one name, no final NUL:$(header 20 0)$(hex_of "$good")00"
  "wide block of odd size:$(header 20 1)61000000000000"
  "wide flag out of range:$(header 20 7)$(hex_of "$good")0000"
  "shorter than its header:$(le32 20)0000"
  "empty list:$(header 20 0)0000"
)
for c in "${crafted[@]}"; do
  expect_eq "${c%%:*}" "$(probe copydata "${c#*:}")" "copydata.taken	0"
done
read_state
expect_eq "history lines after the crafted blocks" "$(state_value history.count)" "$history_before"
expect_eq "terminal lines after the crafted blocks" "$(state_value terminal.count)" "$terminal_before"
expect_eq "status text after the crafted blocks" "$(state_value status.text)" ": No files opened."

# The same way in, with a block that holds together: it is taken and opened.
expect_eq "a sound block" "$(probe copydata "$(header 20 0)$(hex_of "$good")0000")" "copydata.taken	1"
wait_state "the sound block to be opened" '$1 == "history.line" && $3 == "Opened: '"${good//\\/\\\\}"'"'
echo PASS
