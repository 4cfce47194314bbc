#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs what was installed:
# the layout, the programs finding their libraries, plug-ins and data from
# their own path, the desktop entry, the AppStream metadata, the man pages and
# the MIME type; then, as another author's program would, builds a client
# against the installed headers and libraries through pkg-config.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="${1:?build folder}"
source_dir="${2:?source folder}"

work="$(mktemp -d "${TMPDIR:-/tmp}/marivane-install-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
note() { echo "-- $*"; }

# The map data is a component of its own (large, built on the machine); the
# rest is what every installation holds. The devel component (headers, the
# libraries' plain .so links, pkg-config file) comes second, so the run-time
# part is seen without it first.
install_component() {
  if ! cmake --install "$build" --prefix "$prefix" --component "$1" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install --component $1" >&2
    exit 1
  fi
}
install_component Unspecified
devel_files="$(cd "$prefix" && find include lib/pkgconfig lib/*.so 2>/dev/null)"
[[ -z "$devel_files" ]] || fail "the run-time part holds development files: $devel_files"
install_component devel

# Every shared library under its versioned name (soname lib<name>.so.N, the
# file the programs load); the plain .so link for the compiler, but not for
# the event source, which only the explorer loads.
libraries="qvofile qvacmn qvcmn qvaapcmn marvmng marivane_platform"
for lib in $libraries marvsrc; do
  so="$(ls "$prefix"/lib/lib$lib.so.[0-9]* 2>/dev/null | head -1)"
  soname="$(readelf -d "$so" 2>/dev/null | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
  [[ "$soname" =~ ^lib$lib\.so\.[0-9]+$ ]] || { fail "lib$lib: soname '$soname' is not versioned"; continue; }
  [[ -f "$prefix/lib/$soname" && -L "$prefix/lib/$soname" ]] || fail "lib$lib: $soname is not a link to the library"
  if [[ $lib == marvsrc ]]; then
    [[ ! -e "$prefix/lib/lib$lib.so" ]] || fail "lib$lib.so is installed, but nothing builds against it"
  else
    [[ "$(readlink -f "$prefix/lib/lib$lib.so")" == "$(readlink -f "$prefix/lib/$soname")" ]] ||
      fail "lib$lib.so does not lead to $soname"
  fi
done
# The programs and the plug-in load the versioned names.
for f in bin/marivane bin/marivane-cli lib/marivane/marvfcnv.so lib/marivane/send/marivane-send.so lib/libqvaapcmn.so.[0-9]; do
  unversioned="$(readelf -d "$prefix"/$f | grep -oE '\[lib(qv|marv|marivane_)[a-z_]*\.so\]')"
  [[ -z "$unversioned" ]] || fail "$f needs unversioned libraries: $unversioned"
done

for f in bin/marivane bin/marivane-cli bin/dstgen bin/marivane-setup-data \
         lib/marivane/marvfcnv.so lib/marivane/send/marivane-send.so share/marivane/DstData.dst share/metainfo/org.quorvel.Marivane.metainfo.xml \
         include/marivane/sitefile/LocationFile.h include/marivane/clientsupport/MarivaneWrappers.h \
         lib/pkgconfig/marivane.pc \
         share/applications/org.quorvel.Marivane.desktop share/icons/hicolor/scalable/apps/marivane.svg \
         share/mime/packages/marivane.xml share/man/man1/marivane.1.gz share/man/man1/marivane-cli.1.gz \
         share/man/man1/marivane-setup-data.1.gz bin/marivane-starter \
         share/marivane/help/ja/index.html share/marivane/help/en/index.html share/marivane/help/en/cli.html; do
  [[ -e "$prefix/$f" ]] || fail "not installed: $f"
done
if [[ -x "$build/bin/marivane-mapdata" && ! -x "$prefix/bin/marivane-mapdata" ]]; then
  fail "not installed: bin/marivane-mapdata"
fi
[[ -x "$prefix/bin/marivane-setup-data" ]] || fail "marivane-setup-data is not executable"

