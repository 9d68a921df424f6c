#!/usr/bin/env bash
# Installs the dependencies, builds Kivo with its tests and runs every test.
# GUI and OpenGL tests need an X display: the run goes under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DKIVO_BUILD_TESTS=ON
BUILD_DIR=${KIVO_BUILD_DIR:-build}
export QT_QPA_PLATFORM=xcb
# Tests write only below their own temporary folders.
export TMPDIR=$(mktemp -d)
trap 'rm -rf "$TMPDIR"' EXIT
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" \
  ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600 -j "$(nproc)"
