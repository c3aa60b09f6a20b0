#!/usr/bin/env bash
# Capture figures at 1920x1080 and 3840x2160, each in a fresh Xvfb of that size, with
# scrot timed on the same screen. Usage: bench/capture_bench.sh [build-dir] [runs]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-10}"
bench="$build/bench/capture_bench"

if [[ ! -x "$bench" ]]; then
  echo "no $bench: build it with 'cmake --build $build --target capture_bench'" >&2
  exit 1
fi
if ! command -v scrot >/dev/null; then
  echo "installing scrot for the comparison" >&2
  apt-get install -y scrot >/dev/null
fi

for size in 1920x1080 3840x2160; do
  echo "== $size"
  LUMACREST_XVFB_SCREEN="${size}x24" "$root/tests/support/with-display.sh" "$bench" --runs "$runs"
done
