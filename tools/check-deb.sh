#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch
# root and runs the installed headless program on a short key script.
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/pkg" >/dev/null)
deb="$(ls "$scratch"/pkg/torva_*.deb)"
dpkg-deb --info "$deb" | grep 'Depends:.*libsdl2' >/dev/null || { echo "package does not depend on SDL2"; exit 1; }
dpkg -x "$deb" "$scratch/root"
for f in usr/bin/torva usr/bin/torva-headless usr/share/applications/torva.desktop \
         usr/share/icons/hicolor/scalable/apps/torva.svg; do
  [ -e "$scratch/root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
out="$(printf 'nnqe' | "$scratch/root/usr/bin/torva-headless" 2>"$scratch/err")"
grep -qx 'end: quit' "$scratch/err" || { echo "installed torva-headless did not reach the quit screen"; cat "$scratch/err"; exit 1; }
printf 'nn' | "$scratch/root/usr/bin/torva-headless" 2>/dev/null | head -1 | grep -q 'TORVA 3.40   MAIN MENU' \
  || { echo "installed torva-headless does not show the main menu"; exit 1; }
echo "package $(basename "$deb") installs and runs"
