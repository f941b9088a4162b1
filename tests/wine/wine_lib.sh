# Sourced by the Flintwise.exe tests: a private copy of the wine prefix, the program and the
# probe in a folder of their own, and helpers to read the window's state.
set -euo pipefail
: "${DISPLAY:?run under scripts/test-env.sh: DISPLAY is not set}"
: "${WINEPREFIX:?run under scripts/test-env.sh: WINEPREFIX is not set}"
: "${FLINTWISE_WIN_BUILD_DIR:?FLINTWISE_WIN_BUILD_DIR is not set}"
export WINEDEBUG=-all

tmp=$(mktemp -d /tmp/flintwise-wine.XXXXXX)
cp -a "$WINEPREFIX" "$tmp/prefix"
export WINEPREFIX="$tmp/prefix"
app="$tmp/app"
mkdir "$app"
cp "$FLINTWISE_WIN_BUILD_DIR/platform/win/Flintwise.exe" "$FLINTWISE_WIN_BUILD_DIR/tests/win/flintwise_probe.exe" "$app/"

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The Windows name of a path under / (wine maps / to Z:).
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# Starts Flintwise.exe in its folder with the given arguments and waits for its window; app_pid
# is its process.
start_app() {
  (cd "$app" && exec wine Flintwise.exe "$@" >"$tmp/app.log" 2>&1) &
  app_pid=$!
  probe wait || fail "the window did not appear"
}

# close_app: Close on the taskbar button, and the program's end.
close_app() {
  probe close
  for _ in $(seq 1 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$app_pid" 2>/dev/null || fail "Flintwise.exe did not end after the close"
}

probe() { (cd "$app" && wine flintwise_probe.exe "$@"); }

# One field of the probe's state: state_value KEY [COLUMN] (columns after the key, from 1).
state_value() {
  local key=$1 col=${2:-1}
  awk -F'\t' -v k="$key" -v c="$col" '$1 == k { print $(c + 1); exit }' "$tmp/state"
}
read_state() { probe state >"$tmp/state" || fail "probe state failed"; }

expect_eq() {
  [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"
}

# Polls the state until an awk condition over it holds, for at most 30 s.
wait_state() {
  local what=$1 cond=$2 i
  for i in $(seq 1 60); do
    read_state
    awk -F'\t' "$cond { found = 1 } END { exit !found }" "$tmp/state" && return 0
    sleep 0.5
  done
  fail "waited 30 s for: $what"
}

# A small valid HEX file: four data bytes and the end record.
write_hex() { printf ':0400000001020304F2\r\n:00000001FF\r\n' >"$1"; }
