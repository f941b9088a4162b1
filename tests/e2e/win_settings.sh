#!/usr/bin/env bash
# Flintwise.exe keeps its settings in Settings.ini beside the program, used as a user uses it.
#   win_settings.sh first       no file at start: Change Settings cancelled and then used, the
#                               window closed; the new file holds every key in its place
#   win_settings.sh remembered  a file edited by hand (a missing port, a remembered HEX file, the
#                               close option "yes"): the file reopens, the port falls back, the
#                               upload runs and the program ends by itself after the report
#   win_settings.sh lookalike   a file chosen whose name the ANSI code page cannot hold, beside
#                               its look-alike: the next run reopens and uploads that same file
#   win_settings.sh early       a close request while the window is still hidden under the
#                               checksum warning of a command-line file: the program ends and
#                               the stored settings are still there
#   win_settings.sh maximized   a close request, and then the session's end, while the window
#                               that the file maximizes is still hidden under the checksum
#                               warning of the remembered file: it stays maximized
#   win_settings.sh utf8file    a file saved as UTF-8 with its mark: a name no ANSI code page
#                               holds is kept whole, in the user's section and as the chosen file
#   win_settings.sh utf8cp      the ANSI code page is UTF-8 (a locale without one of its own):
#                               the chosen file's name is stored exactly and reopened
#   win_settings.sh unreadable  the same code page, and a file saved before it was in use, or a
#                               UTF-8 file with one stray byte: a run that changes nothing leaves
#                               the file as it is, byte for byte
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/fixtures.sh"

# close_request: the window's close box, as a window manager sends it.
close_request() {
  local wid
  wid=$(xdotool search --name "^Harrowgate Bootloader v" | head -n 1)
  [ -n "$wid" ] || fail "no X window of Flintwise.exe"
  "$FLINTWISE_X_CLOSE" "$wid" || fail "could not send the close request"
}

# connect_and_upload: Connect, the firmware's answer, Begin uploading and the finished report.
connect_and_upload() {
  local report=
  win_connect
  win_click ButtonStartBootloader
  for _ in $(seq 1 10); do report=$(win_dialog 2>/dev/null) && break; report=; done
  grep -q "Uploading program has finished." <<<"$report" || fail "no finished report"
}

# pick_beside_lookalike DIR: prōg.hex (the upload's file) and its look-alike prog.hex in DIR
# ("prōg.hex" best-fits to "prog.hex" in code page 1252); prōg.hex is chosen in the open dialog
# and the window closed.
pick_beside_lookalike() {
  local dir=$1
  mkdir -p "$dir"
  cp "$HEX" "$dir/prōg.hex"
  printf ':0400000001020304F2\r\n:00000001FF\r\n' >"$dir/prog.hex"
  start_win
  win_click ButtonOpenHex
  win_probe opendialog "$(winpath "$dir/prōg.hex")" || fail "no open dialog"
  wait_win_history "Opened: $(winpath "$dir/prōg.hex" | sed 's/\\/\\\\/g')$"
  close_request
  wait_until 30 "Flintwise.exe to end" sh -c "! kill -0 $WIN_PID 2>/dev/null"
}

# pick_and_reopen DIR: pick_beside_lookalike, and the name must be stored exactly; the next run
# reopens prōg.hex itself and uploads its bytes. Leaves the program ended.
pick_and_reopen() {
  local dir=$1
  pick_beside_lookalike "$dir"
  [ "$(ini_value frmTessel OpenDialog1_FileName)" = "$(winpath "$dir/prōg.hex")" ] \
    || fail "the chosen name was not stored exactly: $(ini_value frmTessel OpenDialog1_FileName)"
  start_win
  wait_win_history "Opened: $(winpath "$dir/prōg.hex" | sed 's/\\/\\\\/g')$"
  connect_and_upload
  check_upload_record "$(wait_sim 30)"
  close_request
  wait_until 30 "Flintwise.exe to end" sh -c "! kill -0 $WIN_PID 2>/dev/null"
}

