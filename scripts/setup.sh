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

cmake_args=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [[ "${MARIVANE_WERROR:-0}" == 1 ]]; then cmake_args+=(-DMARIVANE_WERROR=ON); fi
cmake "${cmake_args[@]}" >/dev/null
cmake --build "$build" -j "${MARIVANE_JOBS:-2}"

# Data preparation steps (rules file, map data, ...), each idempotent.
for step in "$root"/scripts/prepare.d/*.sh; do
  [[ -e "$step" ]] || continue
  MARIVANE_BUILD_DIR="$build" bash "$step"
done
