#!/usr/bin/env bash
# Installs the dependencies, builds Kivo and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${KIVO_BUILD_DIR:-build}
if [ -x "$BUILD_DIR/bin/kivo" ]; then
  exec "$BUILD_DIR/bin/kivo" "$@"
fi
# Until the editor program exists, show the engine starting on an off-screen
# OpenGL context.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" "$BUILD_DIR/bin/qmaDemo" "$@"
fi
exec "$BUILD_DIR/bin/qmaDemo" "$@"
