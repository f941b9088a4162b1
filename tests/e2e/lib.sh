# Sourced by the end-to-end tests: the firmware simulator on a pty, the real programs, and a user's
# clicks and keys. Needs DISPLAY (a virtual X server) and, for Flintwise.exe, WINEPREFIX.
set -euo pipefail

E2E_TMP=$(mktemp -d /tmp/flintwise-e2e.XXXXXX)
E2E_PIDS=()
# Each test clicks on a screen of its own, and GTK keeps what it remembers (the file chooser's
# mode, recent files) in folders of the test's own.
source "$E2E_DIR/../own_display.sh"
own_display_start
export XDG_CONFIG_HOME="$E2E_TMP/config" XDG_DATA_HOME="$E2E_TMP/data" XDG_CACHE_HOME="$E2E_TMP/cache"

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${E2E_WINEPREFIX:-}" ]; then WINEPREFIX="$E2E_WINEPREFIX" wineserver -k 2>/dev/null || true; fi
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  own_display_stop
  if [ "${E2E_KEEP:-0}" = 1 ]; then echo "kept $E2E_TMP"; else rm -rf "$E2E_TMP"; fi
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; import -window root "$E2E_TMP/failure.png" 2>/dev/null || true; [ -f "$E2E_TMP/probe" ] && { echo "--- last probe:" >&2; cat "$E2E_TMP/probe" >&2; }; exit 1; }

# wait_until TIMEOUT_S DESCRIPTION COMMAND...: polls the command every 0.1 s.
wait_until() {
  local limit=$1 what=$2; shift 2
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || fail "timed out after ${limit}s waiting for: $what"
    sleep 0.1
  done
}

# start_sim ARGS...: starts the firmware simulator; SIM_PTY is the slave side of its pty.
start_sim() {
  "$FLINTWISE_SIM" "$@" >"$E2E_TMP/sim.out" 2>"$E2E_TMP/sim.err" &
  SIM_PID=$!
  E2E_PIDS+=("$SIM_PID")
  wait_until 10 "the simulator's pty" test -s "$E2E_TMP/sim.out"
  SIM_PTY=$(head -n 1 "$E2E_TMP/sim.out")
}

# wait_sim: waits for the simulator to end by itself and prints its summary line.
wait_sim() {
  local limit=${1:-60}
  wait_until "$limit" "the simulator to finish" sh -c "! kill -0 $SIM_PID 2>/dev/null"
  tail -n +2 "$E2E_TMP/sim.out"
}

# --- flintwise-gtk -------------------------------------------------------------------------------

# start_gtk: runs flintwise-gtk with /dev/ttyS0 pointing at the simulator's pty, in a mount
# namespace of its own, so nothing changes on the machine; the probe module reports its windows.
start_gtk() {
  local bind="mount --bind '$SIM_PTY' /dev/ttyS0"
  if [ ! -e /dev/ttyS0 ]; then
    # No such node to bind over: give the namespace its own /dev with the few nodes GTK needs.
    bind="mkdir -p '$E2E_TMP/dev' && mount --rbind /dev '$E2E_TMP/dev' && mount -t tmpfs tmpfs /dev \
      && for n in null zero full random urandom tty ptmx ttyS0; do touch /dev/\$n; done \
      && for n in null zero full random urandom tty ptmx; do mount --bind '$E2E_TMP/dev/'\$n /dev/\$n; done \
      && mkdir /dev/pts /dev/shm && mount --bind '$E2E_TMP/dev/pts' /dev/pts \
      && mount --bind '$E2E_TMP/dev/shm' /dev/shm && mount --bind '$SIM_PTY' /dev/ttyS0"
  fi
  GTK_MODULES="$FLINTWISE_GTK_PROBE" FLINTWISE_PROBE_OUT="$E2E_TMP/probe" \
    unshare -m --propagation private sh -c "$bind && exec '$FLINTWISE_GTK'" \
    >"$E2E_TMP/gtk.out" 2>&1 &
  GTK_PID=$!
  E2E_PIDS+=("$GTK_PID")
  wait_probe "^window title=Harrowgate Bootloader"
}

probe_has() { grep -q -- "$1" "$E2E_TMP/probe" 2>/dev/null; }
wait_probe() { wait_until "${2:-30}" "probe line matching: $1" probe_has "$1"; }

