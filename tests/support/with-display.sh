#!/usr/bin/env bash
# Runs a command against a fresh Xvfb on a free display, then stops that Xvfb (and only
# it). The screen defaults to 1280x800x24; LUMACREST_XVFB_SCREEN sets another
# (for example 3840x2160x24).
set -uo pipefail

if [[ $# -eq 0 ]]; then
  echo "usage: $0 command [args...]" >&2
  exit 2
fi

screen="${LUMACREST_XVFB_SCREEN:-1280x800x24}"
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/lumacrest-xvfb.XXXXXX")"
xvfb_pid=""

stop_xvfb() {
  if [[ -n "$xvfb_pid" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work_dir"
}
trap stop_xvfb EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# -displayfd: the server picks a free display and writes its number once it accepts
# connections.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
  3>"$work_dir/display" 2>"$work_dir/xvfb.log" &
xvfb_pid=$!

for _ in $(seq 1 200); do
  [[ -s "$work_dir/display" ]] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$work_dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [[ ! -s "$work_dir/display" ]]; then
  echo "Xvfb gave no display number in time" >&2
  exit 1
fi

export DISPLAY=":$(head -n 1 "$work_dir/display")"
status=0
"$@" || status=$?
exit "$status"
