#!/usr/bin/env bash
# The real program on a virtual X server, driven by real key events (xdotool):
# select a site in the tree, change its elevation in the property bar with the
# bar's mnemonics, confirm, save with Ctrl+S, quit through the File menu; then
# read the file back with the command-line tool and look at the picture the
# window left when it closed.
# usage: keyboard_smoke_test.sh BUILD_DIR
set -u
build=$1
marivane=$build/bin/marivane
cli=$build/bin/marivane-cli
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

source "$(dirname "${BASH_SOURCE[0]}")/../../../../scripts/xsession.sh"
test_sandbox keys
fail() { echo "FAIL: $*"; exit 1; }

files=$sandbox/home/Documents/Marivane
private_user "$sandbox" "$cli" || fail "no private user's folders and site files"
printf 'path,type,name1,name2,latitude,longitude,elevation,utc_offset,dst_code,url,notes\n,site,Fuji,,35.5,138.75,3776,+09:00,0,,\n,site,Kiso,,35.8,137.6,1130,+09:00,0,,\n' >"$sandbox/in.csv"
"$cli" import --format csv "$sandbox/in.csv" "$files/Favorite.obs" >/dev/null || fail "import"

start_xvfb || fail "Xvfb did not start"
xvfb_pid=$XSESSION_PID

shot=$sandbox/window.png
MARIVANE_SCREENSHOT_AT_CLOSE=$shot "$marivane" >"$sandbox/out.txt" 2>&1 &
app_pid=$!

main=$(window '^Marivane\[') || fail "no main window"
close_tip
xdotool windowfocus --sync "$main"
sleep 0.5
keys Down                              # the favourites root is selected: its first site
keys Tab Tab                           # the map, then the property bar docked below it
keys alt+h                             # 標高(&H): the elevation field, its text selected
xdotool type --delay 60 3777
sleep 0.3
keys alt+f                             # 変更を確定(&F), not the File menu
xdotool windowfocus --sync "$main"
sleep 0.3
keys ctrl+s                            # save all
keys alt+f x                           # ファイル(&F) > Marivane 終了(&X)
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then echo "tree now: $("$cli" tree "$files/Favorite.obs")"; xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do echo "window $w: $(xdotool getwindowname "$w")"; done; fail "the program did not end: $(cat "$sandbox/out.txt")"; fi
wait "$app_pid"
code=$?
app_pid=
[[ $code -eq 0 ]] || fail "exit code $code: $(cat "$sandbox/out.txt")"

tree=$("$cli" tree "$files/Favorite.obs")
grep -q "Fuji .* 3777 m" <<<"$tree" || fail "the elevation did not reach the file: $tree"
grep -q "Kiso .* 1130 m" <<<"$tree" || fail "the other site changed: $tree"
[[ -s $shot ]] || fail "no picture of the window"
python3 - "$shot" <<'PY' || fail "the picture looks blank"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
width, height = struct.unpack(">II", data[16:24])
assert width >= 400 and height >= 300, (width, height)
# Many colours: bars, icons, the tree's text and pictures.
raw = b"".join(data[i + 8:i + 8 + struct.unpack(">I", data[i:i + 4])[0]]
               for i in range(8, len(data)) if data[i + 4:i + 8] == b"IDAT")
pixels = zlib.decompress(raw)
assert len(set(pixels[j:j + 3] for j in range(0, len(pixels) - 3, 97))) > 20
PY
[[ -n ${MARIVANE_KEEP_PICTURE:-} ]] && cp "$shot" "$MARIVANE_KEEP_PICTURE"
echo "keyboard smoke: passed"
