#!/usr/bin/env bash
# Builds the release preset and starts Nuvora; arguments pass through.
set -euo pipefail
cd "$(dirname "$0")"
scripts/bootstrap
cmake --preset release >/dev/null
cmake --build --preset release --target nuvora >/dev/null
exec build/release/src/shell/nuvora "$@"