# A private user: settings, data, documents and temporary files in the work
# folder; nothing points the programs at the build tree.
sandbox="$work/user"
mkdir -p "$sandbox/home" "$sandbox/config" "$sandbox/data" "$sandbox/run"
chmod 700 "$sandbox/run"
run() {
  env -u MARIVANE_DATA_DIR -u MARIVANE_PLUGIN_DIR -u MARIVANE_MAP_DATA -u LD_LIBRARY_PATH \
    HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/config" XDG_DATA_HOME="$sandbox/data" \
    XDG_RUNTIME_DIR="$sandbox/run" "$@"
}
touch "$work/before-run"
sleep 1  # so a file changed by the runs below is newer than the mark
cli="$prefix/bin/marivane-cli"
cd "$work" || exit 1

# The libraries come from the prefix, not from the build tree.
if ldd "$cli" | grep -q "$build/"; then fail "marivane-cli loads libraries from the build tree"; fi
if ldd "$cli" | grep -q "not found"; then fail "marivane-cli misses libraries: $(ldd "$cli" | grep 'not found')"; fi
# The explorer's send module finds its libraries from its own place.
send_module="$prefix/lib/marivane/send/marivane-send.so"
if ldd "$send_module" | grep -q "$build/"; then fail "the send module loads libraries from the build tree"; fi
if ldd "$send_module" | grep -q "not found"; then fail "the send module misses libraries: $(ldd "$send_module" | grep 'not found')"; fi

run "$cli" new site.obs >/dev/null || fail "marivane-cli new"
cat >sites.json <<'JSON'
{"root":{"kind":"folder","name1":"","name2":"","url":"","children":[
 {"kind":"folder","name1":"Mountains","name2":"","url":"","children":[
  {"kind":"site","name1":"Mauna Kea","name2":"","longitude":{"east":false,"d":155,"m":28,"s":20},
   "latitude":{"north":true,"d":19,"m":49,"s":14},"elevation":4205,
   "timeDifference":{"plus":false,"h":10,"m":0},"dstCode":0,"url":"","notes":"0000000000000000000000000000000000000000"}]}]}}
JSON
run "$cli" import --format json sites.json site.obs >/dev/null || fail "marivane-cli import json"
tree="$(run "$cli" tree site.obs)" || fail "marivane-cli tree"
grep -q "Mountains" <<<"$tree" && grep -q "Mauna Kea" <<<"$tree" || fail "tree lacks the imported entries: $tree"
run "$cli" check site.obs >/dev/null || fail "marivane-cli check on the imported file"

formats="$(run "$cli" formats)" || fail "marivane-cli formats"
for f in text thesky stellanav tarvo95; do
  grep -q "^$f" <<<"$formats" || fail "formats does not list $f"
done
if grep -q "plug-in is missing" <<<"$formats"; then fail "the installed plug-ins are not found: $formats"; fi
run "$cli" export --format text site.obs sites.txt >/dev/null || fail "export through the plug-in"
grep -q "Mauna Kea" sites.txt 2>/dev/null || fail "the plug-in's export lacks the site"

# The shipped rules file is found beside the installed program.
run "$cli" dst list >/dev/null || fail "marivane-cli dst list (rules file not found from the prefix)"

# The explorer starts, paints and ends on its own, on the shipped rules file.
if ! run env QT_QPA_PLATFORM=offscreen MARIVANE_QUIT_AFTER_PAINT=1 \
    timeout 30 "$prefix/bin/marivane" >"$work/explorer.log" 2>&1; then
  cat "$work/explorer.log" >&2
  fail "the installed explorer did not start and end cleanly"
fi
ini="$sandbox/config/Quorvel Software/Marivane.ini"
if [[ -f "$ini" ]] && grep -q "$build" "$ini"; then fail "the explorer recorded a path in the build tree"; fi

# The program data folder is never written at run time.
changed="$(find "$prefix" -newer "$work/before-run" -print)"
[[ -z "$changed" ]] || fail "the programs changed the installation: $changed"

