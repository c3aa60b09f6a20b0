#!/usr/bin/env bash
# The editor's capture-to-paint time and memory on a 3840x2160 screen, in a fresh Xvfb.
# Usage: bench/editor_bench.sh [build-dir] [--captures N] [--timed N] [--trace] [--settle SECONDS] [--smaps DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
export LUMACREST_BUILD_DIR="$build"
export LUMACREST_BINARY="${LUMACREST_BINARY:-$build/lumacrest-test}"
LUMACREST_XVFB_SCREEN=3840x2160x24 "$root/tests/support/with-display.sh" python3 "$root/bench/editor_bench.py" "$@"
