#!/usr/bin/env bash
# Builds the Debian package from a build folder, checks it the way Debian
# does (lintian, desktop-file-validate, update-mime-database on a scratch
# root, the manual pages), unpacks it into a scratch root and runs the
# installed headless program on a short key script.
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/pkg" >/dev/null)
deb="$(ls "$scratch"/pkg/torva_*.deb)"
info="$(dpkg-deb --info "$deb")"
grep -q 'Depends:.*libsdl2' <<<"$info" || fail "package does not depend on SDL2"
grep -qx ' Section: hamradio' <<<"$info" || fail "package is not in section hamradio"
grep -qx ' Priority: optional' <<<"$info" || fail "package has no priority optional"

# Debian's own package checks: no error may remain (the warnings left are
# listed and explained in the project's notes).
command -v lintian >/dev/null || fail "lintian is not installed (tools/setup.sh installs it)"
status=0
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1 || status=$?
grep -v '^running with root privileges' "$scratch/lintian" || true
grep -q '^E: ' "$scratch/lintian" && fail "lintian finds errors in the package"
[ "$status" -eq 0 ] || fail "lintian could not check the package (status $status)"

dpkg -x "$deb" "$scratch/root"
for f in usr/bin/torva usr/bin/torva-headless usr/bin/torva-analyse usr/bin/torva-design usr/share/applications/torva.desktop \
         usr/share/icons/hicolor/scalable/apps/torva.svg usr/share/mime/packages/torva.xml \
         usr/share/man/man1/torva.1.gz usr/share/man/man1/torva-headless.1.gz usr/share/man/man1/torva-analyse.1.gz \
         usr/share/man/man1/torva-design.1.gz \
         usr/share/doc/torva/copyright usr/share/doc/torva/changelog.Debian.gz; do
  [ -e "$scratch/root/$f" ] || fail "missing from the package: $f"
done

# The desktop entry opens design files.
desktop-file-validate "$scratch/root/usr/share/applications/torva.desktop" || fail "desktop entry is not valid"
grep -qx 'Exec=torva %f' "$scratch/root/usr/share/applications/torva.desktop" || fail "desktop entry does not pass the file"
grep -qx 'MimeType=application/x-torva-design;' "$scratch/root/usr/share/applications/torva.desktop" \
  || fail "desktop entry names no MIME type"

# The MIME file: update-mime-database reports a malformed file only on
# standard error (its status stays 0), so both the messages and the
# database it builds are looked at.
update-mime-database "$scratch/root/usr/share/mime" >/dev/null 2>"$scratch/mime.err"
grep -v "is not in the search path\|^set by the XDG\|^environment variables\|^be able to find it\|^directories currently\|^- /\|^$" \
  "$scratch/mime.err" && fail "update-mime-database does not accept the MIME file"
for glob in '*.lpd' '*.lpa'; do
  grep -qxF "50:application/x-torva-design:$glob" "$scratch/root/usr/share/mime/globs2" \
    || fail "MIME database has no $glob for application/x-torva-design"
done
[ -e "$scratch/root/usr/share/mime/application/x-torva-design.xml" ] || fail "MIME database has no x-torva-design"

# The manual pages render without a warning from groff.
for page in torva torva-headless torva-analyse torva-design; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$scratch/root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "manual page $page.1 has warnings: $warnings"
done

out="$(printf 'nnqe' | "$scratch/root/usr/bin/torva-headless" 2>"$scratch/err")"
grep -qx 'end: quit' "$scratch/err" || { echo "installed torva-headless did not reach the quit screen"; cat "$scratch/err"; exit 1; }
printf 'nn' | "$scratch/root/usr/bin/torva-headless" 2>/dev/null | head -1 | grep -q 'TORVA 3.40   MAIN MENU' \
  || fail "installed torva-headless does not show the main menu"
[ "$("$scratch/root/usr/bin/torva" --version)" = "torva 3.40" ] || fail "installed torva gives the wrong version"
[ "$("$scratch/root/usr/bin/torva-analyse" --version)" = "torva-analyse 3.40" ] || fail "installed torva-analyse gives the wrong version"
[ "$("$scratch/root/usr/bin/torva-design" --version)" = "torva-design 3.40" ] || fail "installed torva-design gives the wrong version"
echo "package $(basename "$deb") installs, runs and passes lintian, desktop-file-validate and update-mime-database"
