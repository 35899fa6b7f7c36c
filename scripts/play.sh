#!/usr/bin/env bash
# Plays the game in a window (extra arguments go to the game).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/squad-patrol "$@"
