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

# The daylight-saving rules file is built from the installed tzdata, so bring
# it up to date when the archive has a newer one (2026f knows that Cuba keeps
# summer time through the winter of 2026). Failing that the rules file says
# what the installed tzdata says.
tz_version="$(dpkg-query -W -f='${Version}' tzdata 2>/dev/null || echo 0)"
if dpkg --compare-versions "$tz_version" lt 2026f; then
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  { "${sudo_cmd[@]}" apt-get update -qq && "${sudo_cmd[@]}" apt-get install -y -qq --only-upgrade tzdata; } ||
    echo "note: tzdata $tz_version could not be upgraded; the rules file follows it"
fi

cmake_args=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [[ "${MARIVANE_WERROR:-0}" == 1 ]]; then cmake_args+=(-DMARIVANE_WERROR=ON); fi
# A compiler cache, where the machine has one, makes a fresh clone's build quick.
# Paths below the clone are hashed relative to it, so a clone in another folder
# finds what an earlier build compiled.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
if command -v ccache >/dev/null; then cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake "${cmake_args[@]}" >/dev/null
cmake --build "$build" -j "${MARIVANE_JOBS:-2}"

# Data preparation steps (rules file, map data, ...), each idempotent.
for step in "$root"/scripts/prepare.d/*.sh; do
  [[ -e "$step" ]] || continue
  MARIVANE_BUILD_DIR="$build" bash "$step"
done
