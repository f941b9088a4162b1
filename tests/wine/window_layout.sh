#!/usr/bin/env bash
# The window at start without arguments: every component's place, size, state and text, the
# window's own values, and what the operations read back.
source "$(dirname "$0")/wine_lib.sh"

start_app
read_state
table="$(dirname "$0")/window_layout.txt"
errors=$(awk -F'\t' '
  NR == FNR { if ($1 == "control") { n = NF; row[$2] = $0 } ; next }
  /^#/ || NF == 0 { next }
  {
    if (!($1 in row)) { print $1 ": missing"; next }
    split(row[$1], got, "\t")
    # got: control, name, x, y, w, h, visible, enabled, class, text
    split("left top width height visible enabled", what, " ")
    for (i = 2; i <= 7; i++)
      if ($i != "-" && $i != got[i + 1]) print $1 " " what[i - 1] ": expected " $i ", got " got[i + 1]
    if ($8 != "-" && $8 != got[10]) print $1 " text: expected \"" $8 "\", got \"" got[10] "\""
  }' "$tmp/state" "$table")
[ -z "$errors" ] || fail "components differ from the layout:
$errors"

expect_eq caption "$(state_value window.caption)" "Harrowgate Bootloader v1.0.0.2"
expect_eq "window left" "$(state_value window.rect 1)" 234
expect_eq "window top" "$(state_value window.rect 2)" 120
expect_eq "narrow width" "$(state_value window.rect 3)" 489
expect_eq "client width at the narrow width" "$(state_value window.client 3)" 483
expect_eq "client height" "$(state_value window.client 4)" 357
expect_eq "full width kept in the window tag" "$(state_value value.window_tag)" 688
expect_eq "timer" "$(state_value value.timer)" 0
expect_eq "family index" "$(state_value value.family_index)" 0
expect_eq "close when finished" "$(state_value value.close_checked)" 0
expect_eq "progress position" "$(state_value progress 1)" 0
expect_eq "progress maximum" "$(state_value progress 2)" 100
expect_eq "progress step" "$(state_value value.progress_step)" 7
expect_eq "MCU items" "$(state_value mcu.count)" 1
expect_eq "MCU item" "$(state_value mcu.item 2)" '<P align="center">PIC16</P>'
expect_eq "MCU selection" "$(state_value mcu.selected)" 0
expect_eq "status parts" "$(state_value status.parts)" 1
expect_eq "status text" "$(state_value status.text)" ": No files opened."
expect_eq "history limit" "$(state_value history.limit)" 2147483646
expect_eq "terminal limit" "$(state_value terminal.limit)" 2147483646
expect_eq "terminal lines" "$(state_value terminal.count)" 0
expect_eq "panel colour" "$(state_value colour 2)" EDEDED
awk -F'\t' '$1 == "colour" && $2 == "AdvGroupBox2" && $3 == "DCDCDC" { ok = 1 } END { exit !ok }' \
  "$tmp/state" || fail "AdvGroupBox2 is not #DCDCDC"
# The status bar lies along the bottom of the client area.
status_top=$(awk -F'\t' '$1 == "control" && $2 == "StatusBar1" { print $4 + $6 }' "$tmp/state")
expect_eq "status bar bottom" "$status_top" 357

# Show Activity widens the window to the full width, 20 pixels every 15 ms.
probe click AdvGlowButton1
wait_state "the full width" '$1 == "window.rect" && $4 == 688'
expect_eq "activity caption" "$(awk -F'\t' '$1 == "control" && $2 == "AdvGlowButton1" { print $10 }' "$tmp/state")" "Hide Activity"
expect_eq "activity mark" "$(state_value value.activity_tag)" 1
expect_eq "timer after the last step" "$(state_value value.timer)" 0
awk -F'\t' '$1 == "colour" && $2 == "AdvGroupBox8" && $3 == "DCDCDC" { ok = 1 } END { exit !ok }' \
  "$tmp/state" || fail "AdvGroupBox8 is not #DCDCDC while the activity panel is shown"
probe click AdvGlowButton1
wait_state "the narrow width again" '$1 == "window.rect" && $4 == 489'
awk -F'\t' '$1 == "colour" && $2 == "AdvGroupBox8" && $3 == "FAFAFA" { ok = 1 } END { exit !ok }' \
  "$tmp/state" || fail "AdvGroupBox8 is not #FAFAFA once the panel is hidden"
echo PASS
