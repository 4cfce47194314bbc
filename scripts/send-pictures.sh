#!/usr/bin/env bash
# Takes the README's pictures of sending and GPS in the explorer, driven by
# real keys on a private virtual X server: the settings sheet's send page, the
# Notify menu's send targets, the mount's answer in the status bar, and New
# Site from GPS with the new site on the map. The receivers are a real
# indiserver with the telescope and GPS simulators on a free loopback port.
# Needs Xvfb and xdotool (deps/apt/ui.txt), indi-bin (deps/apt/send.txt) and
# a built tree.
#   scripts/send-pictures.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$root/docs}"
cli=$build/bin/marivane-cli
source "$root/scripts/xsession.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/marivane-send-pictures.XXXXXX")
indi_pid= app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $indi_pid ]] && kill -- "-$indi_pid" 2>/dev/null
  [[ -n ${XSESSION_PID:-} ]] && kill "$XSESSION_PID" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The window as the user sees it, dialogs and menus included: the program
# saves it when told (MARIVANE_SCREENSHOT_ON_SIGNAL).
shot() { # FILE
  rm -f "$work/shot.png"
  kill -USR1 "$app_pid"
  for _ in $(seq 1 50); do [[ -s $work/shot.png ]] && break; sleep 0.1; done
  sleep 0.3
  mv "$work/shot.png" "$1"
  echo "$1"
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_port() { for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.1; done; return 1; }

private_user "$work" "$cli"
export TZ=UTC
printf 'path,type,name1,name2,latitude,longitude,elevation,utc_offset,dst_code,url,notes\n%s\n%s\n%s\n' \
  ',site,Paranal,Cerro Paranal,-24.6272,-70.4042,2635,-04:00,0,,' \
  ',site,Siding Spring,,-31.2733,149.0644,1165,+10:00,0,,' \
  ',site,Mauna Kea,,19.8206,-155.4681,4190,-10:00,0,,' >"$work/fav.csv"
"$cli" import --format csv "$work/fav.csv" "$HOME/Documents/Marivane/Favorite.obs" >/dev/null

port=$(free_port)
nosystime=(); [[ $(id -u) -eq 0 ]] && nosystime=(setpriv --bounding-set -sys_time --inh-caps -sys_time --)
setsid "${nosystime[@]}" indiserver -p "$port" indi_simulator_telescope indi_simulator_gps >"$work/indi.log" 2>&1 &
indi_pid=$!
wait_port "$port"
"$cli" targets add 望遠鏡 "indi://127.0.0.1:$port/Telescope Simulator"
"$cli" targets add Stellarium stellarium
sleep 2 # the simulators define their devices

start_xvfb
MARIVANE_SCREENSHOT_ON_SIGNAL="$work/shot.png" "$build/bin/marivane" >"$work/marivane.log" 2>&1 &
app_pid=$!
main=$(window '^Marivane\[')
close_tip || true
xdotool windowfocus --sync "$main"
sleep 0.5
# The first favourite (Paranal) in the tree: the map shows it.
keys Down
sleep 2

# Settings > the send page (the fourth tab), its first target tested.
keys ctrl+e
sleep 1
keys ctrl+Tab ctrl+Tab ctrl+Tab
sleep 1
shot "$out/send-settings-page.png"
keys alt+t
sleep 3
keys Return
sleep 0.5
# Without a window manager the closed box leaves no window focused.
xdotool windowfocus --sync "$(named_window '設定')"
keys Escape
sleep 1

# Notify > Send To > the mount; the status bar says what it now holds.
xdotool windowfocus --sync "$main"
keys alt+n t
sleep 1
shot "$out/send-menu.png"
keys Return
sleep 4
shot "$out/send-result.png"

# Edit > New Site from GPS, read from the GPS simulator.
keys alt+e g
sleep 1
keys alt+s ctrl+a
xdotool type --delay 60 "127.0.0.1:$port/GPS Simulator"
sleep 0.5
keys Return
sleep 6
shot "$out/gps-new-site.png"
