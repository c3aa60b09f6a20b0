#!/usr/bin/env bash
# The native unit and platform tests under AddressSanitizer + UndefinedBehaviorSanitizer,
# and the concurrency tests under ThreadSanitizer, each in a build folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMACREST_BUILD_PAGES=OFF \
  -DLUMACREST_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j"$jobs" --target lumacrest_unit_tests lumacrest_platform_tests
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
  ./build-asan/tests/lumacrest_unit_tests --gtest_brief=1
# The platform back end (GTK, WebKitGTK, X11) on a fresh Xvfb. No leak check there: the
# toolkits keep their one-time allocations until the process ends.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions="$PWD/tests/support/ubsan-platform.supp" \
  ASAN_OPTIONS=detect_leaks=0 \
  tests/support/with-display.sh ./build-asan/tests/lumacrest_platform_tests --gtest_brief=1

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DLUMACREST_BUILD_PAGES=OFF \
  -DLUMACREST_SANITIZE=thread >/dev/null
cmake --build build-tsan -j"$jobs" --target lumacrest_unit_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ./build-tsan/tests/lumacrest_unit_tests --gtest_brief=1

