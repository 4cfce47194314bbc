#!/usr/bin/env bash
# Builds the world map files and elevation tiles into the program's data
# folder from Debian's data packages, once: a folder that already holds a
# complete build is left alone. The programs find this folder through
# mapdata::DefaultDataFolder() (explorer/map/MapDataFolder.h): the "map"
# folder of the program's data folder, share/marivane in the build; the
# name of the builder's SOURCES.txt is defined there as well.
set -euo pipefail
build="${MARIVANE_BUILD_DIR:?MARIVANE_BUILD_DIR names the build folder}"
builder="$build/bin/marivane-mapdata"
target="$build/share/marivane/map"

if [[ -f "$target/SOURCES.txt" && -f "$target/earth10.dat" && -f "$target/e140s60.idx" ]]; then
  exit 0
fi
if [[ ! -x "$builder" ]]; then
  echo "map data: $builder is missing, map data not built" >&2
  exit 0
fi

echo "Building the world map data into $target (about half a minute)"
work="$(mktemp -d "$build/share/marivane/map.building.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# Prefecture borders of Japan come from R's mapdata package, fetched and
# unpacked as plain data (R itself is not installed); without it the layer is empty.
japan=()
pkgdir="$work/.r-cran-mapdata"
mkdir -p "$pkgdir"
if (cd "$pkgdir" && apt-get download -qq r-cran-mapdata >/dev/null 2>&1) &&
   dpkg -x "$pkgdir"/r-cran-mapdata_*.deb "$pkgdir/root" 2>/dev/null; then
  found="$(dirname "$(find "$pkgdir/root" -name japan.L -print -quit)")"
  [[ -f "$found/japan.L" ]] && japan=(--japan "$found")
else
  echo "map data: r-cran-mapdata could not be fetched; no prefecture borders" >&2
fi
"$builder" --out "$work" "${japan[@]}"
rm -rf "$pkgdir"
{
  echo
  echo "Debian packages:"
  dpkg-query -W -f='  ${Package} ${Version}\n' gmt-gshhg-low gmt-gshhg-high gmt-dcw libgeonames0 \
    libgeonames-common ferret-datasets 2>/dev/null || true
  apt-cache policy r-cran-mapdata 2>/dev/null | sed -n 's/^ *Candidate: */  r-cran-mapdata (fetched) /p' || true
} >> "$work/SOURCES.txt"
rm -rf "$target"
mv "$work" "$target"
trap - EXIT