# find_widget PATTERN [WINDOW_TITLE]: sets WIDGET_LINE to the first widget line matching the
# pattern (within that window), read from one snapshot of the probe; false when there is none.
find_widget() {
  local snapshot
  snapshot=$(cat "$E2E_TMP/probe" 2>/dev/null) || return 1
  if [ $# -gt 1 ]; then
    snapshot=$(awk -v t="window title=$2 " \
      'index($0, "window title=") == 1 { on = index($0, t) == 1; next } on' <<<"$snapshot")
  fi
  WIDGET_LINE=$(grep -m 1 -- "$1" <<<"$snapshot") || return 1
}

# widget_center PATTERN [WINDOW_TITLE]: the screen centre "X Y" of that widget, once it is shown.
widget_center() {
  wait_until 30 "a widget matching: $*" find_widget "$@"
  local x y w h
  x=$(sed -E 's/.* x=(-?[0-9]+) .*/\1/' <<<"$WIDGET_LINE"); y=$(sed -E 's/.* y=(-?[0-9]+) .*/\1/' <<<"$WIDGET_LINE")
  w=$(sed -E 's/.* w=([0-9]+) .*/\1/' <<<"$WIDGET_LINE"); h=$(sed -E 's/.* h=([0-9]+).*/\1/' <<<"$WIDGET_LINE")
  echo "$((x + w / 2)) $((y + h / 2))"
}

# click PATTERN [WINDOW_TITLE]: a left click in the middle of the first widget matching, once it
# is on the screen.
click() {
  local xy
  xy=$(widget_center "$@") || exit 1
  # shellcheck disable=SC2086
  xdotool mousemove $xy click 1
}

# history_text: the history log as one line, its line breaks written \n.
history_text() {
  grep -m 1 -- "name=MemoHistoryWindow " "$E2E_TMP/probe" 2>/dev/null | sed -E 's/^[^=]*(=[^ ]* )*lines=[0-9]+ text=//'
}

history_matches() { history_text | grep -q -- "$1"; }
wait_history() {
  wait_until "${2:-30}" "history log matching: $1" history_matches "$1"
}

# select_port_and_rate: /dev/ttyS0 and 115200 from the two drop-down lists, clicked.
select_port_and_rate() {
  click "name=ComboBox_Port "
  wait_probe "label=/dev/ttyS0$"
  click "label=/dev/ttyS0$"
  wait_probe "name=ComboBox_Port .*active=0"
  click "name=ComboBox_Baudrate "
  wait_probe "label=115200$"
  click "label=115200$"
  wait_probe "name=ComboBox_Baudrate .*active=9"
}

# choose_hex_in_dialog PATH: Browse for Hex, then the path typed into the file chooser.
choose_hex_in_dialog() {
  click "name=ButtonOpenHex "
  wait_probe "^window title=Open File"
  sleep 0.5
  # The chooser's "type a file name" button opens its location entry (a click that comes while
  # the dialog is still settling can be lost: click again). Without a window manager the keyboard
  # follows the pointer, which stays over the dialog.
  local try
  for try in 1 2 3 4 5; do
    probe_has "type=GtkFileChooserEntry" && break
    click "type=GtkToggleButton" "Open File"
    for _ in $(seq 1 30); do probe_has "type=GtkFileChooserEntry" && break 2; sleep 0.1; done
  done
  wait_probe "type=GtkFileChooserEntry" 5
  sleep 0.3
  xdotool type --delay 20 "$1"
  wait_probe "type=GtkFileChooserEntry.* text=$1$"
  xdotool key Return
  wait_history "Opened: $1$"
  probe_has "type=GtkLabel.*label=$1$" || fail "the status bar does not show $1"
}

# click_ok: the OK button of the dialog on top.
click_ok() {
  wait_probe "type=GtkButton.*label=gtk-ok"
  click "type=GtkButton.*label=gtk-ok"
  sleep 0.3
}

# --- Flintwise.exe under wine --------------------------------------------------------------------

# launch_win ARGS...: runs Flintwise.exe in a private copy of the wine prefix whose COM1 is the
# simulator's pty, with the further ports WIN_PORTS names ("COM3=/dev/pts/N" ...), if set before
# the first run; the probe beside it reads the window through Win32 messages. A second run of
# one test takes the same prefix and program folder, so Settings.ini carries over; remove the
# prefix to start afresh.
launch_win() {
  : "${WINEPREFIX:?the Windows tests need a wine prefix in WINEPREFIX}"
  if [ -z "${E2E_WINEPREFIX:-}" ] || [ ! -d "$E2E_WINEPREFIX" ]; then
    E2E_WINEPREFIX="$E2E_TMP/prefix"
    cp -a "$WINEPREFIX" "$E2E_WINEPREFIX"
    export WINEPREFIX="$E2E_WINEPREFIX" WINEDEBUG=-all
    # wine maps COM1 to /dev/ttyS0 at start unless its Ports key says otherwise, and lists only
    # the ports it finds or that key names.
    local port name
    printf '\n[Software\\\\Wine\\\\Ports] 1700000000\n' >>"$WINEPREFIX/system.reg"
    for port in "COM1=$SIM_PTY" ${WIN_PORTS[@]+"${WIN_PORTS[@]}"}; do
      name=${port%%=*}
      ln -sfn "${port#*=}" "$WINEPREFIX/dosdevices/${name,,}"
      printf '"%s"="%s"\n' "$name" "${port#*=}" >>"$WINEPREFIX/system.reg"
    done
  fi
  mkdir -p "$E2E_TMP/app"
  cp "$FLINTWISE_WIN_BUILD_DIR/platform/win/Flintwise.exe" \
     "$FLINTWISE_WIN_BUILD_DIR/tests/win/flintwise_probe.exe" "$E2E_TMP/app/"
  # The prefix's server writes to whoever started it, and the probe below races the program for
  # that: started here, it writes to a file of its own, not into the test's output.
  wineserver >"$E2E_TMP/wineserver.out" 2>&1 || true
  (cd "$E2E_TMP/app" && exec wine Flintwise.exe "$@") >"$E2E_TMP/win.out" 2>&1 &
  WIN_PID=$!
  E2E_PIDS+=("$WIN_PID")
}
# start_win ARGS...: launch_win, then waits for the window to show.
start_win() {
  launch_win "$@"
  win_probe wait || fail "the Flintwise.exe window did not appear"
}

win_probe() { (cd "$E2E_TMP/app" && wine flintwise_probe.exe "$@"); }
win_state() { win_probe state >"$E2E_TMP/wstate.tmp" 2>/dev/null && mv "$E2E_TMP/wstate.tmp" "$E2E_TMP/wstate"; }

# The Windows name of a path under / (wine maps / to Z:).
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# win_history: the history log as one line, its lines joined by \n.
win_history() {
  awk -F'\t' '$1 == "history.line" { printf "%s%s", (n++ ? "\\n" : ""), $3 }' "$E2E_TMP/wstate"
}
win_history_matches() { win_state; win_history | grep -q -- "$1"; }
wait_win_history() {
  wait_until "${2:-60}" "Windows history log matching: $1" win_history_matches "$1"
}

# win_click NAME: a real mouse click in the middle of the named control.
win_click() {
  win_state || fail "probe state failed"
  local x y w h
  read -r x y w h < <(awk -F'\t' -v n="$1" '$1 == "screen" && $2 == n { print $3, $4, $5, $6; exit }' "$E2E_TMP/wstate")
  [ -n "${h:-}" ] || fail "no control $1 on the screen"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}

win_value() { awk -F'\t' -v k="$1" '$1 == k { print $2; exit }' "$E2E_TMP/wstate"; }
win_control_text() { awk -F'\t' -v n="$1" '$1 == "control" && $2 == n { print $NF; exit }' "$E2E_TMP/wstate"; }
win_control_enabled() { awk -F'\t' -v n="$1" '$1 == "control" && $2 == n { print $8; exit }' "$E2E_TMP/wstate"; }

# win_dialog: prints the text of the dialog on top and closes it with its OK button.
win_dialog() { win_probe dialog; }

# Settings.ini beside Flintwise.exe.
ini="$E2E_TMP/app/Settings.ini"

# setup_state: the Setup dialog's lists and buttons, into $E2E_TMP/setup; setup_click NAME: a real
# click on one of its buttons.
setup_state() { win_probe setup >"$E2E_TMP/setup" || fail "no Setup dialog"; }
setup_click() {
  local x y w h
  read -r x y w h < <(awk -F'\t' -v n="$1" '$1 == "setup.screen" && $2 == n { print $3, $4, $5, $6 }' "$E2E_TMP/setup")
  [ -n "${h:-}" ] || fail "no button $1 in the Setup dialog"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
# ini_value SECTION KEY: the value of a key of the written file (names in any letter case).
ini_value() {
  tr -d '\r' <"$ini" | sed '1s/^\xEF\xBB\xBF//' | awk -F= -v s="[$1]" -v k="$2" '
    /^\[/ { on = (tolower($0) == tolower(s)); next }
    on && tolower($1) == tolower(k) { print substr($0, length(k) + 2); exit }'
}
# expect_ini SECTION|KEY|VALUE...: each key of the written file holds its value; a failure names
# every key that does not.
expect_ini() {
  local kv section key value wrong=
  for kv in "$@"; do
    IFS='|' read -r section key value <<<"$kv"
    [ "$(ini_value "$section" "$key")" = "$value" ] \
      || wrong+="${wrong:+; }[$section] $key is '$(ini_value "$section" "$key")', not '$value'"
  done
  [ -z "$wrong" ] || fail "$wrong"
}

# --- the steps every upload test takes ----------------------------------------------------------

# gtk_open_and_connect HEX: the file chosen in the dialog, port and rate picked, Connect clicked,
# and the firmware answered.
gtk_open_and_connect() {
  choose_hex_in_dialog "$1"
  select_port_and_rate
  click "name=ButtonConnect "
  wait_history 'Waiting MCU response...\\nConnected.$'
}

# win_connect: Connect clicked, and the firmware answered.
win_connect() {
  win_click ButtonConnect
  wait_win_history 'Waiting MCU response...\\nConnected.$'
}

# win_open_and_connect HEX: Flintwise.exe started with the file on its command line, then
# win_connect.
win_open_and_connect() {
  start_win "$(winpath "$1")"
  wait_win_history "Opened: "
  win_connect
}
