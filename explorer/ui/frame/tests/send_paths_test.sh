#!/usr/bin/env bash
# Sending and GPS in the real program on a virtual X server with real keys
# (xdotool), against a real indiserver with the telescope and GPS simulators
# on a free loopback port: a target added on the settings sheet's send page
# (Ctrl+E, Ctrl+Tab to the page, Alt+N, typing, Alt+A), Notify > Send To with the
# favourite Paranal selected (the mount then holds it, read with indi_getprop),
# and Edit > New Site from GPS (the new site is in the file after Ctrl+S).
# usage: send_paths_test.sh BUILD_DIR
set -u
build=$1
marivane=$build/bin/marivane
cli=$build/bin/marivane-cli
for tool in Xvfb xdotool indiserver indi_getprop indi_simulator_telescope indi_simulator_gps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/marivane-send-paths.XXXXXX")
app_pid= indi_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $indi_pid ]] && kill -- "-$indi_pid" 2>/dev/null
  [[ -n ${XSESSION_PID:-} ]] && kill "$XSESSION_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$sandbox"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "targets: $("$cli" targets list 2>&1)"
  echo "file now: $("$cli" tree "$files/Favorite.obs" 2>&1)"
  echo "program said: $(cat "$sandbox/out.txt" 2>/dev/null)"
  exit 1
}
alive() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended during: $1"; }
# The send module's libraries the program has mapped now.
heavy() { grep -oE 'marivane-send\.so|libQt6Network\.so|libindiclient\.so|libgps\.so|libnova[^/]*\.so' \
            "/proc/$app_pid/maps" | sort -u | tr '\n' ' '; }
prop() { indi_getprop -h 127.0.0.1 -p "$port" -t 3 "$1" 2>/dev/null | cut -d= -f2; }

source "$(dirname "${BASH_SOURCE[0]}")/../../../../scripts/xsession.sh"
files=$sandbox/home/Documents/Marivane
private_user "$sandbox" "$cli" || fail "no private user's folders and site files"
export TZ=UTC
printf '%s\n%s\n' 'path,type,name1,name2,latitude,longitude,elevation,utc_offset,dst_code,url,notes' \
  ',site,Paranal,,-24.6272,-70.4042,2635,-04:00,0,,' >"$sandbox/in.csv"
"$cli" import --format csv "$sandbox/in.csv" "$files/Favorite.obs" >/dev/null || fail "import"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
nosystime=(); [[ $(id -u) -eq 0 ]] && command -v setpriv >/dev/null &&
  nosystime=(setpriv --bounding-set -sys_time --inh-caps -sys_time --)
HOME=$sandbox/home setsid "${nosystime[@]}" indiserver -p "$port" indi_simulator_telescope indi_simulator_gps \
  >"$sandbox/indi.log" 2>&1 &
indi_pid=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

start_xvfb || fail "no Xvfb"
"$marivane" >"$sandbox/out.txt" 2>&1 &
app_pid=$!
main=$(window '^Marivane\[') || fail "no main window"
close_tip || true
xdotool windowfocus --sync "$main"
sleep 0.5
keys Down # the favourite Paranal
alive "selecting the site"
loaded=$(heavy)
[[ -z $loaded ]] || fail "the started program has loaded the send module's libraries: $loaded"

# The settings sheet's send page: New, an INDI device typed in, OK; Apply, close.
keys ctrl+e
sleep 1
keys ctrl+Tab ctrl+Tab ctrl+Tab alt+n
sleep 1
keys alt+a
xdotool type --delay 40 "127.0.0.1:$port/Telescope Simulator"
keys alt+n
xdotool type --delay 40 "scope"
keys Return
sleep 0.5
# Without a window manager the closed dialog leaves no window focused.
sheet=$(named_window '設定') || fail "no settings sheet"
xdotool windowfocus --sync "$sheet"
keys alt+a Escape
sleep 1
alive "adding a target"
"$cli" targets list | grep -q "^scope	indi://127.0.0.1:$port/Telescope Simulator$" || fail "the page did not store the target"
loaded=$(heavy)
[[ -z $loaded ]] || fail "the settings page loaded the send module's libraries: $loaded"

# Notify > Send To > scope.
xdotool windowfocus --sync "$main"
keys alt+n t Return
for _ in $(seq 1 100); do
  lat=$(prop 'Telescope Simulator.GEOGRAPHIC_COORD.LAT')
  [[ $lat == -24.62* ]] && break
  sleep 0.1
done
alive "sending"
lon=$(prop 'Telescope Simulator.GEOGRAPHIC_COORD.LONG')
offset=$(prop 'Telescope Simulator.TIME_UTC.OFFSET')
awk -v lon="$lon" -v lat="$lat" 'BEGIN { d1 = lon - 289.595833; d2 = lat + 24.627222
  exit !(d1 * d1 < 1 / 3600 ^ 2 && d2 * d2 < 1 / 3600 ^ 2) }' || fail "the mount holds LAT $lat LONG $lon"
[[ $offset == -4* ]] || fail "the mount's offset is $offset"
loaded=$(heavy)
[[ $loaded == *marivane-send.so* && $loaded == *libindiclient.so* ]] || fail "the send did not go through the module: $loaded"

# Edit > New Site from GPS, read from the GPS simulator; then save.
keys alt+e g
sleep 1
keys alt+s ctrl+a
xdotool type --delay 40 "127.0.0.1:$port/GPS Simulator"
keys alt+n ctrl+a
xdotool type --delay 40 "Field"
keys Return
sleep 1
xdotool windowfocus --sync "$main"
for _ in $(seq 1 40); do
  keys ctrl+s
  "$cli" tree "$files/Favorite.obs" 2>/dev/null | grep -q '^  Field ' && break
done
alive "the new site from GPS"
"$cli" tree "$files/Favorite.obs" | grep -q '^  Field .*W .*N ' || fail "no site Field from the GPS in the file"
echo "send paths: passed"
