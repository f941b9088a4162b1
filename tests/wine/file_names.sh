#!/usr/bin/env bash
# Names outside ASCII, in a folder named so too, reach their files from the command line, from
# drops with wide and with ANSI names, and from the open dialog. The names lie in code page 1252
# beyond Latin-1 (euro sign, S with caron, curly quotes), where a byte is not its character.
source "$(dirname "$0")/wine_lib.sh"

dir="$tmp/€Š“”"
mkdir "$dir"
for n in 'a€.hex' 'bŠš.hex' 'c“d”.hex' 'd€Š“”.hex' 'é.hex'; do write_hex "$dir/$n"; done
name() { winpath "$dir/$1"; }

# Waits until the history names the file opened and the status text shows it.
expect_opened() {
  local how=$1 path=$2 i
  for i in $(seq 1 60); do
    read_state
    if grep -qP "^history\.line\t[0-9]+\tOpened: \Q$path\E$" "$tmp/state"; then
      expect_eq "status text after $how" "$(state_value status.text)" ": $path"
      ! grep -q "^history.line	[0-9]*	File not found: " "$tmp/state" ||
        fail "$how: a file was reported missing"
      return 0
    fi
    sleep 0.5
  done
  fail "$how: '$path' was not opened within 30 s"
}

start_app "$(name 'a€.hex')"
expect_opened "the command line" "$(name 'a€.hex')"

probe drop "$(name 'bŠš.hex')"
expect_opened "a drop of wide names" "$(name 'bŠš.hex')"

probe dropansi "$(name 'c“d”.hex')"
expect_opened "a drop of ANSI names" "$(name 'c“d”.hex')"

probe drop "$(name 'é.hex')"
expect_opened "a drop of a Latin-1 name" "$(name 'é.hex')"

probe click ButtonOpenHex
probe opendialog "$(name 'd€Š“”.hex')" || fail "could not fill in the open dialog"
expect_opened "the open dialog" "$(name 'd€Š“”.hex')"
echo PASS
