#!/usr/bin/env bash
# Flintwise.exe started with a HEX file as its argument: caption, narrow width, history and status.
source "$(dirname "$0")/wine_lib.sh"

write_hex "$tmp/blink.hex"
path=$(winpath "$tmp/blink.hex")
start_app "$path"
read_state
expect_eq caption "$(state_value window.caption)" "Harrowgate Bootloader v1.0.0.2"
expect_eq "application title" "$(state_value application.title)" "Flintwise"
expect_eq "window width" "$(state_value window.rect 3)" 489
expect_eq "history first line" "$(state_value history.line 2)" "Opened: $path"
expect_eq "status text" "$(state_value status.text)" ": $path"

# A relative name that names no .hex file is ignored without a word.
wineserver -k >/dev/null 2>&1 || true
printf 'x\n' >"$app/notes.txt"
start_app notes.txt "$path"
read_state
# (the first show may log port lines of its own; none of them opens a file)
! grep -q "^history.line	[0-9]*	Opened: " "$tmp/state" || fail "a non-HEX first argument was opened"
expect_eq "status after a non-HEX first argument" "$(state_value status.text)" ": No files opened."
echo PASS
