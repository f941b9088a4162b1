#!/usr/bin/env bash
# Per-byte turnaround of each real program on a pty (from a request character to its byte),
# beside the minimal C host, in the same run; and the median of the first and the last 4 KB, so any
# growth with the terminal log's length shows. Prints figures; asserts nothing.
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/fixtures.sh"

stats() { "$FLINTWISE_TURNAROUND_REF" --stats "$1"; }
median_us() { sed -E 's/.*median ([0-9.]+) us.*/\1/' "$1"; }
ratio() {  # NAME STATS_FILE
  awk -v a="$(median_us "$2")" -v b="$(median_us "$E2E_TMP/ref.txt")" -v n="$1" \
    'BEGIN { printf "%s median / minimal host median: %.1f\n", n, a / b }'
}
part_median() {  # FILE FROM COUNT
  tail -n +"$2" "$1" | head -n "$3" | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'
}

hex="$E2E_TMP/big.hex"
make_64k_hex "$hex"
length=$("$FLINTWISE_EXPECTED" "$hex" 0 "$E2E_TMP/expected.bin")
echo "image: $length bytes (a 64 KB srec_cat file under family 0) + 63 pad bytes"

echo "--- minimal C host"
"$FLINTWISE_TURNAROUND_REF" --sim "$FLINTWISE_SIM" --bytes "$length" | tail -n 1 | tee "$E2E_TMP/ref.txt"

echo "--- flintwise-gtk"
start_sim --expect $((length + 63)) --timing "$E2E_TMP/gtk.timing" --max-seconds 600
start_gtk
gtk_open_and_connect "$hex"
click "name=ButtonStartBootloader "
wait_sim 600 >/dev/null
stats "$E2E_TMP/gtk.timing" | tee "$E2E_TMP/gtk.txt"
ratio flintwise-gtk "$E2E_TMP/gtk.txt"
echo "first 4 KB median $(part_median "$E2E_TMP/gtk.timing" 1 4096) us, last 4 KB median $(part_median "$E2E_TMP/gtk.timing" $((length - 4095)) 4096) us"
kill "$GTK_PID" 2>/dev/null || true

if [ -n "${FLINTWISE_WIN_BUILD_DIR:-}" ] && [ -n "${WINEPREFIX:-}" ]; then
  echo "--- Flintwise.exe under wine"
  start_sim --expect $((length + 63)) --timing "$E2E_TMP/win.timing" --max-seconds 1500
  win_open_and_connect "$hex"
  win_click ButtonStartBootloader
  wait_sim 1500 >/dev/null
  stats "$E2E_TMP/win.timing" | tee "$E2E_TMP/win.txt"
  ratio Flintwise.exe "$E2E_TMP/win.txt"
  echo "first 4 KB median $(part_median "$E2E_TMP/win.timing" 1 4096) us, last 4 KB median $(part_median "$E2E_TMP/win.timing" $((length - 4095)) 4096) us"
fi
