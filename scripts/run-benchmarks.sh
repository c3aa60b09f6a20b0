#!/usr/bin/env bash
# Runs the benchmarks; each prints its figures (nothing here passes or fails on speed).
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir="$(cd "${1:-build}" && pwd)"
export LUMACREST_BINARY="$build_dir/lumacrest-test" LUMACREST_BUILD_DIR="$build_dir"

# Reference programs measured in the same runs.
for tool in flameshot scrot; do
  if ! command -v "$tool" >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$tool" >/dev/null || echo "could not install $tool"
  fi
done

echo "=== start-up"
python3 bench/startup_bench.py
echo "=== capture overlay on screen"
python3 bench/overlay_bench.py
echo "=== gallery and PDF export"
python3 bench/gallery_pdf_bench.py
echo "=== bitmaps of the preview's display copies"
python3 bench/bitmap_sizes.py
for script in bench/*.sh; do
  [ -e "$script" ] || continue
  echo "=== $(basename "$script" .sh)"
  bash "$script" "$build_dir"
done
if node -e "process.exit(require('./package.json').scripts['bench:render'] ? 0 : 1)"; then
  echo "=== page rendering"
  npm run --silent bench:render
fi
if node -e "process.exit(require('./package.json').scripts['bench:preview'] ? 0 : 1)"; then
  echo "=== live preview"
  npm run --silent bench:preview
fi
