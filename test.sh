#!/usr/bin/env bash
# Sets everything up, builds ZELCA and runs every test: once in the normal
# build, then once more built with AddressSanitizer and UndefinedBehaviorSanitizer,
# then a short hunt by the fuzz targets (docs/fuzzing.md), then the web
# page's browser tests (WebAssembly build, headless Chromium).
# Every build treats warnings as errors here, and a Release build is made too,
# so that an ordinary optimised build keeps compiling.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh --check
JOBS="$(nproc)"
echo "== formatting (.clang-format) =="
tools/format.sh --check
echo "== tests (build/) =="
ctest --test-dir build --output-on-failure -j "$JOBS"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) =="
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
ctest --test-dir build-asan --output-on-failure -j "$JOBS"
echo "== fuzzing (build-fuzz/) =="
ctest --test-dir build-fuzz --output-on-failure -j "$JOBS"
echo "== browser tests (build-web/) =="
tools/web-test.sh
