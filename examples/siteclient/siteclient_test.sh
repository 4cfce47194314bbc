#!/usr/bin/env bash
# The sample client on a private session bus: it starts an explorer with the
# default site files, the explorer (driven over the bus) sends it a site, and
# the client prints it and ends.
set -u
client="$1"; cli="$2"
if [[ "${SITECLIENT_STAGE:-}" != bus ]]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" HOME="$work/home"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  SITECLIENT_STAGE=bus QT_QPA_PLATFORM=offscreen MARIVANE_BUS_COMMANDS=1 WORK="$work" dbus-run-session -- bash "$0" "$@"
  exit $?
fi
cd "$WORK"
mapfile -t files < <("$cli" defaults --ensure)
cat > in.json <<'JSON'
{"root":{"kind":"folder","name1":"x","children":[{"kind":"site","name1":"Mauna Kea","name2":"MK","longitude":{"east":false,"d":155,"m":28,"s":0},"latitude":{"north":true,"d":19,"m":49,"s":0},"elevation":4205,"timeDifference":{"plus":false,"h":10,"m":0},"dstCode":0,"url":"http://mk","notes":"0000000000000000000000000000000000000000"}]}}
JSON
"$cli" import --format json in.json "${files[1]}" >/dev/null || { echo "FAIL import"; exit 1; }
"$client" --name sample --start --quit-after-site >out 2>err & pid=$!
command() { local n="$1"; shift; dbus-send --session --print-reply --dest="$n" /Commands "org.quorvel.Marivane.Commands.$@" 2>/dev/null | grep -q 'boolean true'; }
n=""
for _ in $(seq 150); do
  n=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames | grep -o 'org.quorvel.Marivane.Document.p[0-9]*' | head -1)
  [[ -n "$n" ]] && command "$n" ShowRecord int32:1 int32:1 && break
  sleep 0.2
done
command "$n" RunCommand uint32:33001 || { echo "FAIL sending"; kill $pid; exit 1; }
wait $pid; rc=$?
command "$n" RunCommand uint32:1
grep -q 'Mauna Kea / MK' out && grep -q 'N 19°49' out && grep -q '4205 m' out && [[ $rc -eq 0 ]] || { echo "FAIL siteclient: exit $rc"; cat out err; exit 1; }
echo "siteclient: passed"
