#!/usr/bin/env bash
# Fuzzes the WordDoc reader and the data-URL decoder (libFuzzer, clang) for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DLUMACREST_FUZZ=ON -DLUMACREST_BUILD_PAGES=OFF \
  -DLUMACREST_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_word_doc_reader fuzz_data_url
ctest --test-dir build-fuzz -L fuzz --output-on-failure
