#!/usr/bin/env bash
# Runs the whole test suite (installs and builds first).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
jobs=${SQUAD_JOBS:-$(nproc 2>/dev/null || echo 4)}
ctest --test-dir build --output-on-failure -j "$jobs"