case ${1:?first, remembered, lookalike, early, maximized, utf8file, utf8cp or unreadable} in
first)
  start_sim --max-seconds 120
  start_win
  [ ! -e "$ini" ] || fail "Settings.ini exists before the first run ends"
  win_state
  port=$(win_control_text JvLabel6)
  [ -n "$port" ] || fail "no port shown"
  expect_label() { [ "$(win_control_text "$1")" = "$2" ] || fail "$1 shows '$(win_control_text "$1")', not '$2'"; }
  expect_label JvLabel7 115200
  grep -q "^colour	AdvGroupBox1	FAFAFA	1$" "$E2E_TMP/wstate" || fail "the history box is not an opaque panel"
  grep -q "^control	AdvReflectionLabel1	.*	0	1	" "$E2E_TMP/wstate" || fail "the reflection label still shows"

  # Cancel: the labels set again, one line.
  win_click ButtonSetupPort
  setup_state
  grep -q "^setup.list	Baud rate	7	9600	" "$E2E_TMP/setup" || grep -q "^setup.list	Baud rate	13	115200	" "$E2E_TMP/setup" \
    || fail "the rate list is not preset to the port's rate"
  setup_click Cancel
  wait_win_history "Setup: Port $port\\.$"
  # OK with another rate and parity: the rate is refused and forced back, the parity stays.
  win_click ButtonSetupPort
  setup_state
  win_probe setup pick "Baud rate" 9600
  win_probe setup pick Parity Even
  setup_click OK
  wait_win_history "Setup: Port $port\\.\\\\nInvalid baud rate for Harrowgate firmware: 9600\\.\\\\nBaud rate set to: 115200\\.\\\\nSetup: Port $port\\.$"
  win_state
  expect_label JvLabel7 115200
  read -r left top width height < <(awk -F'\t' '$1 == "window.rect" { print $2, $3, $4, $5 }' "$E2E_TMP/wstate")
  # Close on the taskbar button while the dialog is open: the window closes once the dialog
  # has (a close box click does not reach the window that the dialog disables).
  win_click ButtonSetupPort
  setup_state
  win_probe close
  sleep 1
  kill -0 "$WIN_PID" 2>/dev/null || fail "Flintwise.exe ended under its open Setup dialog"
  setup_click Cancel
  wait_until 30 "Flintwise.exe to end" sh -c "! kill -0 $WIN_PID 2>/dev/null"

  [ -f "$ini" ] || fail "no Settings.ini beside the program"
  tr -d '\r' <"$ini" >"$E2E_TMP/ini.txt"
  [ "$(grep -c $'\r$' "$ini")" = "$(wc -l <"$ini")" ] || fail "not every line ends with CR LF"
  screen=$(xdpyinfo | awk '/dimensions:/ { d = $2 } END { print d }')
  # Sections, keys and empty lines in order, values left out.
  sed -E 's/=.*//' "$E2E_TMP/ini.txt" >"$E2E_TMP/keys.txt"
  cat >"$E2E_TMP/keys.expected" <<EOF
[frmTessel]
FormVersion
ShowCmd
Flags
PixelsPerInch
MinMaxPos($screen)
MinMaxPos
NormPos($screen)
NormPos
ComPort1_Port
ComPort1_BaudRate
ComPort1_DataBits
ComPort1_StopBits
RadioGroupPICFamily_ItemIndex
CheckBoxClose_Checked
OpenDialog1_InitialDir
OpenDialog1_FileName

[frmTessel\\ComPort1_Parity]
Bits
Check
Replace
ReplaceChar

[frmTessel\\ComPort1_FlowControl]
FlowControl
OutCTSFlow
OutDSRFlow
ControlDTR
ControlRTS
XonXoffOut
XonXoffIn
DSRSensitivity
TxContinueOnXoff
XonChar
XoffChar

EOF
  diff "$E2E_TMP/keys.expected" "$E2E_TMP/keys.txt" || fail "Settings.ini has other keys or another order"
  expect_ini "frmTessel|FormVersion|0" "frmTessel|ShowCmd|1" "frmTessel|ComPort1_Port|$port" \
             "frmTessel|ComPort1_BaudRate|br115200" "frmTessel|ComPort1_DataBits|dbEight" \
             "frmTessel|RadioGroupPICFamily_ItemIndex|0" "frmTessel|CheckBoxClose_Checked|FALSE" \
             "frmTessel|OpenDialog1_FileName|" "frmTessel\\ComPort1_Parity|Bits|prEven" \
             "frmTessel\\ComPort1_FlowControl|FlowControl|fcSoftware" "frmTessel\\ComPort1_FlowControl|XonChar|17" \
             "frmTessel|NormPos|$left,$top,$((left + width)),$((top + height))" \
             "frmTessel|NormPos($screen)|$left,$top,$((left + width)),$((top + height))"
  ;;

