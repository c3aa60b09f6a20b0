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
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q scrot >/dev/null
fi

# The end-to-end figure drives the test build of the app on the same display.
export LUMACREST_PAGE_EVENT_SCRIPT="$root/bench/capture_page_event.py"
export LUMACREST_BINARY="${LUMACREST_BINARY:-$build/lumacrest-test}"

run() {  # size scene
  echo "== $1 $2"
  LUMACREST_XVFB_SCREEN="${1}x24" "$root/tests/support/with-display.sh" \
    "$bench" --runs "$runs" --scene "$2"
}
run 1920x1080 desktop
run 3840x2160 text
# The goals are read on the last run: the 4K desktop.
run 3840x2160 desktop
