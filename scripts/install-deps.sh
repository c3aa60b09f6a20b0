#!/usr/bin/env bash
# Installs what building and testing LumaCrest needs on Debian 12: the Debian packages
# that are missing, then the npm packages (npm ci) when node_modules is missing or stale.
#   scripts/install-deps.sh build   packages to build and run the app
#   scripts/install-deps.sh test    also what the tests and benchmarks use
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-build}"

build_packages=(
  build-essential cmake pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libnotify-dev
  nlohmann-json3-dev libdeflate-dev libbrotli-dev libpng-dev zlib1g-dev
  libx11-dev libxext-dev libxtst-dev libxrandr-dev libxdamage-dev libxrender-dev
  nodejs npm
)
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus dbus-x11 x11-utils xdotool xclip imagemagick scrot xcompmgr flameshot
  python3 python3-gi gir1.2-gtk-3.0 gir1.2-webkit2-4.1 python3-dbus
  chromium clang libclang-rt-14-dev webkit2gtk-driver
  tesseract-ocr tesseract-ocr-eng fonts-dejavu-core
  poppler-utils img2pdf openbox
)

wanted=("${build_packages[@]}")
if [ "$mode" = test ]; then wanted+=("${test_packages[@]}"); fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    # A newer Node.js from outside Debian counts as installed.
    if { [ "$package" = nodejs ] || [ "$package" = npm ]; } && command -v "${package/nodejs/node}" >/dev/null; then
      continue
    fi
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "Node.js 20 or newer is needed to build the pages (found $(node --version))." >&2
  exit 1
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