remembered)
  prepare_upload pic16
  # A remembered name beyond ASCII, stored in the ANSI code page as the program stores it.
  mkdir -p "$E2E_TMP/€Š“”"
  hex="$E2E_TMP/€Š“”/prog€.hex"
  cp "$HEX" "$hex"
  mkdir -p "$E2E_TMP/app"
  # Written by hand: blanks, a comment, letters in other cases, and a section of the user's own.
  printf '%s\r\n' "; kept by hand" "[FRMTESSEL]" "comport1_port = COM9" "ComPort1_BaudRate=br9600" \
    "OpenDialog1_FileName=$(winpath "$hex")" "CheckBoxClose_Checked=yes" "NormPos=40,30,0,0" "" \
    "[Mine]" "a=1" "" | iconv -f UTF-8 -t CP1252 >"$ini"
  start_win
  wait_win_history "Opened: $(winpath "$hex" | sed 's/\\/\\\\/g')\\\\nUnknown COM port: COM9\\.\\\\nCOM port set to: COM1\\.$"
  win_state
  [ "$(win_control_text JvLabel6)" = COM1 ] || fail "the port label shows '$(win_control_text JvLabel6)'"
  [ "$(win_value value.close_checked)" = 1 ] || fail "Close when finished is not on"
  read -r left top _ < <(awk -F'\t' '$1 == "window.rect" { print $2, $3 }' "$E2E_TMP/wstate")
  [ "$left $top" = "40 30" ] || fail "the window is at $left,$top, not where the file places it"
  connect_and_upload
  # Closed by the program itself once the report is confirmed.
  wait_until 60 "Flintwise.exe to end by itself" sh -c "! kill -0 $WIN_PID 2>/dev/null"
  check_upload_record "$(wait_sim 30)"
  [ "$(ini_value frmTessel CheckBoxClose_Checked)" = TRUE ] || fail "the close option was not written back as TRUE"
  [ "$(ini_value frmTessel ComPort1_Port)" = COM1 ] || fail "the corrected port was not stored"
  [ "$(ini_value frmTessel ComPort1_BaudRate)" = br115200 ] || fail "the forced rate was not stored"
  [ "$(ini_value Mine a)" = 1 ] || fail "the user's own section is gone"
  ! grep -q "kept by hand" "$ini" || fail "the comment was written back"
  [ "$(ini_value frmTessel OpenDialog1_FileName | iconv -f CP1252 -t UTF-8)" = "$(winpath "$hex")" ] \
    || fail "the remembered file was not written back in the ANSI code page"
  ;;
lookalike)
  prepare_upload pic16
  dir="$E2E_TMP/fw"
  pick_beside_lookalike "$dir"
  stored=$(ini_value frmTessel OpenDialog1_FileName | iconv -f CP1252 -t UTF-8)
  echo "stored as: $stored"
  [ "$stored" != "$(winpath "$dir/prog.hex")" ] || fail "the look-alike prog.hex was stored"
  # wine, like Windows on most volumes, keeps a short name, which is ASCII.
  case $stored in *\\*~*.HEX) ;; *) fail "not stored by its short name: $stored" ;; esac

  start_win
  wait_win_history "Opened: $(printf '%s' "$stored" | sed 's/\\/\\\\/g')$"
  connect_and_upload
  # The firmware got the bytes of prōg.hex, not those of prog.hex.
  check_upload_record "$(wait_sim 30)"
  close_request
  wait_until 30 "Flintwise.exe to end" sh -c "! kill -0 $WIN_PID 2>/dev/null"
  [ "$(ini_value frmTessel OpenDialog1_FileName)" = "$stored" ] || fail "the stored name changed"
  ;;

early)
  start_sim --max-seconds 120
  good="$E2E_TMP/good.hex"
  bad="$E2E_TMP/bad.hex"
  printf ':0400000001020304F2\r\n:00000001FF\r\n' >"$good"
  printf ':0400000001020304F3\r\n:00000001FF\r\n' >"$bad"  # checksum off by one
  mkdir -p "$E2E_TMP/app"
  printf '%s\r\n' "[frmTessel]" "FormVersion=0" "NormPos=40,30,529,430" "ComPort1_Port=COM1" \
    "RadioGroupPICFamily_ItemIndex=2" "CheckBoxClose_Checked=TRUE" \
    "OpenDialog1_FileName=$(winpath "$good")" "" "[frmTessel\\ComPort1_Parity]" "Bits=prEven" "" >"$ini"
  launch_win "$(winpath "$bad")"
  # The close comes while the checksum warning holds the hidden window in its creation.
  win_probe closeunder || fail "could not post the close request"
  warning=$(win_dialog) || fail "no checksum warning"
  grep -q "CRC check failed" <<<"$warning" || fail "not the checksum warning: $warning"
  wait_until 30 "Flintwise.exe to end after the close" sh -c "! kill -0 $WIN_PID 2>/dev/null"
  expect_ini "frmTessel|RadioGroupPICFamily_ItemIndex|2" "frmTessel|CheckBoxClose_Checked|TRUE" \
             "frmTessel|OpenDialog1_FileName|$(winpath "$good")" "frmTessel\\ComPort1_Parity|Bits|prEven" \
             "frmTessel|NormPos|40,30,529,430" "frmTessel|ComPort1_Port|COM1"
  # The keys the file lacked are written as in any run.
  [ "$(ini_value frmTessel ComPort1_StopBits)" = sbOneStopBit ] || fail "the missing keys were not written"
  ;;
