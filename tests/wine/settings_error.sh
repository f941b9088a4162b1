#!/usr/bin/env bash
# A Settings.ini whose ShowCmd or PixelsPerInch is no number: the conversion error comes in the
# error dialog before the window is seen, the window then shows, finished by its show handler
# all the same, and after the close the file still holds the values the restore did not reach,
# with a number where the bad value was. The place is stored only in the plain key, as on
# another screen: the next run opens there. A place the user moves the window to after a
# restore cut short before the place reopens there, also when the file held it at another
# pixels per inch.
source "$(dirname "$0")/wine_lib.sh"

# ini_value KEY [SECTION]: a value of the file the program wrote.
ini_value() {
  tr -d '\r' <"$app/Settings.ini" | awk -F= -v s="[${2:-frmTessel}]" -v k="$1" '
    /^\[/ { on = (tolower($0) == tolower(s)); next }
    on && tolower($1) == tolower(k) { print substr($0, length(k) + 2); exit }'
}

for bad in ShowCmd PixelsPerInch; do
  echo "--- $bad=abc"
  printf '%s\r\n' "[frmTessel]" "FormVersion=0" "$bad=abc" "NormPos=40,30,529,430" \
    "ComPort1_BaudRate=br9600" "RadioGroupPICFamily_ItemIndex=2" "CheckBoxClose_Checked=TRUE" "" \
    '[frmTessel\ComPort1_Parity]' "Bits=prOdd" "" >"$app/Settings.ini"
  (cd "$app" && exec wine Flintwise.exe >"$tmp/app.log" 2>&1) &
  pid=$!
  probe dialog >"$tmp/dialog" || fail "no error dialog"
  cat "$tmp/dialog"
  grep -q "abc" "$tmp/dialog" || fail "the dialog does not name the value that is no number"
  expect_eq "window seen under the dialog" "$(awk -F'\t' '$1 == "dialog.main_visible" { print $2 }' "$tmp/dialog")" 0
  probe wait || fail "the window did not appear after the dialog"
  read_state
  grep -q "^control	AdvReflectionLabel1	.*	0	1	FlintwiseView	" "$tmp/state" || fail "the show handler did not run: the reflection label shows"
  probe close
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$pid" 2>/dev/null || fail "Flintwise.exe did not end after the close"
  expect_eq "family index" "$(ini_value RadioGroupPICFamily_ItemIndex)" 2
  expect_eq "close option" "$(ini_value CheckBoxClose_Checked)" TRUE
  expect_eq "parity" "$(ini_value Bits 'frmTessel\ComPort1_Parity')" prOdd
  [[ "$(ini_value "$bad")" =~ ^[0-9]+$ ]] || fail "$bad is '$(ini_value "$bad")', not a number"
  if [ "$bad" = PixelsPerInch ]; then
    # The error came before the window was placed: the stored place stays.
    expect_eq "stored place" "$(ini_value NormPos)" 40,30,529,430
  fi

  (cd "$app" && exec wine Flintwise.exe >"$tmp/app.log" 2>&1) &
  pid=$!
  probe wait || fail "the next run's window did not appear"
  read_state
  expect_eq "the next run's place" "$(state_value window.rect 1),$(state_value window.rect 2)" 40,30
  probe close
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
done
# A restore cut short before the place, which was stored at another pixels per inch: the window
# the user moves is stored with the pixels per inch it was moved at, and reopens there.
echo "--- FormVersion=x, a place stored at 120 pixels per inch"
printf '%s\r\n' "[frmTessel]" "FormVersion=x" "PixelsPerInch=120" "NormPos=50,60,539,442" "" >"$app/Settings.ini"
(cd "$app" && exec wine Flintwise.exe >"$tmp/app.log" 2>&1) &
pid=$!
probe dialog >"$tmp/dialog" || fail "no error dialog"
grep -q "'x'" "$tmp/dialog" || fail "the dialog does not name the value that is no number"
probe wait || fail "the window did not appear after the dialog"
probe move 300 200 || fail "the window could not be moved"
probe close
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$pid" 2>/dev/null || fail "Flintwise.exe did not end after the close"
ppi=$(ini_value PixelsPerInch)
[[ "$ppi" =~ ^[0-9]+$ ]] && [ "$ppi" != 120 ] || fail "PixelsPerInch is '$ppi', not this screen's"
start_app
read_state
expect_eq "the next run's place" "$(state_value window.rect 1),$(state_value window.rect 2)" 300,200
close_app
echo PASS
