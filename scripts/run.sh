#!/usr/bin/env bash
# Installs what is missing, builds flintwise-gtk and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh gtk
exec build/native/platform/gtk/flintwise-gtk "$@"
