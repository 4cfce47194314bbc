#!/usr/bin/env bash
# Builds the document, window, bus and map-window tests with AddressSanitizer
# and UndefinedBehaviorSanitizer into build-sanitize/ (or
# $MARIVANE_SANITIZE_DIR) and runs them. Any report fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MARIVANE_SANITIZE_DIR:-$root/build-sanitize}"
targets=(core_test ui_frame_test ui_window_test ui_views_test ui_map_test map_test bus_test bus_test_client marivane)
cmake_args=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARIVANE_SANITIZE=ON
  -DMARIVANE_BENCH=OFF -DMARIVANE_WERROR=ON)
if command -v ccache >/dev/null; then cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake "${cmake_args[@]}" >/dev/null
cmake --build "$build" -j "${MARIVANE_JOBS:-2}" --target "${targets[@]}" dst_data
# The map data the main build prepared serves this build too.
main_build="${MARIVANE_BUILD_DIR:-$root/build}"
if [[ -d $main_build/share/marivane/map && ! -e $build/share/marivane/map/SOURCES.txt ]]; then
  mkdir -p "$build/share/marivane"
  cp -a "$main_build/share/marivane/map" "$build/share/marivane/"
fi
# Qt and fontconfig keep caches for the process's life: leaks at exit are not ours to judge here.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$build" && ctest --output-on-failure -j "${MARIVANE_JOBS:-2}" --timeout 900 \
  -R '^(Core|Frame|Window|WindowEdit|Views|Bar|MapWindows|MapDrawThreadTest|WorldMapTest|ExplorerHere|RealExplorers|EventSource|Walk|Clipboard)\.')
