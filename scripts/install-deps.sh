#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the application need.
# Idempotent: packages already present are skipped; apt-get update runs only when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config
  # Qt 6 and async
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-connectivity-dev qcoro-qt6-dev
  # image decoders beyond Qt's own (TIFF, WebP) for transcoding attachments
  qt6-image-formats-plugins
  # the PDF page view of attachment previews
  qt6-pdf-dev
  # the text faces and the symbol font the design tokens register at start-up
  fonts-inter fonts-jetbrains-mono fonts-material-design-icons-iconfont
  libgl-dev
  # secrets, crypto, storage
  qtkeychain-qt6-dev libsodium-dev libsqlite3-dev
  # QtKeychain reaches the freedesktop Secret Service through libsecret, loaded at run time
  libsecret-1-0
  # desktop services
  libx11-dev libxtst-dev libxss-dev libatspi2.0-dev libtesseract-dev libopus-dev
  dbus dbus-x11
  # the smoke test: a virtual X server and a window finder
  xvfb xdotool python3
  # on-device speech: PocketSphinx and its English model; spoken and silent WAV fixtures for its tests
  libpocketsphinx-dev pocketsphinx-en-us espeak-ng sox
  # tests and benchmarks
  libgtest-dev libgmock-dev libcpp-httplib-dev libbenchmark-dev
  # the markdown benchmark measures against this parser (bench only)
  libcmark-dev
  # fuzzing with libFuzzer and the sanitizer runtimes (scripts/fuzz, scripts/test-sanitized)
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