# marivane-setup-data: usage errors and a complete set left alone (building
# needs the data packages and takes longer than this test).
run "$prefix/bin/marivane-setup-data" --bogus >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "marivane-setup-data --bogus should exit 2"
mkdir -p "$work/mapset" && echo done >"$work/mapset/SOURCES.txt"
run "$prefix/bin/marivane-setup-data" --out "$work/mapset" >/dev/null || fail "marivane-setup-data on a complete set"
# Only a map data folder is ever replaced, even with --force.
mkdir -p "$work/keep" && echo mine >"$work/keep/notes.txt"
mkfifo "$work/fifo"
for target in /dev/zero "$work/fifo" "$work/keep" "$work/keep/notes.txt"; do
  run "$prefix/bin/marivane-setup-data" --force --out "$target" >/dev/null 2>&1
  [[ $? -eq 2 ]] || fail "marivane-setup-data --out $target should refuse"
done
[[ "$(cat "$work/keep/notes.txt" 2>/dev/null)" == mine ]] || fail "marivane-setup-data touched a folder not its own"

# The desktop entry.
desktop="$prefix/share/applications/org.quorvel.Marivane.desktop"
if command -v desktop-file-validate >/dev/null; then
  out="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $out"
  if grep -q "error:" <<<"$out"; then fail "desktop-file-validate: $out"; fi
else
  note "desktop-file-validate is missing (Debian package desktop-file-utils): entry not validated"
fi
for line in "Exec=marivane %f" "Icon=marivane" "MimeType=application/x-marivane-sitefile;" \
            "Categories=Science;Astronomy;Education;" "Name=Marivane"; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks: $line"
done
grep -q "^Comment\[ja\]=" "$desktop" || fail "desktop entry lacks a Japanese comment"

# The man pages: valid gzip, and every command and option of "help" is described.
for page in marivane marivane-cli marivane-setup-data; do
  gzip -t "$prefix/share/man/man1/$page.1.gz" || fail "$page.1.gz is not valid gzip"
done
manual="$(gzip -dc "$prefix/share/man/man1/marivane-cli.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g')"
help="$(run "$cli" help 2>&1)"
words="$( { sed -n 's/^ \{2,\}\([a-z][a-z-]*\).*/\1/p' <<<"$help"; grep -oE -- '--[a-z-]+|(map|dst) [a-z-]+' <<<"$help"; } | sort -u)"
[[ -n "$words" ]] || fail "marivane-cli help lists no commands"
while read -r w; do
  grep -qF -- "$w" <<<"$manual" || fail "marivane-cli.1 does not describe $w"
done <<<"$words"

# The MIME type, in a private data folder: a site file is recognised by its
# signature (also without its extension), a text file named x.obs is not.
mime_home="$work/mime-home"
mkdir -p "$mime_home/mime/packages"
cp "$prefix/share/mime/packages/marivane.xml" "$mime_home/mime/packages/"
if ! command -v update-mime-database >/dev/null; then
  note "update-mime-database is missing (Debian package shared-mime-info): MIME type not checked"
else
  update-mime-database "$mime_home/mime" >/dev/null 2>&1 || fail "update-mime-database rejects marivane.xml"
  filetype() {
    if command -v gio >/dev/null; then
      XDG_DATA_HOME="$mime_home" gio info -a standard::content-type "$1" 2>/dev/null |
        sed -n 's/.*standard::content-type: //p'
    elif command -v mimetype >/dev/null; then
      XDG_DATA_HOME="$mime_home" mimetype -b "$1"
    else
      echo "no-tool"
    fi
  }
  cp site.obs "site copy"
  echo "A text file of another program" >x.obs
  : >empty.obs
  if [[ "$(filetype site.obs)" == no-tool ]]; then
    note "neither gio nor mimetype is installed: MIME type not checked"
  else
    for f in site.obs "site copy"; do
      [[ "$(filetype "$f")" == application/x-marivane-sitefile ]] ||
        fail "$f is taken for $(filetype "$f"), not a site file"
    done
    for f in x.obs empty.obs; do
      [[ "$(filetype "$f")" != application/x-marivane-sitefile ]] || fail "$f is taken for a site file"
    done
  fi
fi

