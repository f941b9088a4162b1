#!/usr/bin/env bash
# A HEX file chosen in the real open dialog: "Browse for HEX", type the name, confirm.
source "$(dirname "$0")/wine_lib.sh"

write_hex "$tmp/prog.hex"
path=$(winpath "$tmp/prog.hex")
start_app
probe click ButtonOpenHex
probe opendialog "$path" || fail "could not fill in the open dialog"
wait_state "the chosen file to be opened" '$1 == "history.line" && $3 ~ /^Opened: /'
grep -qxF "$(printf 'history.line\t%s\tOpened: %s' "$(state_value history.count | awk '{print $1 - 1}')" "$path")" "$tmp/state" ||
  fail "the last history line is not 'Opened: $path'"
expect_eq "status text" "$(state_value status.text)" ": $path"

# A name typed for a file that does not exist is answered, and the status keeps the old file.
probe click ButtonOpenHex
probe opendialog "$(winpath "$tmp/missing.hex")" || fail "could not fill in the open dialog"
wait_state "the missing file to be reported" '$1 == "history.line" && $3 ~ /^File not found: /'
grep -qF "File not found: $(winpath "$tmp/missing.hex")" "$tmp/state" ||
  fail "the 'File not found: ' line does not name the missing file"
expect_eq "status text after the missing file" "$(state_value status.text)" ": $path"
echo PASS
