#!/usr/bin/env bash
# Runs the benchmarks against the builds of scripts/build.sh and prints their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/test-env.sh
start_test_env
trap stop_test_env EXIT
b=$PWD/build/native
export E2E_DIR=$PWD/tests/e2e FLINTWISE_WIN_BUILD_DIR=$PWD/build/win
export FLINTWISE_GTK=$b/platform/gtk/flintwise-gtk FLINTWISE_GTK_PROBE=$b/tests/e2e/libflintwise_gtk_probe.so
export FLINTWISE_SIM=$b/tests/sim/harrowgate_sim FLINTWISE_EXPECTED=$b/tests/e2e/flintwise_expected_image
export FLINTWISE_TURNAROUND_REF=$b/tests/sim/flintwise_turnaround_ref
export FLINTWISE_X_CLOSE=$b/tests/e2e/flintwise_x_close
echo "=== HEX loader"
"$b/bench/flintwise_loader_bench"
echo "=== Settings.ini read, restore and write"
"$b/bench/flintwise_settings_bench"
echo "=== Settings.ini on disk under wine"
(cd "$FLINTWISE_TMP" && wine "$FLINTWISE_WIN_BUILD_DIR/bench/win_settings/win_settings_file_bench.exe")
echo "=== connect wait CPU"
bash bench/connect_wait_cpu.sh
echo "=== per-byte turnaround"
bash bench/turnaround.sh
echo "=== Flintwise.exe unanswered connect wait"
bash bench/win_connect_wait.sh
echo "=== Flintwise.exe close to exit"
bash bench/win_close.sh
