# Sourced by the test scripts: a virtual X server and a fresh wine prefix, both private to a run.
start_test_env() {
  local n
  for n in $(seq 90 130); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  FLINTWISE_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  FLINTWISE_TMP=$(mktemp -d /tmp/flintwise-test.XXXXXX)
  export WINEPREFIX="$FLINTWISE_TMP/wine"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # wineserver -w would wait for wine's own desktop process too; wineboot -i returns once the
  # prefix stands.
  timeout 120 wineboot -i >/dev/null 2>&1 || true
  # Tests copy this prefix: end its wineserver so the registry is on disk first.
  wineserver -k >/dev/null 2>&1 || true
  for _ in $(seq 1 600); do [ -s "$WINEPREFIX/system.reg" ] && break; sleep 0.1; done
}
stop_test_env() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "${FLINTWISE_XVFB_PID:-}" ] && kill "$FLINTWISE_XVFB_PID" 2>/dev/null || true
  [ -n "${FLINTWISE_TMP:-}" ] && rm -rf "$FLINTWISE_TMP"
}
