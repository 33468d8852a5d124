#!/usr/bin/env bash
# Installs what ZELCA needs to build, run and test on a Debian machine, then
# configures and builds it. Idempotent: packages already present are not
# fetched again, and the build is incremental.
#
#   tools/setup.sh            install and build (build/)
#   tools/setup.sh --check    the project's own checks: warnings are errors, and
#                             besides build/ also build-asan/ (ASan and UBSan)
#                             and build-release/ (an ordinary Release build)
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libgif-dev libsdl2-dev libx11-dev
  xvfb xdotool x11-apps tmux
  emscripten chromium
  golly libopenmpi-dev openmpi-bin
  clang clang-format libclang-rt-14-dev libfuzzer-14-dev
  python3-dev python3-pybind11 python3-numpy python3-pytest python3-matplotlib
  jupyter-nbconvert python3-ipykernel
)
# The browser tests run on Node.js and npm; install Debian's when the machine has none.
command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

JOBS="$(nproc)"
CHECK=0
if [ "${1:-}" = "--check" ]; then CHECK=1; fi
WERROR=OFF
if ((CHECK)); then WERROR=ON; fi
configure_and_build() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja -DZELCA_WERROR="$WERROR" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if ((CHECK)); then
  configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DZELCA_SANITIZE=ON
  configure_and_build build-release -DCMAKE_BUILD_TYPE=Release
  # The fuzz targets with the fuzzing engine (clang's libFuzzer).
  CC=clang CXX=clang++ configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELCA_FUZZ=ON -DZELCA_WITH_SDL=OFF
fi
