#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kivo needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git file
  # tests
  googletest libgtest-dev libgmock-dev xvfb xauth ffmpeg
  # media bin tests: moving a file to the trash (gio)
  libglib2.0-bin
  # crash reporting tests (loopback HTTPS server, test CA, reading cores)
  python3 openssl elfutils
  # benchmark peers (zip -r -6, gcore)
  zip gdb
  # old-project reader benchmark peer (xmllint)
  libxml2-utils
  # desktop integration and package checks
  desktop-file-utils appstream xdg-utils x11-utils lintian
  # benchmarks (cold start: waiting for the first window)
  xdotool
  # logging
  libspdlog-dev libfmt-dev
  # Qt 5
  qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev libqt5svg5-dev qttools5-dev
  qtmultimedia5-dev libqt5sql5-sqlite
  # media
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  libx264-dev libx265-dev libva-dev
  libjpeg62-turbo-dev libpng-dev libwebp-dev libstb-dev libyuv-dev
  libfreetype-dev libfontconfig-dev
  zlib1g-dev libbz2-dev liblzma-dev
  # OpenGL (Mesa)
  libglew-dev libgl-dev libegl-dev libgles-dev libgl1-mesa-dri mesa-utils
  # audio
  libsoxr-dev libwebrtc-audio-processing-dev libfftw3-dev libpulse-dev
  # data formats
  libprotobuf-dev protobuf-compiler libjsoncpp-dev nlohmann-json3-dev rapidjson-dev
  libcjson-dev libquazip5-dev libsqlite3-dev
  # network and crypto
  libcurl4-openssl-dev libssl-dev
  # crash handler: reading its cores back
  libdw-dev
  # maths and helpers
  libglm-dev libboost-dev libboost-system-dev libboost-filesystem-dev
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
