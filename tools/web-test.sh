#!/usr/bin/env bash
# Builds the web target and runs the browser tests: the page in headless
# Chromium (Debian's, found on PATH) against the headless backend's
# screenshots of the same input. Exits non-zero when a test fails.
#
#   tools/web-test.sh                 build, then run every browser test
#   tools/web-test.sh --test-name-pattern=menu   arguments go to node --test
set -euo pipefail
cd "$(dirname "$0")/.."

tools/web-build.sh

# The headless program that makes the reference screenshots, the batch
# runner that the explorer page is compared with and the atlas whose page is
# tested: a plain native build of them, in its own directory.
if [ ! -f build-webhost/build.ninja ]; then
  cmake -S . -B build-webhost -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELCA_WITH_SDL=OFF \
    -DZELCA_BUILD_TESTS=OFF -DZELCA_BUILD_BENCH=OFF >/dev/null
fi
cmake --build build-webhost --target zelca zelca-batch zelca-atlas

if [ ! -f web/node_modules/playwright-core/package.json ]; then
  (cd web && npm ci --no-audit --no-fund)
fi

export ZELCA_HEADLESS="$PWD/build-webhost/app/zelca"
export ZELCA_BATCH="$PWD/build-webhost/app/zelca-batch"
export ZELCA_ATLAS="$PWD/build-webhost/app/atlas/zelca-atlas"
export ZELCA_WEB_SITE="$PWD/build-web/site"
cd web
node --test "$@" tests/
