#!/usr/bin/env bash
# A Settings.ini whose ShowCmd is no number: the conversion error comes in the error dialog before
# the window is seen, and the window then shows, finished by its show handler all the same.
source "$(dirname "$0")/wine_lib.sh"

printf '[frmTessel]\r\nFormVersion=0\r\nShowCmd=abc\r\nComPort1_BaudRate=br9600\r\n\r\n' >"$app/Settings.ini"
(cd "$app" && exec wine Flintwise.exe >"$tmp/app.log" 2>&1) &
probe dialog >"$tmp/dialog" || fail "no error dialog"
cat "$tmp/dialog"
grep -q "abc" "$tmp/dialog" || fail "the dialog does not name the value that is no number"
expect_eq "window seen under the dialog" "$(awk -F'\t' '$1 == "dialog.main_visible" { print $2 }' "$tmp/dialog")" 0
probe wait || fail "the window did not appear after the dialog"
read_state
grep -q "^control	AdvReflectionLabel1	.*	0	1	FlintwiseView	" "$tmp/state" || fail "the show handler did not run: the reflection label shows"
echo PASS
