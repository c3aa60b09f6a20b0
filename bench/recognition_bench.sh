#!/usr/bin/env bash
# Text recognition in the app (engine in the web view) against the tesseract command line.
set -uo pipefail
cd "$(dirname "$0")/.."
python3 bench/recognition_bench.py "$@"
