#!/usr/bin/env bash
# check.sh DEB VERSION
# Checks the Debian package: its contents and control fields, the desktop entry and the AppStream
# file, then installs it with apt, checks that the project file type is registered with Vantor as
# its default application, and removes it again, leaving none of its files behind.
set -uo pipefail
deb=$(realpath "$1") version=$2
fail=0
# check LABEL COMMAND...: runs COMMAND quietly and reports LABEL.
check() {
  local label=$1; shift
  if "$@" >/dev/null 2>&1; then echo "ok: $label"; else echo "FAILED: $label"; fail=1; fi
}
contains_line() { grep -qxF "$2" <<<"$1"; }

check "file name vantor_${version}_amd64.deb" test "$(basename "$deb")" = "vantor_${version}_amd64.deb"
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/vantor /usr/share/applications/com.vantor.app.desktop \
  /usr/share/metainfo/com.vantor.app.metainfo.xml /usr/share/mime/packages/com.vantor.app.xml \
  /usr/share/icons/hicolor/{32x32,128x128,256x256}/apps/com.vantor.app.png \
  /usr/share/doc/vantor/fonts/LICENSE-square-Orbitron.txt \
  /usr/share/doc/vantor/fonts/LICENSE-number-ShareTechMono.txt; do
  check "contains $f" contains_line "$files" "$f"
done
for field in "Package vantor" "Version $version" "Architecture amd64"; do
  check "control field $field" test "$(dpkg-deb -f "$deb" "${field% *}")" = "${field#* }"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
deps=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for lib in libgtk-3-0 libwebkit2gtk-4.1-0 libsodium23 libzstd1 libbrotli1 libc6; do
  check "depends on $lib" contains_line "$deps" "$lib"
done
check "no build or test tool among the dependencies" test -z "$(grep -E 'gtest|gmock|boost|nodejs|clang|-dev$' <<<"$deps")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
share=$work/root/usr/share
check "desktop entry validates" desktop-file-validate "$share/applications/com.vantor.app.desktop"
check "desktop entry opens project files" grep -qx 'MimeType=application/x-vantor-project;' \
  "$share/applications/com.vantor.app.desktop"
check "AppStream file validates" appstreamcli validate --no-net --pedantic "$share/metainfo/com.vantor.app.metainfo.xml"
check "256 px icon is 256 x 256" python3 -c \
  "import sys, struct; d=open(sys.argv[1],'rb').read(24); sys.exit(struct.unpack('>II', d[16:24]) != (256, 256))" \
  "$share/icons/hicolor/256x256/apps/com.vantor.app.png"

# Installing for real only where nothing else owns the name (a developer's own install is left alone).
if [ "$(id -u)" != 0 ] || dpkg-query -W vantor >/dev/null 2>&1; then
  echo "skipped: installing (not root, or a vantor package is installed already)"
  exit $fail
fi
export DEBIAN_FRONTEND=noninteractive
check "apt installs the package" apt-get install -y -qq "$deb" || exit 1
installed=$(dpkg -L vantor | while read -r f; do [ -f "$f" ] && echo "$f"; done)
check "vantor is on the path" test "$(command -v vantor)" = /usr/bin/vantor
# A project file is ciphertext: random bytes stand for one.
head -c 4096 /dev/urandom >"$work/site.vt"
check "a .vt file is a Vantor project" \
  test "$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$work/site.vt")" = application/x-vantor-project
check "Vantor opens Vantor projects" test "$(xdg-mime query default application/x-vantor-project)" = com.vantor.app.desktop
check "apt removes the package" apt-get remove -y -qq vantor
left=$(while read -r f; do [ -n "$f" ] && [ -e "$f" ] && echo "$f"; done <<<"$installed")
check "no file of the package is left" test -z "$left"
[ -z "$left" ] || echo "left behind: $left"
exit $fail
