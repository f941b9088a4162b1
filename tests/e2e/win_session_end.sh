#!/usr/bin/env bash
# Flintwise.exe keeps the run's settings when the session ends (log-off, shut-down) while it runs:
# wine's end of the session (wineboot -e) asks every program of the prefix to end, and ends it
# once its windows have answered.
#   win_session_end.sh idle     no file at start: Change Settings used, a file opened, then the
#                               session ends with the window idle
#   win_session_end.sh dialog   the session ends under the open Setup dialog: what was confirmed
#                               before is kept, the pick the dialog still holds is not
#   win_session_end.sh upload   the session ends while an upload runs: the firmware got only a
#                               part of the image and nothing else; the run starts from a file
#                               unlike a fresh run's and changes the port and stop bits before
#                               connecting: the file keeps what the run left alone and takes
#                               what it changed
#   win_session_end.sh stopped  the same end sent by the probe, which leaves the process to itself
#                               afterwards: the program ends by itself, the stopped upload does
#                               not go on (no error dialog), and the file is kept as in upload
# The idle run also calls an end off first: that changes nothing.
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/fixtures.sh"

# expect_gone: the program has ended with the session.
expect_gone() {
  wait_until 30 "Flintwise.exe to end with the session" sh -c "! kill -0 $WIN_PID 2>/dev/null"
}

# end_session: the user logs off; the program must be gone afterwards.
end_session() {
  timeout 60 wineboot -e || fail "wineboot -e failed"
  expect_gone
}

# expect_written SECTION|KEY|VALUE...: Settings.ini stands beside the program as a close writes
# it: FormVersion first, the forced rate and these values, every line ending with CR LF, no
# temporary file left beside it.
expect_written() {
  [ -f "$ini" ] || fail "no Settings.ini after the session's end"
  [ "$(head -n 2 "$ini" | tr -d '\r' | paste -sd '|')" = "[frmTessel]|FormVersion=0" ] \
    || fail "Settings.ini does not begin with FormVersion=0: $(head -n 2 "$ini")"
  [ "$(grep -c $'\r$' "$ini")" = "$(wc -l <"$ini")" ] || fail "not every line ends with CR LF"
  expect_ini "frmTessel|ComPort1_BaudRate|br115200" "$@"
  local left
  left=$(find "$E2E_TMP/app" -maxdepth 1 -type f ! -name '*.exe' ! -name Settings.ini)
  [ -z "$left" ] || fail "left beside Settings.ini: $left"
}

# probe_end_session [cancel]: the session's end sent by the probe; every window must have agreed
# at once, and no dialog may have come up afterwards. Sets SESSION_AFTER to what became of the
# program within 5 s: ended or running.
probe_end_session() {
  win_probe endsession "$@" >"$E2E_TMP/session" || fail "the probe could not end the session"
  cat "$E2E_TMP/session"
  [ "$(awk -F'\t' '$1 == "session.query"' "$E2E_TMP/session" | sort -u)" = "session.query	yes" ] \
    || fail "a window held up or refused the session's end"
  ! grep -q "no answer" "$E2E_TMP/session" || fail "a window did not answer the session's end"
  SESSION_AFTER=$(awk -F'\t' '$1 == "session.after" { print $2 }' "$E2E_TMP/session")
  [ "$SESSION_AFTER" = ended ] || [ "$SESSION_AFTER" = running ] || fail "after the session's end: $SESSION_AFTER"
}

# start_upload: the 64 KB image on the command line and a Settings.ini unlike a fresh run's (a
# port other than the simulator's, 7 data bits, a section of the user's own); Change Settings
# picks the simulator's port and 2 stop bits before Connect, and the upload is well under way.
start_upload() {
  prepare_upload 64k
  # Neither is COM1, which a run without a file would take.
  WIN_PORTS=("COM3=$SIM_PTY" "COM4=/dev/null")
  mkdir -p "$E2E_TMP/app"
  printf '%s\r\n' "[frmTessel]" "FormVersion=0" "ComPort1_Port=COM4" "ComPort1_DataBits=dbSeven" "" \
    "[Mine]" "a=1" "" >"$ini"
  start_win "$(winpath "$HEX")"
  wait_win_history "Opened: "
  [ "$(win_control_text JvLabel6)" = COM4 ] || fail "the stored port was not restored: $(win_control_text JvLabel6)"
  change_settings "Port|COM3" "Stop bits|2"
  win_connect
  win_click ButtonStartBootloader
  for _ in $(seq 1 300); do win_state; [ "$(win_value terminal.count)" -ge 50 ] 2>/dev/null && break; sleep 0.2; done
  [ "$(win_value value.upload_tag)" = 1 ] || fail "the upload is not running"
}

