#!/usr/bin/env bash
# Installs what is missing, checks the include layering, builds everything, and runs every test.
# Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZINDLE_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/check_layers.sh"
"$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
