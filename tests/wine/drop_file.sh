#!/usr/bin/env bash
# Files dropped onto the real window: the first existing .hex file among them is opened.
source "$(dirname "$0")/wine_lib.sh"

write_hex "$tmp/b.hex"
write_hex "$tmp/c.hex"
printf 'text\n' >"$tmp/a.txt"
start_app
probe drop "$(winpath "$tmp/a.txt")" "$(winpath "$tmp/b.hex")" "$(winpath "$tmp/c.hex")"
b=$(winpath "$tmp/b.hex")
wait_state "the drop to be opened" '$1 == "history.line" && $3 == "Opened: '"${b//\\/\\\\}"'"'
expect_eq "files opened" "$(grep -c "^history.line	[0-9]*	Opened: " "$tmp/state")" 1
expect_eq "status text" "$(state_value status.text)" ": $b"
echo PASS
