#!/usr/bin/env bash
# Builds flintwise-gtk with its tests, Flintwise.exe, and the sanitizer build of the unit tests;
# "build.sh gtk" builds the Linux program alone, "build.sh win" the Windows program alone.
set -euo pipefail
usage() {
  cat >&2 <<'EOF'
usage: scripts/build.sh [all | gtk | win]
  all  (also with no word) both programs, the tests, and the sanitizer build of the unit tests
  gtk  flintwise-gtk alone, in build/native
  win  Flintwise.exe alone, in build/win
EOF
}
# Refused before anything is configured: a mistyped word must not pass for a build that did nothing.
if [ $# -gt 1 ]; then
  echo "build.sh: one word at the most, not $#" >&2
  usage
  exit 2
fi
what=${1:-all}
case $what in
  all | gtk | win) ;;
  *)
    echo "build.sh: unknown word: $what" >&2
    usage
    exit 2
    ;;
esac
cd "$(dirname "$0")/.."
jobs=$(nproc)
if [ "$what" = all ] || [ "$what" = win ]; then
  cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/win -j"$jobs"
fi
if [ "$what" = all ] || [ "$what" = gtk ]; then
  cmake -S . -B build/native -DFLINTWISE_WIN_BUILD_DIR="$PWD/build/win" >/dev/null
  if [ "$what" = gtk ]; then
    cmake --build build/native -j"$jobs" --target flintwise-gtk
  else
    cmake --build build/native -j"$jobs"
  fi
fi
if [ "$what" = all ]; then
  cmake -S . -B build/asan -DFLINTWISE_SANITIZE=ON -DFLINTWISE_UNIT_ONLY=ON \
        -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build/asan -j"$jobs"
fi
