#!/usr/bin/env bash
# The paths users take most, in the real program on a virtual X server with
# real keys and clicks (xdotool): thirty rounds of site / folder / site in the
# tree with the map's place names on; Tab into the list and Delete (only that
# site goes, after the question); the list's context menu on a right-click;
# F2 rename in the list; Ctrl+C in the list and Ctrl+V on another folder in the
# tree; dragging a site from the list onto a folder of the tree (Alt: into
# it); Ctrl+S; the property bar's Exit button. Then the file is read back with
# the command-line tool.
# usage: user_paths_test.sh BUILD_DIR
set -u
build=$1
marivane=$build/bin/marivane
cli=$build/bin/marivane-cli
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

source "$(dirname "${BASH_SOURCE[0]}")/../../../../scripts/xsession.sh"
test_sandbox paths
fail() {
  echo "FAIL: $*"
  echo "file now: $("$cli" tree "$files/Favorite.obs" 2>&1)"
  echo "program said: $(cat "$sandbox/out.txt" 2>/dev/null)"
  exit 1
}

files=$sandbox/home/Documents/Marivane
private_user "$sandbox" "$cli" || fail "no private user's folders and site files"
cat >"$sandbox/in.csv" <<'CSV'
path,type,name1,name2,latitude,longitude,elevation,utc_offset,dst_code,url,notes
,folder,Japan,,,,,,,,
Japan,site,Nobeyama,,35.94,138.47,1350,+09:00,0,,
Japan,site,Kiso,,35.8,137.6,1130,+09:00,0,,
Japan,site,Fuji,,35.36,138.73,3776,+09:00,0,,
,folder,Hawaii,,,,,,,,
Hawaii,site,Mauna Kea,,19.82,-155.47,4205,-10:00,0,,
CSV
"$cli" import --format csv "$sandbox/in.csv" "$files/Favorite.obs" >/dev/null || fail "import"

start_xvfb || fail "Xvfb did not start"
xvfb_pid=$XSESSION_PID

"$marivane" >"$sandbox/out.txt" 2>&1 &
app_pid=$!
main=$(window '^Marivane\[') || fail "no main window"
close_tip
xdotool windowfocus --sync "$main"
sleep 0.5

# Where things are in the window the program lays out on a first start,
# from the window's top-left corner: the tree's rows and the list's first
# two icons.
eval "$(xdotool getwindowgeometry --shell "$main")"
at() { echo $((X + $1)) $((Y + $2)); }
read -ra row_japan <<<"$(at 84 219)"
read -ra row_hawaii <<<"$(at 84 237)"
read -ra icon_first <<<"$(at 275 195)"
read -ra icon_second <<<"$(at 374 195)"

# 1. The favourites root is current: Japan, open it, then site / folder thirty times.
keys Down Right
for _ in $(seq 1 30); do
  xdotool key --delay 40 Down
  sleep 0.3
  xdotool key --delay 40 Up
  sleep 0.3
done
alive "thirty rounds of site / folder selection with place names on"

# 2. Close Japan in the tree (it stays current), Tab into its list: the first
#    site is selected there; Delete asks and deletes that site only.
keys Left Tab Delete
keys Return
alive "deleting in the list"

# 3. A right-click in the list opens its menu (one more window on the screen).
before=$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)
xdotool mousemove "${icon_first[@]}" click 3
sleep 0.6
after=$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)
((after > before)) || fail "no context menu on a right-click in the list ($before -> $after windows)"
keys Escape

# 4. F2 renames the site the right-click selected.
keys F2
xdotool type --delay 60 "Kiso2"
keys Return

# 5. Ctrl+C in the list, Ctrl+V on Hawaii in the tree.
keys ctrl+c
xdotool mousemove "${row_hawaii[@]}" click 1
sleep 0.6
keys ctrl+v
alive "copy and paste"

# 6. Back to Japan; drag its second site onto Hawaii with Alt: into it.
xdotool mousemove "${row_japan[@]}" click 1
sleep 0.6
xdotool mousemove "${icon_second[@]}" mousedown 1
sleep 0.2
for x in 360 330 280 220 160 120 100 90; do
  xdotool mousemove $(at "$x" 215)
  sleep 0.1
done
xdotool mousemove "${row_hawaii[@]}"
xdotool keydown alt
xdotool mousemove $((row_hawaii[0] + 2)) $((row_hawaii[1] + 1))
sleep 0.4
xdotool mouseup 1
xdotool keyup alt
sleep 0.6
alive "dragging from the list onto the tree"

# 7. Save, then the property bar's Exit button; the question about the data
#    left on the clipboard is answered Yes.
keys ctrl+s
# (the bar is docked below the right pane, its Exit button at its bottom
# right: found from the window's bottom right corner)
read -ra exit_button <<<"$(at $((WIDTH - 65)) $((HEIGHT - 130)))"
xdotool mousemove "${exit_button[@]}" click 1
sleep 1
keys Return
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the property bar's Exit did not end the program"
wait "$app_pid"
code=$?
app_pid=
[[ $code -eq 0 ]] || fail "exit code $code"

expected='よく行く観測地/
  Japan/
    Kiso2 
  Hawaii/
    Mauna Kea 
    Kiso2 
    Fuji '
got=$("$cli" tree "$files/Favorite.obs" | sed 's/  [0-9].*$/ /')
[[ $got == "$expected" ]] || fail "the file holds something else than expected: $got"
[[ -z $(find "$XDG_RUNTIME_DIR/marivane" -name 'ObsDragD.obs' 2>/dev/null) ]] || fail "a drag's transfer file was left behind"
echo "user paths: passed"
