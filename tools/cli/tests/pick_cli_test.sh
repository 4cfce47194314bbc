#!/usr/bin/env bash
# marivane-cli pick end to end: without a session bus, then on a private bus
# of its own with the explorer driven over the bus as the user would.
set -u
# The messages are checked in English; a Japanese locale gets them in Japanese.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
explorer="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
if [[ "${PICK_TEST_STAGE:-}" != bus ]]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" HOME="$work/home"
  export QT_QPA_PLATFORM=offscreen
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  failures=0
  # No bus: pick and a start for a client fail clearly, the user's start runs.
  nobus=(env DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus DISPLAY=)
  "${nobus[@]}" "$cli" pick --timeout 5 >/dev/null 2>"$work/err"; rc=$?
  [[ $rc -eq 2 ]] && grep -q 'session bus' "$work/err" || { echo "FAIL pick without a bus: exit $rc"; cat "$work/err"; failures=$((failures + 1)); }
  # In the user's language: no Japanese under an English locale.
  LANG=en_US.UTF-8 "${nobus[@]}" "$cli" pick --timeout 5 >/dev/null 2>"$work/err"; rc=$?
  [[ $rc -eq 2 ]] && grep -q 'could not be started' "$work/err" && ! grep -qP '[^\x00-\x7F]' "$work/err" ||
    { echo "FAIL pick without a bus in English: exit $rc"; cat "$work/err"; failures=$((failures + 1)); }
  "${nobus[@]}" "$explorer" --automation >/dev/null 2>"$work/err"; rc=$?
  [[ $rc -eq 1 ]] && grep -q 'started for a client, but no session bus' "$work/err" || { echo "FAIL automation without a bus: exit $rc"; cat "$work/err"; failures=$((failures + 1)); }
  "${nobus[@]}" MARIVANE_QUIT_AFTER_PAINT=1 "$explorer" >/dev/null 2>"$work/err"; rc=$?
  [[ $rc -eq 0 && $(grep -c 'other programs cannot reach' "$work/err") -eq 1 ]] || { echo "FAIL user's start without a bus: exit $rc"; cat "$work/err"; failures=$((failures + 1)); }
  PICK_TEST_STAGE=bus WORK="$work" dbus-run-session -- bash "$0" "$@" || failures=$((failures + 1))
  [[ $failures -eq 0 ]] && echo "pick: all passed" || echo "pick: $failures failed"
  exit $(( failures > 0 ))
fi

# ---- on the private bus ----
work="$WORK/bus"
mkdir -p "$work" && cd "$work"
export MARIVANE_BUS_COMMANDS=1
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

cat > in.json <<'JSON'
{"root":{"kind":"folder","name1":"x","children":[{"kind":"site","name1":"富士山頂","name2":"Fuji","longitude":{"east":true,"d":138,"m":43,"s":39},"latitude":{"north":true,"d":35,"m":21,"s":38},"elevation":3776,"timeDifference":{"plus":true,"h":9,"m":0},"dstCode":0,"url":"http://example.org/","notes":"0102030405060708090a0b0c0d0e0f10111213c8"}]}}
JSON
files() { # tag: a standard and a favourites file with one site at record 1
  "$cli" new "$1-s.obs" >/dev/null && "$cli" new --favorites "$1-f.obs" >/dev/null &&
    "$cli" import --format json in.json "$1-f.obs" >/dev/null
}
names() { dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames | grep -o 'org.quorvel.Marivane.Document.p[0-9]*'; }
wait_explorer() { # the one explorer's bus name, once it is on the bus
  local n
  for _ in $(seq 150); do n=$(names | head -1); [[ -n "$n" ]] && { echo "$n"; return; }; sleep 0.2; done
}
command() { # explorer method args...: true when the command answered true
  local n="$1"; shift
  dbus-send --session --print-reply --dest="$n" /Commands "org.quorvel.Marivane.Commands.$@" 2>/dev/null | grep -q 'boolean true'
}
show_site() { # waits until the client has opened the files, then shows the site
  for _ in $(seq 100); do command "$1" ShowRecord int32:1 int32:1 && return 0; sleep 0.2; done; return 1
}
ended() { for _ in $(seq 100); do names | grep -qx "$1" || return 0; sleep 0.2; done; return 1; }

