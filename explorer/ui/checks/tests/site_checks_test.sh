#!/usr/bin/env bash
# The site check as a user runs it in the real program on a virtual X server
# with real keys (xdotool): a folder with a site in Havana on UTC and no rule;
# Edit > Check Sites (Alt+E, K) lists its two findings; Space ticks each,
# Alt+A applies them, Escape closes the dialog, Ctrl+S saves, File > Exit.
# Then marivane-cli check-sites finds nothing left in the folder.
# usage: site_checks_test.sh BUILD_DIR
set -u
build=$1
marivane=$build/bin/marivane
cli=$build/bin/marivane-cli
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[[ -f $build/share/marivane/zones/timezones.bin ]] || { echo "SKIP: no zone lookup file"; exit 77; }

source "$(dirname "${BASH_SOURCE[0]}")/../../../../scripts/xsession.sh"
test_sandbox checks
fail() {
  echo "FAIL: $*"
  echo "checks now: $("$cli" check-sites "$files/Favorite.obs" --folder Checks 2>&1)"
  echo "program said: $(cat "$sandbox/out.txt" 2>/dev/null)"
  exit 1
}

files=$sandbox/home/Documents/Marivane
private_user "$sandbox" "$cli" || fail "no private user's folders and site files"
cat >"$sandbox/in.csv" <<'CSV'
path,type,name1,name2,latitude,longitude,elevation,utc_offset,dst_code,url,notes
,folder,Checks,,,,,,,,
Checks,site,Havana,,23.13,-82.38,50,+00:00,0,,
Checks,site,Tokyo,,35.6833,139.7594,40,+09:00,0,,
CSV
"$cli" import --format csv "$sandbox/in.csv" "$files/Favorite.obs" >/dev/null || fail "import"
before=$("$cli" check-sites "$files/Favorite.obs" --folder Checks 2>/dev/null | grep -c '^Havana: \(time-difference\|rule\):')
[[ $before == 2 ]] || fail "the file should start with Havana's two findings, not $before"

start_xvfb || fail "Xvfb did not start"
xvfb_pid=$XSESSION_PID

"$marivane" >"$sandbox/out.txt" 2>&1 &
app_pid=$!
main=$(window '^Marivane\[') || fail "no main window"
close_tip
xdotool windowfocus --sync "$main"
sleep 0.5

# The favourites root is current: Down selects Checks; the Edit menu's check.
keys Down
keys alt+e
keys k
dialog=$(named_window '観測地の点検 - Checks') || fail "no check dialog"
xdotool windowfocus --sync "$dialog"
# Havana's offset is the current finding, its rule the next.
keys space
keys Down space
keys alt+a
alive "applying the fixes"
keys Escape
xdotool windowfocus --sync "$main"
keys ctrl+s
keys alt+f
keys x
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "File > Exit did not end the program"
wait "$app_pid"
code=$?
app_pid=
[[ $code -eq 0 ]] || fail "exit code $code"

after=$("$cli" check-sites "$files/Favorite.obs" --folder Checks 2>/dev/null | grep -c '^Havana: \(time-difference\|rule\):')
[[ $after == 0 ]] || fail "Havana still has $after findings"
"$cli" tree "$files/Favorite.obs" | grep -q 'Havana' || fail "Havana is gone"
echo "site checks: passed"
