# Sourced by the end-to-end tests: HEX files written by real tools.

# make_pic16_hex OUT.hex: the example PIC16 program and, after a gap, a few words of data, assembled
# with gpasm; its configuration word lies at byte address 0x400E, the family-0 limit, so the loader
# leaves it out.
make_pic16_hex() {
  sed '/^ *end *$/d' "$E2E_DIR/../../examples/blink-pic16.asm" >"$E2E_TMP/blink.asm"
  cat >>"$E2E_TMP/blink.asm" <<'ASM'
        org 0x40
        dw 0x3FFF, 0x1234, 0x0ABC
        end
ASM
  gpasm -q -o "$1" "$E2E_TMP/blink.asm" >/dev/null || fail "gpasm failed"
  grep -q "^:02400E00" "$1" || fail "gpasm wrote no configuration word at 0x400E"
}

# make_64k_hex OUT.hex: 64 KB of random bytes written by srec_cat.
make_64k_hex() {
  srec_cat -generate 0 0x10000 -random -o "$1" -Intel -Output_Block_Size 32 >/dev/null \
    || fail "srec_cat failed"
}

# make_fixture_hex KIND OUT.hex: KIND is pic16 or 64k.
make_fixture_hex() {
  case $1 in
    pic16) make_pic16_hex "$2" ;;
    64k) make_64k_hex "$2" ;;
    *) fail "no HEX fixture named $1" ;;
  esac
}

# prepare_upload KIND: writes the HEX fixture (HEX is its path), the bytes the firmware must receive
# ($E2E_TMP/expected.bin) and LENGTH, the image's length, and starts the simulator to record them.
prepare_upload() {
  HEX="$E2E_TMP/prog-$1.hex"
  make_fixture_hex "$1" "$HEX"
  LENGTH=$("$FLINTWISE_EXPECTED" "$HEX" 0 "$E2E_TMP/expected.bin") || fail "no expected image"
  echo "image length $LENGTH"
  start_sim --expect $((LENGTH + 63)) --record "$E2E_TMP/record.bin" --max-seconds 300
}

# check_upload_record SIMULATOR_SUMMARY: the firmware got one "r", then the image and its pads.
check_upload_record() {
  echo "simulator: $1"
  grep -q "r_count=1 " <<<"$1" || fail "the firmware did not receive exactly one r"
  cmp "$E2E_TMP/expected.bin" "$E2E_TMP/record.bin" \
    || fail "the firmware received other bytes than the image and its pads"
}
