#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need and this machine lacks.
set -euo pipefail
packages=(
  cmake g++ make pkg-config libgtk2.0-dev googletest libgtest-dev
  g++-mingw-w64-x86-64 wine wine64
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core
  srecord binutils gputils util-linux locales desktop-file-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# A locale whose language has no ANSI code page of its own: under it wine's ANSI code page is
# UTF-8, as on Windows with "Use Unicode UTF-8 for worldwide language support".
if ! locale -a 2>/dev/null | grep -qix 'hi_IN.utf-\?8'; then
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  $sudo localedef -i hi_IN -c -f UTF-8 hi_IN.UTF-8
fi
