# Sourced by tests that click, type or take the focus: a virtual X server of their own, so tests
# running side by side never take each other's clicks. Sets DISPLAY; own_display_stop ends it.
# own_display_start [WIDTHxHEIGHT]: the screen's size, 1280x1024 unless given.
own_display_start() {
  local dir screen=${1:-1280x1024}
  dir=$(mktemp -d /tmp/flintwise-x.XXXXXX)
  Xvfb -displayfd 9 -screen 0 "${screen}x24" -nolisten tcp 9>"$dir/display" >/dev/null 2>&1 &
  OWN_DISPLAY_PID=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$OWN_DISPLAY_PID" 2>/dev/null || { echo "Xvfb did not start" >&2; return 1; }
    sleep 0.1
  done
  [ -s "$dir/display" ] || { echo "Xvfb gave no display" >&2; return 1; }
  export DISPLAY=":$(tr -d '[:space:]' <"$dir/display")"
  rm -rf "$dir"
}
own_display_stop() {
  [ -n "${OWN_DISPLAY_PID:-}" ] && kill "$OWN_DISPLAY_PID" 2>/dev/null || true
}
