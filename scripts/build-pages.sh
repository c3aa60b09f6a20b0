#!/usr/bin/env bash
# Builds the pages into out/ (installs the npm packages first when they are missing or stale).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
npx tsc --noEmit -p tsconfig.json
npx vite build --logLevel warn
