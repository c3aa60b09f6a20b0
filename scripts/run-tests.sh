#!/usr/bin/env bash
# Runs every test: native unit and platform tests, the real app under Xvfb, and the
# page tests (Vitest, Playwright in Chromium, the pages in WebKitGTK).
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
failed=()

run() {
  local name="$1"
  shift
  echo "=== $name"
  if ! "$@"; then failed+=("$name"); fi
}

run "native tests" ctest --test-dir "$build_dir" --output-on-failure -j2
run "page unit tests" npx vitest run
for script in test:e2e test:render; do
  if node -e "process.exit(require('./package.json').scripts['$script'] ? 0 : 1)"; then
    run "npm run $script" npm run --silent "$script"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed."
