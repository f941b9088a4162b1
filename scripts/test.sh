#!/usr/bin/env bash
# Installs what is missing, builds both programs and runs every test: unit tests (also under
# AddressSanitizer and UndefinedBehaviorSanitizer), adapter tests of both platform layers, and
# the end-to-end tests of the real programs under a virtual X server and wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh all

# A private X server and wine prefix for this run.
source scripts/test-env.sh
start_test_env
trap stop_test_env EXIT

status=0
for dir in build/asan build/native; do
  echo "=== tests in $dir"
  ctest --test-dir "$dir" --output-on-failure --timeout 600 -j"$(nproc)" || status=1
done
exit $status
