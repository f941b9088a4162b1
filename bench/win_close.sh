#!/usr/bin/env bash
# How long Flintwise.exe under wine takes from a close request (the close box, as a window manager
# sends it) until its window is gone, Settings.ini is written and the process has ended, beside a
# minimal Win32 window under wine in the same run: the program idle, and connected to the firmware
# simulator. Each case runs CLOSE_RUNS times (5); medians in ms. Without a window manager, as in
# the tests, wine waits up to 2 s for one whenever a shown top-level window goes away; where
# matchbox-window-manager is installed, the cases run once more under it. Prints figures; asserts
# nothing.
source "$E2E_DIR/lib.sh"
runs=${CLOSE_RUNS:-5}
minimal="$FLINTWISE_WIN_BUILD_DIR/bench/win_close/minimal_window_win.exe"
flintwise="$FLINTWISE_WIN_BUILD_DIR/platform/win/Flintwise.exe"

E2E_WINEPREFIX="$E2E_TMP/prefix"
cp -a "$WINEPREFIX" "$E2E_WINEPREFIX"
export WINEPREFIX="$E2E_WINEPREFIX" WINEDEBUG=-all
# COM1 is a link that each connected run's simulator makes anew.
com1="$E2E_TMP/com1"
printf '\n[Software\\\\Wine\\\\Ports] 1700000000\n"COM1"="%s"\n' "$com1" >>"$WINEPREFIX/system.reg"
# One wineserver for every run, so that no run's figures hold its start or end.
wineserver -p >/dev/null 2>&1
app="$E2E_TMP/app"

now_us() { echo "${EPOCHREALTIME/[.,]/}"; }
top_window() { xdotool search --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(top_window "$1")" ]; }

# close_once EXE TITLE [connected]: one start and close; appends "gone ini end" (ms after the
# close request; ini 0 where nothing writes one) to $E2E_TMP/times.
close_once() {
  rm -rf "$app"
  mkdir -p "$app"
  cp "$1" "$FLINTWISE_WIN_BUILD_DIR/tests/win/flintwise_probe.exe" "$app/"
  if [ "${3:-}" = connected ]; then
    rm -f "$E2E_TMP/sim.out"
    start_sim --stay --idle-ms 60000 --max-seconds 120 --link "$com1"
  fi
  (cd "$app" && exec wine "$(basename "$1")") >/dev/null 2>&1 &
  local pid=$!
  E2E_PIDS+=("$pid")
  wait_until 30 "the window $2" has_window "$2"
  local wid
  wid=$(top_window "$2")
  if [ "${3:-}" = connected ]; then
    win_probe click ButtonConnect >/dev/null
    wait_win_history 'Connected\.$' 30
  fi
  sleep 0.5
  local t0 gone="" ini="" end
  t0=$(now_us)
  "$FLINTWISE_X_CLOSE" "$wid" || fail "could not send the close request"
  while kill -0 "$pid" 2>/dev/null; do
    [ -z "$ini" ] && [ -e "$app/Settings.ini" ] && ini=$(now_us)
    [ -z "$gone" ] && ! xwininfo -id "$wid" >/dev/null 2>&1 && gone=$(now_us)
    sleep 0.005
  done
  end=$(now_us)
  [ -n "$gone" ] || gone=$end
  [ -z "$ini" ] && [ -e "$app/Settings.ini" ] && ini=$end
  echo "$(((gone - t0) / 1000)) $(((${ini:-$t0} - t0) / 1000)) $(((end - t0) / 1000))" >>"$E2E_TMP/times"
  if [ "${3:-}" = connected ]; then kill "$SIM_PID" 2>/dev/null || true; fi
  return 0
}

# measure NAME EXE TITLE [connected]: the runs of one case and a line of medians; sets END (ms).
measure() {
  local name=$1 i
  shift
  : >"$E2E_TMP/times"
  for i in $(seq 1 "$runs"); do close_once "$@"; done
  median() { cut -d ' ' -f "$1" "$E2E_TMP/times" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  local gone ini
  gone=$(median 1) ini=$(median 2) END=$(median 3)
  [ "$ini" = 0 ] && ini=-
  printf '%-30s window gone %5s, Settings.ini %5s, process end %5s, gone to end %5s  (runs: %s)\n' \
    "$name" "$gone" "$ini" "$END" "$((END - gone))" "$(cut -d ' ' -f 3 "$E2E_TMP/times" | paste -sd ' ')"
}

round() {
  echo "--- $1: median of $runs runs, ms after the close request"
  measure "minimal Win32 window" "$minimal" "^Minimal Window$"
  local ref=$END
  measure "Flintwise.exe" "$flintwise" "^Harrowgate Bootloader v"
  local idle=$END
  measure "Flintwise.exe, connected" "$flintwise" "^Harrowgate Bootloader v" connected
  awk -v r="$ref" -v i="$idle" -v c="$END" 'BEGIN {
    printf "process end / minimal window: Flintwise.exe %.2fx, connected %.2fx\n", i / r, c / r }'
}

round "no window manager"
if command -v matchbox-window-manager >/dev/null; then
  matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
  wm=$!
  E2E_PIDS+=("$wm")
  sleep 1
  round "under matchbox-window-manager"
  kill "$wm" 2>/dev/null || true
else
  echo "(matchbox-window-manager is not installed: no round under a window manager)"
fi
