#!/usr/bin/env bash
# Benchmark, not a test: the per-byte turnaround of Flintwise.exe under wine during a real upload
# to the simulator on COM1 (request character to its byte), overall and for the first and the
# last 1024 bytes, so any growth with the terminal log's length shows. Prints figures only.
#   E2E_DIR=tests/e2e FLINTWISE_SIM=... FLINTWISE_EXPECTED=... FLINTWISE_WIN_BUILD_DIR=... \
#     bash tests/wine/upload_turnaround.sh [IMAGE_BYTES]      (default 4096)
: "${E2E_DIR:?E2E_DIR must name tests/e2e}"
source "$E2E_DIR/lib.sh"

bytes=${1:-4096}
hex="$E2E_TMP/bench.hex"
srec_cat -generate 0 "$bytes" -random -o "$hex" -Intel -Output_Block_Size 32 >/dev/null || fail "srec_cat failed"
length=$("$FLINTWISE_EXPECTED" "$hex" 0 "$E2E_TMP/expected.bin") || fail "no expected image"
echo "image: $length bytes + 63 pad bytes"

start_sim --expect $((length + 63)) --timing "$E2E_TMP/win.timing" --max-seconds 3000 --idle-ms 30000
win_open_and_connect "$hex"
start=$(date +%s.%N)
win_click ButtonStartBootloader
wait_sim 3000 >/dev/null
end=$(date +%s.%N)

summary() {  # LABEL: reads ns values on stdin
  sort -n | awk -v l="$1" '{ v[NR] = $1; s += $1 }
    END { if (NR) printf "%-22s n=%-6d median %8.1f us  mean %8.1f us  p90 %8.1f us\n", l, NR,
          v[int((NR + 1) / 2)] / 1000, s / NR / 1000, v[int(NR * 0.9) + 1] / 1000 }'
}
summary "all requests" <"$E2E_TMP/win.timing"
head -n 1024 "$E2E_TMP/win.timing" | summary "first 1024"
n=$(wc -l <"$E2E_TMP/win.timing")
tail -n +$((n > 1087 ? n - 1087 : 1)) "$E2E_TMP/win.timing" | head -n 1024 | summary "last 1024 image bytes"
awk -v a="$start" -v b="$end" -v n="$length" 'BEGIN { printf "wall time from the click: %.1f s, %.2f ms per image byte\n", b - a, (b - a) * 1000 / n }'
