#!/usr/bin/env bash
# Builds the program for the browser with Debian's emscripten into build-web/
# and assembles build-web/site/: a static folder (index.html, the page's
# script, zelca.js, zelca.wasm; the explorer page explorer.html with its
# script and its module zelca-explorer.js)
# that any static web server can serve.
#
#   tools/web-build.sh        configure (first time) and build
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v emcmake >/dev/null 2>&1; then
  echo "web-build: emscripten is not installed (apt-get install -y --no-install-recommends emscripten)" >&2
  exit 1
fi
# Debian's emscripten finds its node modules (acorn, ...) there, also when
# the node on PATH is not Debian's own.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

BUILD=build-web
# Configured every time (a second or two), so that the flags below hold also
# in a build directory made before them. -msimd128: the program's 16-byte
# vectors and the step's loops become WebAssembly SIMD (every current
# browser has it).
if ! out="$(emcmake cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-msimd128" -DZELCA_WITH_SDL=OFF -DZELCA_BUILD_TESTS=OFF \
    -DZELCA_BUILD_BENCH=OFF -DZELCA_WEB=ON 2>&1)"; then
  echo "$out" >&2
  exit 1
fi
cmake --build "$BUILD" -j "$(nproc)" --target zelca-web zelca-explorer

SITE="$BUILD/site"
mkdir -p "$SITE"
cp web/index.html web/zelca-page.js web/explorer.html web/explorer-page.js "$SITE/"
# The page's own description, which its options line links to.
mkdir -p "$SITE/docs"
cp docs/web.md "$SITE/docs/"
cp "$BUILD/app/web/zelca.js" "$BUILD/app/web/zelca.wasm" "$SITE/"
# The explorer's module (the wasm inside the script).
cp "$BUILD/app/explorer/zelca-explorer.js" "$SITE/"
echo "web-build: $SITE ($(stat -c %s "$SITE/zelca.wasm") bytes of wasm)"