# The user sends the site with notify-and-exit: JSON out, exit 0, explorer gone.
files a
"$cli" pick --close --timeout 60 --standard "$work/a-s.obs" --favorites "$work/a-f.obs" >out 2>err & pick=$!
n=$(wait_explorer)
show_site "$n" && command "$n" RunCommand uint32:33051 || fail "driving the explorer"
wait $pick; rc=$?
want='{"kind":"site","name1":"富士山頂","name2":"Fuji","longitude":{"east":true,"d":138,"m":43,"s":39},"latitude":{"north":true,"d":35,"m":21,"s":38},"elevation":3776,"timeDifference":{"plus":true,"h":9,"m":0},"dstCode":0,"url":"http://example.org/","notes":"0102030405060708090a0b0c0d0e0f10111213c8"}'
[[ $rc -eq 0 && "$(cat out)" == "$want" ]] || { fail "pick a site: exit $rc"; cat out err; }
ended "$n" || fail "the explorer stayed after notify-and-exit"

# A site sent to all clients reaches pick only with --broadcast.
files b
"$cli" pick --broadcast --timeout 60 --standard "$work/b-s.obs" --favorites "$work/b-f.obs" >out 2>err & pick=$!
n=$(wait_explorer)
show_site "$n" && command "$n" RunCommand uint32:33000 || fail "driving the explorer"
wait $pick; rc=$?
[[ $rc -eq 0 && "$(cat out)" == "$want" ]] || { fail "broadcast pick: exit $rc"; cat out err; }
# Without --close the explorer stays for the user; the window's close ends it.
names | grep -qx "$n" || fail "the explorer closed without --close"
command "$n" RunCommand uint32:1
ended "$n" || fail "the explorer stayed after its window was closed"

# The user closes the window without sending: exit 1.
files c
"$cli" pick --timeout 60 --standard "$work/c-s.obs" --favorites "$work/c-f.obs" >out 2>err & pick=$!
n=$(wait_explorer)
show_site "$n" && command "$n" RunCommand uint32:1 || fail "closing the window"
wait $pick; rc=$?
[[ $rc -eq 1 && ! -s out ]] || { fail "closed without a site: exit $rc"; cat out err; }
ended "$n" || fail "the explorer stayed after its window was closed"

# Nobody sends in time: exit 2.
files d
"$cli" pick --timeout 2 --standard "$work/d-s.obs" --favorites "$work/d-f.obs" >out 2>err; rc=$?
[[ $rc -eq 2 ]] && grep -q 'in time' err || { fail "time-out: exit $rc"; cat err; }
n=$(names | head -1)
[[ -n "$n" ]] && command "$n" RunCommand uint32:1 && ended "$n"

# $(pick) returns with pick: the explorer it started has streams of its own
# and goes when pick ends without a site.
files e
start=$(date +%s)
out=$(timeout 60 "$cli" pick --timeout 3 --standard "$work/e-s.obs" --favorites "$work/e-f.obs" 2>err); rc=$?
took=$(( $(date +%s) - start ))
[[ $rc -eq 2 && -z "$out" && $took -lt 20 ]] || { fail "\$(pick --timeout 3): exit $rc after ${took}s"; cat err; }
for _ in $(seq 50); do [[ -z "$(names)" ]] && break; sleep 0.2; done
[[ -z "$(names)" ]] || { fail "the explorer pick started stayed after the time-out"; for n in $(names); do command "$n" RunCommand uint32:1; done; }

# Ctrl-C: exit 130 with its own message, and the explorer goes too.
files f
"$cli" pick --timeout 60 --standard "$work/f-s.obs" --favorites "$work/f-f.obs" >out 2>err & pick=$!
n=$(wait_explorer)
show_site "$n" || fail "driving the explorer"
kill -INT $pick; wait $pick; rc=$?
[[ $rc -eq 130 ]] && grep -q 'interrupted' err || { fail "Ctrl-C: exit $rc"; cat err; }
ended "$n" || { fail "the explorer stayed after Ctrl-C"; command "$n" RunCommand uint32:1; }

# Bad usage.
for t in -3 0 nan -nan inf 1e9 ''; do
  "$cli" pick --timeout "$t" >/dev/null 2>&1; [[ $? -eq 2 ]] || fail "time-out '$t' accepted"
done
[[ -z "$(names)" ]] || fail "a refused pick started an explorer"
"$cli" pick extra >/dev/null 2>&1; [[ $? -eq 2 ]] || fail "extra argument accepted"
exit $(( failures > 0 ))
