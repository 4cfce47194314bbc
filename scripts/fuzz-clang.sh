#!/usr/bin/env bash
# Runs every fuzz target as a real libFuzzer binary under AddressSanitizer and
# UndefinedBehaviorSanitizer, each for a short time on a copy of its seed
# corpus (fuzz/corpus/<target>/). A crash, a leak, a sanitizer report or a
# timeout fails the target; its inputs are kept in build-fuzz/findings/<target>/.
#
# Environment: FUZZ_SECONDS (per target, default 30), FUZZ_JOBS (build jobs,
# default 2), MARIVANE_FUZZ_BUILD_DIR (default build-fuzz), FUZZ_TARGETS (a
# space-separated subset; default every target).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MARIVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
jobs="${FUZZ_JOBS:-2}"
started=$SECONDS

cmake_args=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  -DMARIVANE_LIBFUZZER=ON -DMARIVANE_TESTS=OFF -DMARIVANE_BENCH=OFF)
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
if command -v ccache >/dev/null; then cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
mkdir -p "$build"
if ! cmake "${cmake_args[@]}" >"$build/fuzz-configure.log" 2>&1; then
  cat "$build/fuzz-configure.log"; echo "fuzz-clang: configuring failed"; exit 2
fi

if [[ -n "${FUZZ_TARGETS:-}" ]]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's|^fuzz/\([A-Za-z0-9_]*\): .*EXECUTABLE.*|\1|p' | sort)
fi
if ((${#targets[@]} == 0)); then echo "fuzz-clang: no fuzz targets found"; exit 2; fi
if ! ninja -C "$build" -j "$jobs" "${targets[@]}" >"$build/fuzz-build.log" 2>&1; then
  tail -n 40 "$build/fuzz-build.log"; echo "fuzz-clang: building the fuzz targets failed"; exit 2
fi
echo "fuzz-clang: built ${#targets[@]} targets in $((SECONDS - started)) s; ${seconds} s each"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
rm -rf "$build/findings"
scratch="${TMPDIR:-/tmp}"
if [[ -d /dev/shm && -w /dev/shm ]]; then scratch=/dev/shm; fi
passed=0
failed=0
for target in "${targets[@]}"; do
  # The sandbox lives in memory where it can (tmpfs): the converters' and the
  # site file's runs make and replace files, and a disk's sync would be most of
  # each run's time.
  work="$(mktemp -d "$scratch/fuzz-$target.XXXXXX")"
  mkdir -p "$work/corpus" "$work/run" "$work/config" "$work/data" "$work/home"
  if [[ -d "$root/fuzz/corpus/$target" ]]; then cp -R "$root/fuzz/corpus/$target/." "$work/corpus/"; fi
  log="$work/log"
  # Each target in a sandbox of its own: temporary files, settings, home.
  (cd "$work" && XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    HOME="$work/home" timeout -k 10 $((seconds + 120)) "$build/fuzz/$target" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=65536 \
    -artifact_prefix="$work/" "$work/corpus" >"$log" 2>&1) 2>/dev/null
  rc=$?
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
  # libFuzzer's own figure: executions a second over the whole run.
  rate=$(sed -n 's/.*DONE .* exec\/s: \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  if ((rc == 0)); then
    passed=$((passed + 1))
    printf 'PASS %-26s %8s runs in %s s, %6s exec/s\n' "$target" "${runs:-?}" "$seconds" "${rate:-?}"
  else
    failed=$((failed + 1))
    keep="$build/findings/$target"
    mkdir -p "$keep"
    cp "$log" "$keep/log"
    find "$work" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) \
      -exec cp {} "$keep/" \;
    reason=$(grep -m1 -oE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)[^:]*: [a-z-]+|runtime error: .*' "$log" | head -n 1)
    printf 'FAIL %-26s exit %s: %s (kept in %s)\n' "$target" "$rc" "${reason:-see log}" "$keep"
  fi
  rm -rf "$work"
done
echo "$passed passed, $failed failed ($((SECONDS - started)) s)"
((failed == 0))
