#!/usr/bin/env bash
# Per-byte turnaround of each real program on a pty (from a request character to its byte), beside
# the simplest hosts on its own platform: the minimal C host for flintwise-gtk; under wine, for
# Flintwise.exe, the minimal Win32 host and the floor host, which adds exactly the window-event
# passes that the program's upload must make per request (one shown window; the receive lamp's two
# passes after a poll that leaves the input empty, one after every poll, the transmit lamp's two
# after every write; its polls read without waiting, as the program's must, and it prints how many
# polls and passes a request took). For each run: the median, the sum over the whole upload, and the medians of
# the first and the last 4 KB of the image, so any growth with the terminal log's length shows.
#
# The machine is shared, and its load moves every figure, so the runs are repeated
# (TURNAROUND_REPEATS, 9 by default) and each repeat runs its hosts and programs in an order
# rotated by one from the last. A ratio is always program over host of the same repeat; the end
# shows, for each ratio, the median of the repeats' ratios and their range. Prints figures;
# asserts nothing.
#
# flintwise-gtk is set up through the test probe (file chosen, port and rate picked, Connect
# clicked, answer seen), but the probe is switched off before the upload button is clicked, at the
# place the probe last showed: the upload is timed without the probe's widget dumps, as the
# minimal host runs without any.
#
# TURNAROUND_HALF=linux or TURNAROUND_HALF=win runs one half alone; both run by default.
# TURNAROUND_KEEP=DIR keeps each run's timing files (ns per request, in order) in DIR, named
# ref-R, gtk-R, winref-R, winfloor-R and win-R.timing for repeat R.
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/fixtures.sh"

repeats=${TURNAROUND_REPEATS:-9}
[[ $repeats =~ ^[1-9][0-9]*$ ]] || { echo "TURNAROUND_REPEATS must be a whole number above 0, not \"$repeats\"" >&2; exit 2; }
half=${TURNAROUND_HALF:-both}
case $half in both | linux | win) ;; *) echo "TURNAROUND_HALF must be linux, win or both, not \"$half\"" >&2; exit 2 ;; esac
if [ -n "${TURNAROUND_KEEP:-}" ] && [ ! -d "$TURNAROUND_KEEP" ]; then
  echo "TURNAROUND_KEEP names no folder: $TURNAROUND_KEEP" >&2; exit 2
fi

declare -A NAME=(
  [ref]="minimal C host" [gtk]=flintwise-gtk
  [winref]="minimal Win32 host (wine)" [winfloor]="floor Win32 host (wine)" [win]="Flintwise.exe (wine)"
)
declare -A RUN_MEDIAN RUN_SUM

