#!/usr/bin/env bash
# A HEX file chosen in the real open dialog: "Browse for HEX", type the name, confirm.
source "$(dirname "$0")/wine_lib.sh"

write_hex "$tmp/prog.hex"
path=$(winpath "$tmp/prog.hex")
start_app
probe click ButtonOpenHex
probe opendialog "$path" || fail "could not fill in the open dialog"
wait_state "the chosen file to be opened" '$1 == "history.line" && $3 ~ /^Opened: /'
expect_eq "history line" "$(state_value history.line 2)" "Opened: $path"
expect_eq "status text" "$(state_value status.text)" ": $path"

# A name typed for a file that does not exist is answered, and the status keeps the old file.
probe click ButtonOpenHex
probe opendialog "$(winpath "$tmp/missing.hex")" || fail "could not fill in the open dialog"
wait_state "the missing file to be reported" '$1 == "history.count" && $2 == 2'
grep -q "^history.line	1	File not found: $(winpath "$tmp/missing.hex" | sed 's/\\/\\\\/g')\$" "$tmp/state" ||
  fail "no 'File not found: ' line for the missing file"
expect_eq "status text after the missing file" "$(state_value status.text)" ": $path"
echo PASS
