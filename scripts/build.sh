#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, ccache). Arguments are passed to the build as targets.
# TOLVEX_BUILD_DIR names another build folder, TOLVEX_CMAKE_OPTIONS adds options to its first
# configuration (scripts/test.sh --sanitize: build-sanitize with -DTOLVEX_SANITIZE=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${TOLVEX_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  # shellcheck disable=SC2086 # the options are separate words
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TOLVEX_CMAKE_OPTIONS:-} >/dev/null
fi
if [ $# -gt 0 ]; then
  targets=(); for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$BUILD_DIR" -j"$(nproc)" "${targets[@]}"
else
  cmake --build "$BUILD_DIR" -j"$(nproc)"
fi
