#!/usr/bin/env bash
# A HEX file chosen in the real open dialog: "Browse for HEX", type the name, confirm. The dialog
# starts in the remembered file's folder with its name, and without a name that the settings file
# could only hold with "?", which the dialog would take for a filter.
source "$(dirname "$0")/wine_lib.sh"

# expect_preset NAME FOLDER: Browse for HEX; the dialog starts with this name in the folder, and
# is cancelled.
expect_preset() {
  probe click ButtonOpenHex
  probe openpreset >"$tmp/preset" || fail "no open dialog"
  cat "$tmp/preset"
  expect_eq "name field" "$(awk -F'\t' '$1 == "opendialog.name" { print $2 }' "$tmp/preset")" "$1"
  expect_eq "folder" "$(awk -F'\t' '$1 == "opendialog.folder" { print $2 }' "$tmp/preset" | sed 's/\\$//')" "$2"
}

write_hex "$tmp/prog.hex"
path=$(winpath "$tmp/prog.hex")
start_app
probe click ButtonOpenHex
probe opendialog "$path" || fail "could not fill in the open dialog"
wait_state "the chosen file to be opened" '$1 == "history.line" && $3 ~ /^Opened: /'
grep -qxF "$(printf 'history.line\t%s\tOpened: %s' "$(state_value history.count | awk '{print $1 - 1}')" "$path")" "$tmp/state" ||
  fail "the last history line is not 'Opened: $path'"
expect_eq "status text" "$(state_value status.text)" ": $path"
# The dialog comes back in the chosen file's folder, with its name; a cancel changes nothing.
lines=$(state_value history.count)
expect_preset prog.hex "$(winpath "$tmp")"
read_state
expect_eq "history lines after the cancel" "$(state_value history.count)" "$lines"

# A name typed for a file that does not exist is answered, and the status keeps the old file.
probe click ButtonOpenHex
probe opendialog "$(winpath "$tmp/missing.hex")" || fail "could not fill in the open dialog"
wait_state "the missing file to be reported" '$1 == "history.line" && $3 ~ /^File not found: /'
grep -qF "File not found: $(winpath "$tmp/missing.hex")" "$tmp/state" ||
  fail "the 'File not found: ' line does not name the missing file"
expect_eq "status text after the missing file" "$(state_value status.text)" ": $path"
close_app

# A remembered name stored with "?": the dialog opens in its folder with an empty name field, and
# the remembered name stays as it was, also after a cancel.
mkdir "$tmp/fw"
write_hex "$tmp/fw/prog.hex"
write_hex "$tmp/fw/pr2g.hex"
stored="$(winpath "$tmp/fw")\pr?g.hex"
printf '%s\r\n' "[frmTessel]" "OpenDialog1_FileName=$stored" "" >"$app/Settings.ini"
start_app
expect_preset "" "$(winpath "$tmp/fw")"
close_app
grep -qxF "OpenDialog1_FileName=$stored"$'\r' "$app/Settings.ini" || fail "the remembered name changed: $(grep FileName "$app/Settings.ini")"
echo PASS
