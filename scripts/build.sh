#!/usr/bin/env bash
# Builds flintwise-gtk with its tests, Flintwise.exe, and the sanitizer build of the unit tests;
# "build.sh gtk" builds the Linux program alone, "build.sh win" the Windows program alone.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
what=${1:-all}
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
