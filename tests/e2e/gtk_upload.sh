#!/usr/bin/env bash
# flintwise-gtk uploads a HEX file chosen in its file dialog to the simulated firmware; what the
# firmware receives must be the flash image followed by 63 bytes 0xFF.
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/fixtures.sh"

kind=${1:?pic16 or 64k}
hex="$E2E_TMP/prog-$kind.hex"
make_fixture_hex "$kind" "$hex"
length=$("$FLINTWISE_EXPECTED" "$hex" 0 "$E2E_TMP/expected.bin") || fail "no expected image"
echo "image length $length"

start_sim --expect $((length + 63)) --record "$E2E_TMP/record.bin" --max-seconds 300
start_gtk
gtk_open_and_connect "$hex"
click "name=ButtonStartBootloader "
wait_probe "label=Uploading program has finished.$" 240
click_ok
wait_probe "label=Uploading program \"$hex\" has finished with success.$" 30
click_ok
wait_history 'Uploading...\\nFinishing...\\nCompleted successfully.\\nDisconnected.$' 30
summary=$(wait_sim 30)
echo "simulator: $summary"
grep -q "r_count=1 " <<<"$summary" || fail "the firmware did not receive exactly one r"
cmp "$E2E_TMP/expected.bin" "$E2E_TMP/record.bin" || fail "the firmware received other bytes than the image and its pads"
probe_has "name=MemoTerminalWindow .* lines=$length " || fail "the terminal log does not hold one line per image byte"
probe_has "name=ButtonStartBootloader .*label=Begin upload$" || fail "the upload button was not reset"
echo "PASS"
