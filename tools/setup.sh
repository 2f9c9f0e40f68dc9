#!/usr/bin/env bash
# Installs the Debian 12 packages TORVA needs to build, run and test, when
# any is missing. Runs as root, or through sudo otherwise.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git file dpkg-dev
  libgtest-dev libbenchmark-dev
  libsdl2-dev console-setup-linux libcups2-dev libpng-dev libx11-dev
  xvfb xdotool imagemagick x11-utils xclip
  lintian desktop-file-utils shared-mime-info man-db
  nec2c xnec2c cups ghostscript poppler-utils
  clang libclang-rt-14-dev time python3
  python3-pandas python3-scikit-rf
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
