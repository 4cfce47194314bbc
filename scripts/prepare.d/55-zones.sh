#!/usr/bin/env bash
# Builds the time-zone lookup file (zones/timezones.bin in the program's data
# folder) from the boundary grid of the npm package @photostructure/tz-lookup
# (CC0-1.0; boundaries of timezone-boundary-builder). The package is fetched
# with `npm pack` into a private folder and read as data: its script is never
# run. Without npm or the registry the file is missing and `marivane-cli zone`
# says so; everything else works.
set -euo pipefail
build="${MARIVANE_BUILD_DIR:?MARIVANE_BUILD_DIR names the build folder}"
package="@photostructure/tz-lookup"
version="11.8.0"
converter="$build/bin/marivane-zonedata"
data="$build/share/marivane"
target="$data/zones"

if [[ -f "$target/timezones.bin" && -f "$target/VERSION" && "$(cat "$target/VERSION")" == "$version" ]]; then
  exit 0
fi
if [[ ! -x "$converter" ]]; then
  echo "zone lookup: $converter is missing, not built" >&2
  exit 0
fi
if ! command -v npm >/dev/null; then
  echo "zone lookup: npm is missing; no zone lookup file" >&2
  exit 0
fi

cache="$build/.cache/tz-lookup"
mkdir -p "$cache"
tarball="$cache/photostructure-tz-lookup-$version.tgz"
if [[ ! -f "$tarball" ]]; then
  # Own cache and no scripts: nothing of the package runs, nothing outside
  # the build folder changes.
  if ! (cd "$cache" && npm pack --ignore-scripts --silent --cache "$cache/npm-cache" "$package@$version" >/dev/null 2>&1); then
    echo "zone lookup: $package@$version could not be fetched; no zone lookup file" >&2
    exit 0
  fi
fi
work="$(mktemp -d "$cache/unpack.XXXXXX")"
trap 'rm -rf "$work"' EXIT
if ! tar -xzf "$tarball" -C "$work" package/tz.js package/LICENSE package/package.json 2>/dev/null; then
  rm -f "$tarball"
  echo "zone lookup: $tarball is damaged; no zone lookup file" >&2
  exit 0
fi
mkdir -p "$target"
"$converter" "$work/package/tz.js" "$target/timezones.bin" >/dev/null || {
  echo "zone lookup: converting $package failed; no zone lookup file" >&2
  exit 0
}
cp "$work/package/LICENSE" "$target/LICENSE.tz-lookup"
echo "$version" > "$target/VERSION"

# The section of the data folder's sources file.
sources="$data/SOURCES.txt"
header="## Time-zone boundaries (zones/timezones.bin)"
tmp="$sources.tmp"
if [[ -f "$sources" ]]; then
  awk -v h="$header" '$0 == h {skip = 1; next} skip && /^## / {skip = 0} !skip' "$sources" > "$tmp"
else
  : > "$tmp"
fi
sed -i -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$tmp"
{
  [[ -s "$tmp" ]] && echo
  echo "$header"
  echo "npm package $package $version (licence CC0-1.0, zones/LICENSE.tz-lookup), fetched"
  echo "with npm pack at set-up and read as data. Its grid is made from the boundaries of"
  echo "timezone-boundary-builder (OpenStreetMap-derived), with the open sea as Etc/GMT zones. The grid"
  echo "is coarse near borders (cells of a few kilometres at best): a position close to a zone"
  echo "border may get the neighbour's zone."
} >> "$tmp"
mv "$tmp" "$sources"
echo "Zone lookup file: $target/timezones.bin"
