#!/usr/bin/env bash
# Takes the README's pictures of the explorer: the starter sites, a site of the
# favourites file selected by keys, the map in the right pane; in Japanese and
# in English. Needs Xvfb and xdotool (deps/apt/ui.txt) and a built tree.
#   scripts/readme-pictures.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$root/docs}"
cli=$build/bin/marivane-cli
source "$root/scripts/xsession.sh"

shoot() { # LANG PICTURE [KEYS...]: the keys go to the window once it shows (default: Down)
  local sandbox app_pid main picture=$2
  sandbox=$(mktemp -d "${TMPDIR:-/tmp}/marivane-pictures.XXXXXX")
  export HOME=$sandbox/home XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data
  export XDG_RUNTIME_DIR=$sandbox/run LANG=$1
  unset LC_ALL LC_MESSAGES WAYLAND_DISPLAY QT_QPA_PLATFORM
  mkdir -p "$HOME/Documents/Marivane" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  "$cli" defaults --ensure >/dev/null
  printf 'path,type,name1,name2,latitude,longitude,elevation,utc_offset,dst_code,url,notes\n%s\n%s\n%s\n%s\n' \
    ',site,野辺山,Nobeyama,35.9447,138.4725,1350,+09:00,0,,' \
    ',site,Mauna Kea,,19.8206,-155.4681,4190,-10:00,0,,' \
    ',site,Roque de los Muchachos,La Palma,28.7606,-17.8816,2396,+00:00,17,,' \
    ',site,Pic du Midi,,42.9364,0.1411,2877,+01:00,15,,' >"$sandbox/fav.csv"
  "$cli" import --format csv "$sandbox/fav.csv" "$HOME/Documents/Marivane/Favorite.obs" >/dev/null
  start_xvfb
  MARIVANE_SCREENSHOT="$out/$2" MARIVANE_SCREENSHOT_DELAY=12000 "$build/bin/marivane" >/dev/null 2>&1 &
  app_pid=$!
  main=$(window '^Marivane\[')
  sleep 2 # a picture-taking run shows no start-up picture, so no tip of the day either
  xdotool windowfocus --sync "$main"
  sleep 0.3
  shift 2
  [[ $# -gt 0 ]] || set -- Down
  xdotool key --delay 300 "$@"
  wait "$app_pid" || true
  kill "$XSESSION_PID" 2>/dev/null || true
  rm -rf "$sandbox"
  echo "$out/$picture"
}

shoot ja_JP.UTF-8 explorer-window.png
shoot en_US.UTF-8 explorer-window-en.png
# The map at x4 (two steps out from x16) over Japan and over Europe.
shoot ja_JP.UTF-8 map-japan-x4.png Down ctrl+d ctrl+d
shoot en_US.UTF-8 map-japan-x4-en.png Down ctrl+d ctrl+d
shoot ja_JP.UTF-8 map-europe-x4.png Down Down Down Down ctrl+d ctrl+d
shoot en_US.UTF-8 map-europe-x4-en.png Down Down Down Down ctrl+d ctrl+d
# The starter's Japan (383 entries) in each of the list's four styles (Ctrl+L moves on).
japan=(Up Right Down Right Down)
styles=(large small list details)
for n in 0 1 2 3; do
  step=()
  for ((i = 0; i < n; ++i)); do step+=(ctrl+l); done
  shoot ja_JP.UTF-8 "folder-${styles[n]}.png" "${japan[@]}" "${step[@]}"
  shoot en_US.UTF-8 "folder-${styles[n]}-en.png" "${japan[@]}" "${step[@]}"
done