# expect_cut_record: what went out is the start of the image: no pad byte, nothing after the
# port's close.
expect_cut_record() {
  local summary got
  summary=$(wait_sim 30)
  echo "simulator: $summary"
  got=$(stat -c %s "$E2E_TMP/record.bin")
  [ "$got" -gt 0 ] && [ "$got" -lt "$LENGTH" ] || fail "the firmware received $got bytes of $LENGTH"
  cmp -n "$got" "$E2E_TMP/record.bin" "$E2E_TMP/expected.bin" || fail "the firmware received other bytes than the image's"
}

# expect_kept_and_changed: the file that start_upload began with, as the session's end wrote it:
# what the run left alone kept, what it changed in Change Settings taken.
expect_kept_and_changed() {
  expect_written "frmTessel|ComPort1_DataBits|dbSeven" "Mine|a|1" \
                 "frmTessel|ComPort1_Port|COM3" "frmTessel|ComPort1_StopBits|sbTwoStopBits"
}

# change_settings PICK...: Change Settings with the picks ("LIST|TEXT"), confirmed with OK.
change_settings() {
  local pick port
  win_state
  port=$(win_control_text JvLabel6)
  win_click ButtonSetupPort
  setup_state
  for pick in "$@"; do
    win_probe setup pick "${pick%%|*}" "${pick#*|}"
    if [ "${pick%%|*}" = Port ]; then port=${pick#*|}; fi
  done
  setup_click OK
  wait_win_history "Setup: Port $port\\.$"
}

case ${1:?idle, dialog, upload or stopped} in
idle)
  start_sim --max-seconds 120
  hex="$E2E_TMP/prog.hex"
  printf ':0400000001020304F2\r\n:00000001FF\r\n' >"$hex"
  start_win
  [ ! -e "$ini" ] || fail "Settings.ini exists before the run"
  probe_end_session cancel
  [ "$SESSION_AFTER" = running ] || fail "the program ended with a session's end called off"
  [ ! -e "$ini" ] || fail "Settings.ini written for a session's end called off"
  change_settings "Data bits|7" "Parity|Even"
  win_click ButtonOpenHex
  win_probe opendialog "$(winpath "$hex")" || fail "no open dialog"
  wait_win_history "Opened: $(winpath "$hex" | sed 's/\\/\\\\/g')$"
  end_session
  expect_written "frmTessel|ComPort1_Port|COM1" "frmTessel|ComPort1_DataBits|dbSeven" \
                 "frmTessel\\ComPort1_Parity|Bits|prEven" "frmTessel|OpenDialog1_FileName|$(winpath "$hex")"
  ;;

dialog)
  start_sim --max-seconds 120
  start_win
  change_settings "Parity|Even"
  win_click ButtonSetupPort
  setup_state
  win_probe setup pick Parity Odd
  win_probe setup pick "Stop bits" 2
  end_session
  expect_written "frmTessel|ComPort1_Port|COM1" "frmTessel\\ComPort1_Parity|Bits|prEven" \
                 "frmTessel|ComPort1_StopBits|sbOneStopBit"
  ;;

upload)
  start_upload
  end_session
  expect_kept_and_changed
  expect_cut_record
  ;;

stopped)
  start_upload
  probe_end_session
  [ "$SESSION_AFTER" = ended ] || fail "Flintwise.exe still ran 5 s after the session's end"
  expect_gone
  expect_kept_and_changed
  expect_cut_record
  ;;
*) fail "no such run: $1" ;;
esac
echo PASS
