#!/usr/bin/env bash
# cmake --install BUILD --prefix P puts flintwise-gtk, its menu entry and its icon under P and
# nothing else (no test program); the installed program, started by name, shows its window and
# ends when it is closed. Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR}
tmp=$(mktemp -d /tmp/flintwise-install.XXXXXX)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  own_display_stop 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >"$tmp/install.out" || { cat "$tmp/install.out"; fail "cmake --install failed"; }

[ -d "$prefix" ] || fail "cmake --install installed nothing"
expected="bin/flintwise-gtk
share/applications/flintwise-gtk.desktop
share/icons/hicolor/16x16/apps/flintwise-gtk.png
share/icons/hicolor/32x32/apps/flintwise-gtk.png
share/icons/hicolor/48x48/apps/flintwise-gtk.png"
installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "installed files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$installed") || true)"

program=$prefix/bin/flintwise-gtk
[ -x "$program" ] || fail "the program is not executable"
readelf -h "$program" | grep -Eq 'Type: +(EXEC|DYN)' || fail "the program is no ELF executable"
readelf -d "$program" | grep -q 'NEEDED.*\[libgtk-x11-2\.0\.so\.0\]' || fail "the program is not linked against GTK2"
if readelf -d "$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
  fail "the installed program still looks for libraries in the build folder"
fi
if ldd "$program" | grep -q 'not found'; then fail "libraries of the program are missing: $(ldd "$program")"; fi

entry=$prefix/share/applications/flintwise-gtk.desktop
desktop-file-validate "$entry" || fail "the menu entry is not valid"
grep -qx 'Exec=flintwise-gtk' "$entry" || fail "the menu entry does not start flintwise-gtk"
grep -qx 'Icon=flintwise-gtk' "$entry" || fail "the menu entry does not name the installed icon"
for size in 16x16 32x32 48x48; do
  shown=$(identify -format '%m %wx%h' "$prefix/share/icons/hicolor/$size/apps/flintwise-gtk.png")
  [ "$shown" = "PNG $size" ] || fail "the $size icon is $shown"
done

# Started by name from the installed folder, as the menu entry starts it, away from the build.
source "${OWN_DISPLAY_SH:?}"
own_display_start
cd "$tmp"
PATH="$prefix/bin:$PATH" flintwise-gtk >"$tmp/program.out" 2>&1 &
app_pid=$!
window=
for _ in $(seq 1 100); do
  window=$(xdotool search --name '^Harrowgate Bootloader v1\.00$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || { cat "$tmp/program.out" >&2; fail "the installed program ended by itself"; }
  sleep 0.1
done
[ -n "$window" ] || fail "the installed program showed no window within 10 s"
"${FLINTWISE_X_CLOSE:?}" "$window" || fail "could not ask the window to close"
status=0
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the installed program did not end when its window closed"
wait "$app_pid" || status=$?
app_pid=
[ "$status" = 0 ] || { cat "$tmp/program.out" >&2; fail "the installed program ended with status $status"; }
echo "PASS"
