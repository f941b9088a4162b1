#!/usr/bin/env bash
# Per-byte turnaround of each real program on a pty (from a request character to its byte), beside
# a minimal host on its own platform in the same run: the minimal C host for flintwise-gtk, a
# minimal Win32 host under wine for Flintwise.exe. For each: the median, the sum over the whole
# upload, and the medians of the first and the last 4 KB of the image, so any growth with the
# terminal log's length shows; then both ratios. Prints figures; asserts nothing.
# TURNAROUND_HALF=linux or TURNAROUND_HALF=win runs one half alone; both run by default.
# TURNAROUND_KEEP=DIR keeps each run's timing files (ns per request, in order) in DIR.
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/fixtures.sh"

# figures NAME TIMING_FILE: one line of figures; sets MEDIAN and SUM (microseconds).
figures() {
  local first last
  read -r MEDIAN SUM < <(sort -n "$2" | awk '{ v[NR] = $1; s += $1 }
    END { printf "%.1f %.1f\n", v[int((NR + 1) / 2)] / 1000, s / 1000 }')
  first=$(head -n 4096 "$2" | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }')
  last=$(head -n "$length" "$2" | tail -n 4096 | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }')
  printf '%-32s %6d requests: median %7.1f us, sum %6.2f s, first 4 KB median %7.1f us, last 4 KB median %7.1f us\n' \
    "$1" "$(wc -l <"$2")" "$MEDIAN" "$(awk -v s="$SUM" 'BEGIN { printf "%.2f", s / 1e6 }')" "$first" "$last"
}

# ratios NAME: NAME's figures over the minimal host's (REF_MEDIAN, REF_SUM).
ratios() {
  awk -v n="$1" -v m="$MEDIAN" -v s="$SUM" -v rm="$REF_MEDIAN" -v rs="$REF_SUM" \
    'BEGIN { printf "%s / minimal host: median %.2fx, sum %.2fx\n", n, m / rm, s / rs }'
}

# A fresh simulator for each run: the pty path is read from an output file of its own.
fresh_sim() { rm -f "$E2E_TMP/sim.out"; start_sim "$@"; }

hex="$E2E_TMP/big.hex"
make_64k_hex "$hex"
length=$("$FLINTWISE_EXPECTED" "$hex" 0 "$E2E_TMP/expected.bin")
echo "image: $length bytes (a 64 KB srec_cat file under family 0) + 63 pad bytes"

half=${TURNAROUND_HALF:-both}
if [ "$half" != win ]; then
echo "--- Linux"
# The first request waits for the user's click on the upload button (here the test's), not for
# the host: both Linux figures start at the second.
"$FLINTWISE_TURNAROUND_REF" --sim "$FLINTWISE_SIM" --bytes "$length" --timing "$E2E_TMP/ref.timing" >/dev/null
sed -i 1d "$E2E_TMP/ref.timing"
figures "minimal C host" "$E2E_TMP/ref.timing"
REF_MEDIAN=$MEDIAN REF_SUM=$SUM

fresh_sim --expect $((length + 63)) --timing "$E2E_TMP/gtk.timing" --max-seconds 600
start_gtk
gtk_open_and_connect "$hex"
click "name=ButtonStartBootloader "
wait_sim 600 >/dev/null
sed -i 1d "$E2E_TMP/gtk.timing"
figures flintwise-gtk "$E2E_TMP/gtk.timing"
if [ -n "${TURNAROUND_KEEP:-}" ]; then cp "$E2E_TMP/ref.timing" "$E2E_TMP/gtk.timing" "$TURNAROUND_KEEP/"; fi
ratios flintwise-gtk
kill "$GTK_PID" 2>/dev/null || true
fi

if [ "$half" != linux ] && [ -n "${FLINTWISE_WIN_BUILD_DIR:-}" ] && [ -n "${WINEPREFIX:-}" ]; then
  echo "--- Windows (wine)"
  # The minimal host in a prefix of its own, with COM1 on the simulator's pty as start_win sets it.
  base_prefix=$WINEPREFIX
  fresh_sim --expect $((length + 63)) --timing "$E2E_TMP/winref.timing" --max-seconds 600
  ref_prefix="$E2E_TMP/ref-prefix"
  cp -a "$base_prefix" "$ref_prefix"
  ln -sfn "$SIM_PTY" "$ref_prefix/dosdevices/com1"
  printf '\n[Software\\\\Wine\\\\Ports] 1700000000\n"COM1"="%s"\n' "$SIM_PTY" >>"$ref_prefix/system.reg"
  WINEPREFIX="$ref_prefix" WINEDEBUG=-all \
    wine "$FLINTWISE_WIN_BUILD_DIR/bench/win_serial/turnaround_ref_win.exe" COM1 "$length" >/dev/null 2>&1
  wait_sim 600 >/dev/null
  WINEPREFIX="$ref_prefix" wineserver -k >/dev/null 2>&1 || true
  # As on Linux, the first request waits for the start (a click), not for the host.
  sed -i 1d "$E2E_TMP/winref.timing"
  figures "minimal Win32 host (wine)" "$E2E_TMP/winref.timing"
  REF_MEDIAN=$MEDIAN REF_SUM=$SUM

  fresh_sim --expect $((length + 63)) --timing "$E2E_TMP/win.timing" --max-seconds 1500
  win_open_and_connect "$hex"
  win_click ButtonStartBootloader
  wait_sim 1500 >/dev/null
  sed -i 1d "$E2E_TMP/win.timing"
  figures "Flintwise.exe (wine)" "$E2E_TMP/win.timing"
  if [ -n "${TURNAROUND_KEEP:-}" ]; then cp "$E2E_TMP/winref.timing" "$E2E_TMP/win.timing" "$TURNAROUND_KEEP/"; fi
  ratios Flintwise.exe
fi