# The AppStream metadata: valid (offline) together with the installed desktop
# entry it launches, named like it, and its newest release is this version.
metainfo="$prefix/share/metainfo/org.quorvel.Marivane.metainfo.xml"
if command -v appstreamcli >/dev/null; then
  out="$(appstreamcli validate-tree --no-net "$prefix" 2>&1)" || fail "appstreamcli validate-tree: $out"
else
  fail "appstreamcli is missing (Debian package appstream)"
fi
grep -qF "<id>org.quorvel.Marivane</id>" "$metainfo" || fail "the metainfo's id is not the desktop entry's name"
version="$(sed -n 's/^project(Marivane VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"
newest="$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)"
[[ "$newest" == "$version" ]] || fail "the metainfo's newest release is $newest, the program is $version"
grep -q '<name xml:lang="ja">' "$metainfo" && grep -q '<summary xml:lang="ja">' "$metainfo" ||
  fail "the metainfo lacks a Japanese name or summary"

# Another author's program: every installed header compiles on its own with
# what pkg-config gives (so everything a header includes is installed too),
# and a client built the same way lists the site file made above through the
# installed libraries, from a copy of the installation moved elsewhere.
if ! command -v pkg-config >/dev/null; then
  fail "pkg-config is missing (Debian package pkgconf)"
else
  moved="$work/moved"
  cp -a "$prefix" "$moved"
  export PKG_CONFIG_PATH="$moved/lib/pkgconfig"
  if ! flags="$(pkg-config --cflags --libs marivane 2>&1)"; then
    fail "pkg-config marivane: $flags"
  else
    [[ "$(pkg-config --modversion marivane)" == "$version" ]] || fail "marivane.pc gives version $(pkg-config --modversion marivane)"
    [[ "$(realpath "$(pkg-config --variable=includedir marivane)")" == "$(realpath "$moved/include")" ]] ||
      fail "marivane.pc does not follow the moved installation: $flags"
    read -ra cflags <<<"$(pkg-config --cflags marivane)"
    read -ra libs <<<"$(pkg-config --libs marivane)"
    (cd "$moved/include/marivane" && find . -name '*.h' | sed 's|^\./||' | sort) >"$work/headers"
    [[ -s "$work/headers" ]] || fail "no headers installed"
    while read -r header; do
      printf '#include "%s"\n#include "%s"\n' "$header" "$header" >"$work/one.cpp"
      out="$(c++ -fsyntax-only -Wall -Wextra -Werror "${cflags[@]}" "$work/one.cpp" 2>&1)" ||
        fail "the installed $header does not compile on its own: $(head -5 <<<"$out")"
    done <"$work/headers"
    if out="$(c++ -o "$work/client" "$source_dir/tests/install/client.cpp" -Wall -Wextra -Werror "${cflags[@]}" \
              "${libs[@]}" -Wl,-rpath,"$moved/lib" 2>&1)"; then
      needed="$(readelf -d "$work/client" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
      grep -qE '^libqvofile\.so\.[0-9]+$' <<<"$needed" && ! grep -qE '^lib(qv|marv|marivane_)[a-z_]*\.so$' <<<"$needed" ||
        fail "the client does not load the libraries by their versioned names: $needed"
      listing="$(run env QT_QPA_PLATFORM=offscreen "$work/client" "$work/site.obs" 2>&1)" ||
        fail "the client built against the installation failed: $listing"
      for line in "  folder Mountains" "    site Mauna Kea 19.8206 -155.4722 4205 m" "menu Mountains 0"; do
        grep -qxF -- "$line" <<<"$listing" || fail "the client's listing lacks '$line': $listing"
      done
      manager="$(sed -n 's/^manager //p' <<<"$listing")"
      [[ -n "$manager" && "$(realpath "$manager")" == "$(realpath "$moved/lib/libmarvmng.so")" ]] ||
        fail "the client did not load the moved installation's manager library: $manager"
      grep -qE '^  menu Mauna Kea 10[0-9]+$' <<<"$listing" || fail "the favourites menu lacks the site: $listing"
    else
      fail "a client does not build with pkg-config marivane: $(head -20 <<<"$out")"
    fi
  fi
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install layout: all checks passed"
