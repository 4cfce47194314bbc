#!/usr/bin/env bash
# Builds the Debian packages from the build tree into a temporary folder and
# checks what they hold and what they depend on: marivane (run time) and
# marivane-dev (headers, .so links, pkg-config file).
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
deb="$(ls "$work"/marivane_*_amd64.deb 2>/dev/null | head -1)"
dev="$(ls "$work"/marivane-dev_*_amd64.deb 2>/dev/null | head -1)"
[[ -f $deb ]] || { echo "FAIL: no package marivane was made: $(ls "$work")" >&2; exit 1; }
[[ -f $dev ]] || { echo "FAIL: no package marivane-dev was made: $(ls "$work")" >&2; exit 1; }
[[ "$(ls "$work"/*.deb | wc -l)" -eq 2 ]] || fail "more packages than marivane and marivane-dev: $(ls "$work"/*.deb)"

# The run-time package: programs, the libraries under their versioned names,
# plug-ins, data; no development files and never the map data (built on the
# user's machine).
contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for f in ./usr/bin/marivane ./usr/bin/marivane-cli ./usr/bin/marivane-setup-data ./usr/lib/libqvofile.so.0 \
         ./usr/lib/libqvaapcmn.so.0 ./usr/lib/libmarvmng.so.0 ./usr/lib/libmarvsrc.so.0 \
         ./usr/lib/marivane/marvfcnv.so ./usr/lib/marivane/send/marivane-send.so ./usr/share/marivane/DstData.dst \
         ./usr/share/applications/org.quorvel.Marivane.desktop ./usr/share/metainfo/org.quorvel.Marivane.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/marivane.svg ./usr/share/mime/packages/marivane.xml \
         ./usr/share/man/man1/marivane.1.gz ./usr/share/man/man1/marivane-cli.1.gz \
         ./usr/share/marivane/help/en/index.html ./usr/share/marivane/help/ja/index.html; do
  grep -qxF "$f" <<<"$contents" || fail "marivane lacks $f"
done
grep -qE '^\./usr/lib/libqvofile\.so\.0\.[0-9.]+$' <<<"$contents" || fail "marivane lacks the library file behind libqvofile.so.0"
if grep -q '^./usr/share/marivane/map/' <<<"$contents"; then fail "marivane carries the map data"; fi
odd="$(grep -E '^\./usr/(include/|lib/pkgconfig/|lib/lib[^/]*\.so$)' <<<"$contents")"
[[ -z "$odd" ]] || fail "marivane carries development files: $odd"

# The development package: headers, the plain .so links, the pkg-config file,
# and nothing the run-time package has.
dev_contents="$(dpkg-deb -c "$dev" | awk '{print $6}')"
for f in ./usr/include/marivane/sitefile/LocationFile.h ./usr/include/marivane/clientsupport/AstroAppCtrl.h \
         ./usr/include/marivane/components/manager/MarivaneManager.h ./usr/include/marivane/platform/WinTypes.h \
         ./usr/lib/libqvofile.so ./usr/lib/libqvaapcmn.so ./usr/lib/libmarvmng.so ./usr/lib/pkgconfig/marivane.pc; do
  grep -qxF "$f" <<<"$dev_contents" || fail "marivane-dev lacks $f"
done
odd="$(grep -vE '^\./usr/(include/marivane/.*|lib/pkgconfig/(marivane\.pc)?|lib/lib[a-z_]+\.so|share/doc/.*|include/|lib/|share/|)$|^\./$' <<<"$dev_contents")"
[[ -z "$odd" ]] || fail "marivane-dev carries more than development files: $odd"
link="$(dpkg-deb -c "$dev" | grep -F ' ./usr/lib/libqvofile.so -> ' | awk '{print $8}')"
[[ "$link" == libqvofile.so.0 ]] || fail "libqvofile.so in marivane-dev leads to '$link', not libqvofile.so.0"

version="$(dpkg-deb -f "$deb" Version)"
[[ "$(dpkg-deb -f "$deb" Package)" == marivane ]] || fail "package name of $deb"
[[ "$(dpkg-deb -f "$dev" Package)" == marivane-dev ]] || fail "package name of $dev"
[[ "$(dpkg-deb -f "$dev" Version)" == "$version" ]] || fail "marivane-dev is not version $version"
depends="$(dpkg-deb -f "$deb" Depends)"
for d in libqt6widgets6 libqt6core6 qt6-qpa-plugins libqt6svg6; do
  grep -q "$d" <<<"$depends" || fail "marivane does not depend on $d: $depends"
done
dev_depends="$(dpkg-deb -f "$dev" Depends)"
grep -qF "marivane (= $version)" <<<"$dev_depends" || fail "marivane-dev does not depend on marivane (= $version): $dev_depends"
grep -q qt6-base-dev <<<"$dev_depends" || fail "marivane-dev does not depend on qt6-base-dev: $dev_depends"

# Packages built against the libraries depend on this version (shlibs), and
# the linker cache learns of the libraries; only marivane has scripts.
control="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)"
for f in ./shlibs ./triggers ./postinst ./postrm; do
  grep -qxF "$f" <<<"$control" || fail "marivane's control lacks $f"
done
shlibs="$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs)"
grep -qxF "libqvofile 0 marivane (= $version)" <<<"$shlibs" || fail "marivane's shlibs: $shlibs"
dev_control="$(dpkg-deb --ctrl-tarfile "$dev" | tar -t)"
grep -qE '^\./(postinst|postrm|shlibs|triggers)$' <<<"$dev_control" && fail "marivane-dev has scripts or shlibs: $dev_control"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package: all checks passed ($(basename "$deb"), $(basename "$dev"))"
