#!/usr/bin/env bash
# Installs the Debian packages listed in deps/apt/*.txt that are missing,
# then configures and builds Marivane into build/ (or $MARIVANE_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MARIVANE_BUILD_DIR:-$root/build}"

packages=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  packages+=("$pkg")
done < <(cat "$root"/deps/apt/*.txt | sed 's/#.*//; s/[[:space:]]//g' | sort -u)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The daylight-saving rules table lists zones by the tzdata of 2026 (British
# Columbia, Alberta and Manitoba dropped daylight-saving time, Moldova moved to
# the EU rule); an older tzdata cannot confirm those rows, so bring it up to
# date when the archive has a newer one. Failing that the comparison test
# reports the zones it skips instead of comparing them.
tz_version="$(dpkg-query -W -f='${Version}' tzdata 2>/dev/null || echo 0)"
if dpkg --compare-versions "$tz_version" lt 2026b; then
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  { "${sudo_cmd[@]}" apt-get update -qq && "${sudo_cmd[@]}" apt-get install -y -qq --only-upgrade tzdata; } ||
    echo "note: tzdata $tz_version could not be upgraded; zones the table lists by a newer tzdata are skipped"
fi

cmake_args=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [[ "${MARIVANE_WERROR:-0}" == 1 ]]; then cmake_args+=(-DMARIVANE_WERROR=ON); fi
# A compiler cache, where the machine has one, makes a fresh clone's build quick.
if command -v ccache >/dev/null; then cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake "${cmake_args[@]}" >/dev/null
cmake --build "$build" -j "${MARIVANE_JOBS:-2}"

# Data preparation steps (rules file, map data, ...), each idempotent.
for step in "$root"/scripts/prepare.d/*.sh; do
  [[ -e "$step" ]] || continue
  MARIVANE_BUILD_DIR="$build" bash "$step"
done
