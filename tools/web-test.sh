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
# tested: from the native build build/ (tools/setup.sh makes it; configured
# here as setup does when it is missing), not a build tree of their own.
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j "$(nproc)" --target zelca zelca-batch zelca-atlas

if [ ! -f web/node_modules/playwright-core/package.json ]; then
  (cd web && npm ci --no-audit --no-fund)
fi

export ZELCA_HEADLESS="$PWD/build/app/zelca"
export ZELCA_BATCH="$PWD/build/app/zelca-batch"
export ZELCA_ATLAS="$PWD/build/app/atlas/zelca-atlas"
export ZELCA_WEB_SITE="$PWD/build-web/site"
cd web
node --test "$@" tests/