maximized)
  start_sim --max-seconds 120
  bad="$E2E_TMP/bad.hex"
  printf ':0400000001020304F3\r\n:00000001FF\r\n' >"$bad"  # checksum off by one
  for end in close session; do
    echo "--- the run ends by a $end under the first show's warning"
    mkdir -p "$E2E_TMP/app"
    printf '%s\r\n' "[frmTessel]" "FormVersion=0" "ShowCmd=3" "OpenDialog1_FileName=$(winpath "$bad")" "" >"$ini"
    launch_win
    if [ "$end" = close ]; then
      win_probe closeunder || fail "could not post the close request"
      warning=$(win_dialog) || fail "no checksum warning"
    else
      win_probe dialogup || fail "no checksum warning"
      timeout 60 wineboot -e || fail "wineboot -e failed"
    fi
    wait_until 30 "Flintwise.exe to end" sh -c "! kill -0 $WIN_PID 2>/dev/null"
    # The keys the file lacked show that the run saved.
    expect_ini "frmTessel|ShowCmd|3" "frmTessel|OpenDialog1_FileName|$(winpath "$bad")" \
               "frmTessel|ComPort1_StopBits|sbOneStopBit"
  done
  # The next run, a whole one, shows the window maximized again.
  launch_win
  win_dialog >/dev/null || fail "no checksum warning"
  win_probe wait || fail "the window did not appear"
  win_state
  [ "$(win_value window.zoomed)" = 1 ] || fail "the next run's window is not maximized"
  ;;
utf8file)
  prepare_upload pic16
  mkdir -p "$E2E_TMP/app"
  # Saved by an editor that marks UTF-8, with a section of the user's own.
  printf '\xEF\xBB\xBF' >"$ini"
  printf '%s\r\n' "[Mine]" "Name=ō é Ł" "" "[frmTessel]" "FormVersion=0" "" >>"$ini"
  pick_and_reopen "$E2E_TMP/fw"
  [ "$(head -c 3 "$ini" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the UTF-8 mark is gone"
  [ "$(ini_value Mine Name)" = "ō é Ł" ] || fail "the user's own value changed: $(ini_value Mine Name)"
  ;;
utf8cp)
  locale -a | grep -qix 'hi_IN.utf-\?8' || fail "the locale hi_IN.UTF-8 is missing (scripts/install-deps.sh makes it)"
  # wine takes the ANSI code page from the locale: Hindi has none of its own, so it is UTF-8.
  export LANG=hi_IN.UTF-8 LC_ALL=hi_IN.UTF-8
  prepare_upload pic16
  pick_and_reopen "$E2E_TMP/fw"
  [ "$(head -c 3 "$ini" | od -An -tx1 | tr -d ' ')" != efbbbf ] || fail "an ANSI file was given a mark"
  ;;
unreadable)
  locale -a | grep -qix 'hi_IN.utf-\?8' || fail "the locale hi_IN.UTF-8 is missing (scripts/install-deps.sh makes it)"
  export LANG=hi_IN.UTF-8 LC_ALL=hi_IN.UTF-8
  start_sim --max-seconds 120
  mkdir -p "$E2E_TMP/app"
  for file in latin1 stray; do
    echo "--- $file"
    if [ "$file" = latin1 ]; then
      # café in Latin-1, as the file was saved before the code page became UTF-8.
      printf '[frmTessel]\r\nRadioGroupPICFamily_ItemIndex=2\r\n\r\n[Mine]\r\nX=caf\xE9\r\n' >"$ini"
    else
      # An editor's UTF-8 file with a remembered ō and one stray Latin-1 byte.
      printf '\xEF\xBB\xBF[frmTessel]\r\nRadioGroupPICFamily_ItemIndex=2\r\n\r\n[Mine]\r\nName=\xC5\x8D\r\nX=\xE9\r\n' >"$ini"
    fi
    cp "$ini" "$E2E_TMP/before.ini"
    start_win
    close_request
    wait_until 30 "Flintwise.exe to end" sh -c "! kill -0 $WIN_PID 2>/dev/null"
    cmp "$E2E_TMP/before.ini" "$ini" || fail "the run changed the file: $(od -An -c "$ini" | head -n 5)"
  done
  ;;
*) fail "no such run: $1" ;;
esac
echo PASS
