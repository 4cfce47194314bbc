#!/usr/bin/env bash
# The explorer and the sample client as two real programs on one virtual X
# display and one private session bus: a site dragged from the explorer's
# tree and one dragged from its list onto the client's window, and one sent
# with the Notify menu, each reach the client's log; no transfer file is left.
# usage: two_programs_test.sh BUILD_DIR
set -u
build=$1
marivane=$build/bin/marivane
client=$build/bin/siteclient
cli=$build/bin/marivane-cli
for tool in Xvfb xdotool dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/marivane-two.XXXXXX")
xvfb_pid=
app_pid=
client_pid=
bus_pid=
cleanup() {
  for p in $client_pid $app_pid $xvfb_pid $bus_pid; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$sandbox"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "client log: $(cat "$sandbox/client.txt" 2>/dev/null)"
  echo "explorer said: $(cat "$sandbox/out.txt" 2>/dev/null)"
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/../../../../scripts/xsession.sh"
files=$sandbox/home/Documents/Marivane
private_user "$sandbox" "$cli" || fail "no private user's folders and site files"
cat >"$sandbox/in.csv" <<'CSV'
path,type,name1,name2,latitude,longitude,elevation,utc_offset,dst_code,url,notes
,folder,Japan,,,,,,,,
Japan,site,Nobeyama,,35.94,138.47,1350,+09:00,0,,
Japan,site,Kiso,,35.8,137.6,1130,+09:00,0,,
Japan,site,Fuji,,35.36,138.73,3776,+09:00,0,,
CSV
"$cli" import --format csv "$sandbox/in.csv" "$files/Favorite.obs" >/dev/null || fail "import"

# A private session bus for the two programs.
address=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$sandbox/bus.pid") || fail "no bus"
bus_pid=$(cat "$sandbox/bus.pid")
export DBUS_SESSION_BUS_ADDRESS=$address

start_xvfb || fail "Xvfb did not start"
xvfb_pid=$XSESSION_PID

"$marivane" >"$sandbox/out.txt" 2>&1 &
app_pid=$!
main=$(window '^Marivane\[') || fail "no main window"
close_tip
"$client" --name siteclient >"$sandbox/client.txt" 2>&1 &
client_pid=$!
client_window=$(window '^siteclient') || fail "no client window"
xdotool windowmove --sync "$client_window" 620 200
sleep 0.5
xdotool windowfocus --sync "$main"
sleep 0.3

# Where things are, from the main window's top-left corner: the tree's rows
# (Japan open), the list's second icon; and the client (on the screen).
eval "$(xdotool getwindowgeometry --shell "$main")"
read -ra row_nobeyama <<<"$((X + 110)) $((Y + 237))"
read -ra icon_second <<<"$((X + 374)) $((Y + 195))"
drop=(900 380)
drag() {
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.2
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + (drop[0] - $1) * step / 6)) $(($2 + (drop[1] - $2) * step / 6))
    sleep 0.15
  done
  sleep 0.4
  xdotool mouseup 1
  sleep 1
}
logged() { grep -c "site dropped: $1" "$sandbox/client.txt"; }

keys Down Right                      # Japan, open: its sites in the list
drag "${icon_second[@]}"             # Kiso from the list
[[ $(logged Kiso) -ge 1 ]] || fail "a site dragged from the list did not reach the client"
drag "${row_nobeyama[@]}"            # Nobeyama from the tree
[[ $(logged Nobeyama) -ge 1 ]] || fail "a site dragged from the tree did not reach the client"
[[ -z $(find "$XDG_RUNTIME_DIR/marivane" -name 'Obs*.obs' 2>/dev/null) ]] ||
  fail "a transfer file was left behind: $(ls "$XDG_RUNTIME_DIR/marivane")"

# Notify: Fuji selected in the tree, the Notify menu's entry for the client.
xdotool windowfocus --sync "$main"
xdotool mousemove "${row_nobeyama[0]}" $((row_nobeyama[1] + 34)) click 1   # Fuji
sleep 0.8
keys alt+n                          # 通知(&N): 通知のみ is highlighted
keys Right                          # its submenu: すべて…, a line, the client
keys Down Return                    # the client by name (all would need --broadcast)
for _ in $(seq 1 50); do grep -q 'Fuji' "$sandbox/client.txt" && break; sleep 0.1; done
grep -q 'Fuji' "$sandbox/client.txt" || fail "the site sent with Notify did not reach the client"
echo "two programs: passed"
