#!/usr/bin/env bash
# Builds the starter standard site file (the world's observatories and major
# cities) into the program's data folder, once: a folder that already holds a
# complete build is left alone. Stellarium's base locations come from Debian's
# stellarium-data package, fetched with apt-get download and unpacked as data
# (never installed); countries and Japanese names from libgeonames; missing
# elevations from the elevation tiles the map data step built. Without it the
# program starts with an empty standard file, as it always did.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MARIVANE_BUILD_DIR:?MARIVANE_BUILD_DIR names the build folder}"
builder="$build/bin/marivane-starter"
target="$build/share/marivane/starter"

if [[ -f "$target/SOURCES.txt" && -f "$target/Standard.obs" ]]; then
  exit 0
fi
if [[ ! -x "$builder" ]]; then
  echo "starter site file: $builder is missing, not built" >&2
  exit 0
fi

cache="$build/.cache/stellarium-data"
mkdir -p "$cache"
if ! compgen -G "$cache/stellarium-data_*.deb" >/dev/null; then
  echo "Fetching Stellarium's location data (stellarium-data, about 250 MB) for the starter site file"
  if ! (cd "$cache" && apt-get download -qq stellarium-data >/dev/null 2>&1); then
    echo "starter site file: stellarium-data could not be fetched; the standard file starts empty" >&2
    exit 0
  fi
fi
deb="$(ls "$cache"/stellarium-data_*.deb | tail -n 1)"
# A damaged download is dropped, so the next set-up fetches it again.
if ! version="$(dpkg-deb -f "$deb" Version 2>/dev/null)"; then
  rm -f "$deb"
  echo "starter site file: $deb is damaged; the standard file starts empty" >&2
  exit 0
fi

work="$(mktemp -d "$build/share/marivane/starter.building.XXXXXX")"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
skip() {
  echo "starter site file: $1; the standard file starts empty" >&2
  exit 0
}
# Only the data files are unpacked, not the whole package.
mkdir -p "$work/.pkg"
dpkg-deb --fsys-tarfile "$deb" |
  tar -x -C "$work/.pkg" ./usr/share/stellarium/data/base_locations.bin.gz \
    ./usr/share/stellarium/data/regions-geoscheme.tab || { rm -f "$deb"; skip "$deb could not be unpacked"; }
data="$work/.pkg/usr/share/stellarium/data"
gzip -dc "$data/base_locations.bin.gz" > "$work/.pkg/base_locations.bin" || skip "the location data is damaged"
"$builder" --locations "$work/.pkg/base_locations.bin" --regions "$data/regions-geoscheme.tab" \
  --extra "$root/tools/starter/observatories.tsv" --elevation "$build/share/marivane/map" --out "$work" >/dev/null ||
  skip "building it failed"
{
  echo
  echo "Debian packages:"
  echo "  stellarium-data $version (fetched with apt-get download, unpacked as data)"
  dpkg-query -W -f='  ${Package} ${Version}\n' libgeonames0 libgeonames-common 2>/dev/null || true
} >> "$work/SOURCES.txt"
rm -rf "$work/.pkg"
rm -rf "$target"
mv "$work" "$target"
trap - EXIT
rm -f "$deb"
echo "Starter site file: $target/Standard.obs"
