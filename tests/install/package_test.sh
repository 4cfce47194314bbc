#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder and
# checks what it holds and what it depends on.
#   package_test.sh BUILD_DIR
set -uo pipefail
build="${1:?build folder}"
command -v dpkg-deb >/dev/null || { echo "SKIP: dpkg-deb is missing"; exit 77; }
work="$(mktemp -d "${TMPDIR:-/tmp}/marivane-package-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
fi
deb=$(ls "$work"/marivane_*_amd64.deb 2>/dev/null | head -1)
[[ -f $deb ]] || { echo "FAIL: no package was made" >&2; exit 1; }

contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for f in ./usr/bin/marivane ./usr/bin/marivane-cli ./usr/bin/marivane-setup-data ./usr/lib/libqvofile.so \
         ./usr/lib/marivane/marvfcnv.so ./usr/share/marivane/DstData.dst ./usr/share/applications/marivane.desktop \
         ./usr/share/icons/hicolor/scalable/apps/marivane.svg ./usr/share/mime/packages/marivane.xml \
         ./usr/share/man/man1/marivane.1.gz ./usr/share/man/man1/marivane-cli.1.gz \
         ./usr/share/marivane/help/en/index.html ./usr/share/marivane/help/ja/index.html; do
  grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
# The map data is built on the user's machine, never shipped.
if grep -q '^./usr/share/marivane/map/' <<<"$contents"; then fail "the package carries the map data"; fi

depends="$(dpkg-deb -f "$deb" Depends)"
for d in libqt6widgets6 libqt6core6 qt6-qpa-plugins libqt6svg6; do
  grep -q "$d" <<<"$depends" || fail "the package does not depend on $d: $depends"
done
[[ "$(dpkg-deb -f "$deb" Package)" == marivane ]] || fail "package name"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package: all checks passed ($(basename "$deb"))"
