#!/usr/bin/env bash
# Takes the README's pictures of sending and GPS in the explorer, driven by
# real keys on a private virtual X server: the settings sheet's send page, the
# Notify menu's send targets, the mount's answer in the status bar, and New
# Site from GPS with the new site on the map. The receivers are a real
# indiserver with the telescope and GPS simulators on a free loopback port.
# Needs Xvfb, xdotool and xwd (deps/apt/ui.txt), indi-bin (deps/apt/send.txt)
# and a built tree.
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

# The screen as PNG, cut to the main window: xwd's dump turned into PNG here
# (24-bit TrueColor, as Xvfb gives it).
shot() { # WINDOW FILE
  local x y w h
  eval "$(xdotool getwindowgeometry --shell "$1")"
  x=$X y=$Y w=$WIDTH h=$HEIGHT
  xwd -root -silent >"$work/screen.xwd"
  python3 - "$work/screen.xwd" "$2" "$x" "$y" "$w" "$h" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
x0, y0, w, h = (int(v) for v in sys.argv[3:7])
hdr = struct.unpack('>25I', data[:100])
size, width, height, bpp, bpl, ncolors = hdr[0], hdr[4], hdr[5], hdr[11], hdr[12], hdr[19]
order = hdr[7]  # byte order of the pixels: 0 LSB first
pixels = data[size + ncolors * 12:]
w, h = min(w, width - x0), min(h, height - y0)
rows = bytearray()
for y in range(y0, y0 + h):
    rows.append(0)
    line = pixels[y * bpl:(y + 1) * bpl]
    for x in range(x0, x0 + w):
        p = line[x * 4:x * 4 + 4]
        b, g, r = (p[0], p[1], p[2]) if order == 0 else (p[3], p[2], p[1])
        rows += bytes((r, g, b))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(bytes(rows), 9)) + chunk(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
PY
  echo "$2"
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
"$build/bin/marivane" >"$work/marivane.log" 2>&1 &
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
shot "$main" "$out/send-settings-page.png"
keys alt+t
sleep 3
shot "$main" "$out/send-settings-test.png"
keys Return
sleep 0.5
keys Escape
sleep 1

# Notify > Send To > the mount; the status bar says what it now holds.
xdotool windowfocus --sync "$main"
keys alt+n t
sleep 1
shot "$main" "$out/send-menu.png"
keys Return
sleep 4
shot "$main" "$out/send-result.png"

# Edit > New Site from GPS, read from the GPS simulator.
keys alt+e g
sleep 1
keys alt+s ctrl+a
xdotool type --delay 60 "127.0.0.1:$port/GPS Simulator"
sleep 0.5
shot "$main" "$out/gps-dialog.png"
keys Return
sleep 6
shot "$main" "$out/gps-new-site.png"