# figures KIND TIMING_FILE: one line of figures; keeps the median and the sum (microseconds).
figures() {
  local first last median sum
  read -r median sum < <(sort -n "$2" | awk '{ v[NR] = $1; s += $1 }
    END { printf "%.1f %.1f\n", v[int((NR + 1) / 2)] / 1000, s / 1000 }')
  first=$(head -n 4096 "$2" | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }')
  last=$(head -n "$length" "$2" | tail -n 4096 | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }')
  printf '%-32s %6d requests: median %7.1f us, sum %6.2f s, first 4 KB median %7.1f us, last 4 KB median %7.1f us\n' \
    "${NAME[$1]}" "$(wc -l <"$2")" "$median" "$(awk -v s="$sum" 'BEGIN { printf "%.2f", s / 1e6 }')" "$first" "$last"
  RUN_MEDIAN[$1]=$median RUN_SUM[$1]=$sum
}

# ratio KIND OVER: this repeat's ratios of KIND's figures over OVER's, printed and kept for the end.
ratio() {
  awk -v m="${RUN_MEDIAN[$1]}" -v s="${RUN_SUM[$1]}" -v rm="${RUN_MEDIAN[$2]}" -v rs="${RUN_SUM[$2]}" \
    'BEGIN { printf "%.4f %.4f\n", m / rm, s / rs }' >>"$E2E_TMP/ratios.$1.$2"
  tail -n 1 "$E2E_TMP/ratios.$1.$2" | awk -v n="${NAME[$1]} / ${NAME[$2]}" \
    '{ printf "%s: median %.2fx, sum %.2fx\n", n, $1, $2 }'
}

# summary KIND OVER: the median of the repeats' ratios and their range, for the median and the sum.
summary() {
  local column parts=()
  for column in 1 2; do
    parts+=("$(awk -v c="$column" '{ print $c }' "$E2E_TMP/ratios.$1.$2" | sort -g | awk '{ v[NR] = $1 }
      END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%.2fx (%.2f-%.2f)", m, v[1], v[NR] }')")
  done
  printf '%-52s median %s, sum %s\n' "${NAME[$1]} / ${NAME[$2]}:" "${parts[0]}" "${parts[1]}"
}

# rotated K WORDS...: the words, starting at the K-th (from 0) and wrapping round.
rotated() {
  local k=$1; shift
  local words=("$@") i
  for ((i = 0; i < $#; i++)); do echo "${words[(i + k) % $#]}"; done
}

# A fresh simulator for each run: the pty path is read from an output file of its own.
fresh_sim() { rm -f "$E2E_TMP/sim.out"; start_sim "$@"; }

# Every process of a run has ended and been waited for: nothing later may signal its number.
forget_run() { E2E_PIDS=(); }

# timed KIND REPEAT: the figures of that run's timing file without its first request, which in a
# program waits for the user's click on the upload button (here the script's), not for the program;
# every run leaves it out, so all figures cover the same requests.
timed() {
  local t="$E2E_TMP/$1-$2.timing"
  sed -i 1d "$t"
  figures "$1" "$t"
  if [ -n "${TURNAROUND_KEEP:-}" ]; then cp "$t" "$TURNAROUND_KEEP/"; fi
}

run_ref() {
  "$FLINTWISE_TURNAROUND_REF" --sim "$FLINTWISE_SIM" --bytes "$length" --timing "$E2E_TMP/ref-$1.timing" >/dev/null
  timed ref "$1"
}

run_gtk() {
  fresh_sim --expect $((length + 63)) --timing "$E2E_TMP/gtk-$1.timing" --max-seconds 600
  # The file chooser of each run starts from nothing remembered, as in a test of its own.
  export XDG_CONFIG_HOME="$E2E_TMP/gtk-$1/config" XDG_DATA_HOME="$E2E_TMP/gtk-$1/data" \
    XDG_CACHE_HOME="$E2E_TMP/gtk-$1/cache" FLINTWISE_PROBE_STOP="$E2E_TMP/probe-stop"
  rm -f "$E2E_TMP/probe" "$FLINTWISE_PROBE_STOP"
  start_gtk
  gtk_open_and_connect "$hex"
  local xy
  xy=$(widget_center "name=ButtonStartBootloader ")
  touch "$FLINTWISE_PROBE_STOP"
  wait_probe "^stopped$" 10
  # shellcheck disable=SC2086
  xdotool mousemove $xy click 1
  wait_sim 600 >/dev/null
  kill "$GTK_PID" 2>/dev/null || true
  wait "$GTK_PID" 2>/dev/null || true
  wait "$SIM_PID" 2>/dev/null || true
  forget_run
  timed gtk "$1"
}

# run_win_host KIND EXE REPEAT: a Win32 host in a prefix of its own, with COM1 on the simulator's
# pty as start_win sets it.
run_win_host() {
  fresh_sim --expect $((length + 63)) --timing "$E2E_TMP/$1-$3.timing" --max-seconds 600
  local prefix="$E2E_TMP/host-prefix"
  rm -rf "$prefix"
  cp -a "$base_prefix" "$prefix"
  ln -sfn "$SIM_PTY" "$prefix/dosdevices/com1"
  printf '\n[Software\\\\Wine\\\\Ports] 1700000000\n"COM1"="%s"\n' "$SIM_PTY" >>"$prefix/system.reg"
  WINEPREFIX="$prefix" WINEDEBUG=-all \
    wine "$FLINTWISE_WIN_BUILD_DIR/bench/win_serial/$2" COM1 "$length" >"$E2E_TMP/host.out" 2>&1 \
    || fail "$2 failed: $(tail -n 3 "$E2E_TMP/host.out")"
  wait_sim 600 >/dev/null
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  wait "$SIM_PID" 2>/dev/null || true
  forget_run
  timed "$1" "$3"
}

run_winref() { run_win_host winref turnaround_ref_win.exe "$1"; }

run_winfloor() {
  run_win_host winfloor turnaround_floor_win.exe "$1"
  # How many polls and passes it made, so the floor can be checked against the program's design.
  printf '%-32s %s\n' "" "$(grep -o 'per request.*' "$E2E_TMP/host.out" | tr -d '\r')"
}

run_win() {
  fresh_sim --expect $((length + 63)) --timing "$E2E_TMP/win-$1.timing" --max-seconds 1500
  export WINEPREFIX=$base_prefix
  rm -rf "$E2E_TMP/prefix" "$E2E_TMP/app"
  win_open_and_connect "$hex"
  win_click ButtonStartBootloader
  wait_sim 1500 >/dev/null
  WINEPREFIX="$E2E_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  wait "$WIN_PID" 2>/dev/null || true
  wait "$SIM_PID" 2>/dev/null || true
  forget_run
  export WINEPREFIX=$base_prefix
  timed win "$1"
}

hex="$E2E_TMP/big.hex"
make_64k_hex "$hex"
length=$("$FLINTWISE_EXPECTED" "$hex" 0 "$E2E_TMP/expected.bin")
echo "image: $length bytes (a 64 KB srec_cat file under family 0) + 63 pad bytes"

linux=0 win=0
[ "$half" != win ] && linux=1
if [ "$half" != linux ] && [ -n "${FLINTWISE_WIN_BUILD_DIR:-}" ] && [ -n "${WINEPREFIX:-}" ]; then
  win=1
  base_prefix=$WINEPREFIX
fi
echo "$repeats repeats, each in an order rotated by one from the last"

for ((r = 1; r <= repeats; r++)); do
  echo "=== repeat $r of $repeats"
  if [ $linux = 1 ]; then
    echo "--- Linux"
    for kind in $(rotated $((r - 1)) ref gtk); do "run_$kind" "$r"; done
    ratio gtk ref
  fi
  if [ $win = 1 ]; then
    echo "--- Windows (wine)"
    for kind in $(rotated $((r - 1)) winref winfloor win); do "run_$kind" "$r"; done
    ratio win winref
    ratio win winfloor
    ratio winfloor winref
  fi
done

echo "=== over $repeats repeats: the median of the per-repeat ratios (their range)"
if [ $linux = 1 ]; then summary gtk ref; fi
if [ $win = 1 ]; then
  summary win winref
  summary win winfloor
  summary winfloor winref
fi
