#!/usr/bin/env bash
# marivane-cli send, targets and gps end to end against a real indiserver with
# the telescope and GPS simulators and gpsd fed by gpsfake, all started here on
# loopback ports (in a private network namespace where the system allows it).
set -u
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
if [[ "${SEND_TEST_STAGE:-}" != private ]]; then
  # As root: a network namespace with only the loopback interface.
  if [[ $(id -u) -eq 0 ]] && command -v ip >/dev/null && unshare --net true 2>/dev/null; then
    exec env SEND_TEST_STAGE=private unshare --net bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
  fi
fi
work="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill -TERM -- "-$p" 2>/dev/null; done; sleep 0.3
            for p in "${pids[@]}"; do kill -KILL -- "-$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" HOME="$work/home" TZ=UTC
# The messages the checks below read are the English ones.
export LC_ALL=C.UTF-8
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
cd "$work"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
# A port nothing answers on now.
free_port() { local p; while :; do p=$((20000 + RANDOM % 40000)); (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }; done; }
wait_port() { for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.1; done; return 1; }
# The drivers run without the right to set the system clock.
nosystime=(); [[ $(id -u) -eq 0 ]] && nosystime=(setpriv --bounding-set -sys_time --inh-caps -sys_time --)

paranal_code=$("$cli" dst zone America/Santiago | cut -d' ' -f1)
cat > in.json <<JSON
{"root":{"kind":"folder","name1":"x","children":[{"kind":"folder","name1":"Chile","children":[
{"kind":"site","name1":"Paranal","name2":"","longitude":{"east":false,"d":70,"m":24,"s":15},"latitude":{"north":false,"d":24,"m":37,"s":38},"elevation":2635,"timeDifference":{"plus":false,"h":4,"m":0},"dstCode":$paranal_code,"url":"","notes":"0000000000000000000000000000000000000000"}]},
{"kind":"site","name1":"Null Island","name2":"","longitude":{"east":true,"d":0,"m":0,"s":0},"latitude":{"north":true,"d":0,"m":0,"s":0},"elevation":0,"timeDifference":{"plus":true,"h":0,"m":0},"dstCode":0,"url":"","notes":"0000000000000000000000000000000000000000"}]}}
JSON
"$cli" new sites.obs >/dev/null && "$cli" import --format json in.json sites.obs >/dev/null || fail "fixture"

port=$(free_port)
setsid "${nosystime[@]}" indiserver -u "$work/indi.sock" -p "$port" indi_simulator_telescope indi_simulator_gps \
  >"$work/indi.log" 2>&1 &
pids+=($!)
wait_port "$port" || fail "indiserver did not start"
mount="indi://127.0.0.1:$port/Telescope Simulator"

# Paranal, West and South, with the offset its clock shows now.
out=$("$cli" send --to "$mount" sites.obs Chile/Paranal 2>"$work/err"); rc=$?
[[ $rc -eq 0 ]] || fail "send Paranal: exit $rc: $out $(cat "$work/err")"
lon=$(indi_getprop -h 127.0.0.1 -p "$port" -t 3 'Telescope Simulator.GEOGRAPHIC_COORD.LONG' 2>/dev/null | cut -d= -f2)
lat=$(indi_getprop -h 127.0.0.1 -p "$port" -t 3 'Telescope Simulator.GEOGRAPHIC_COORD.LAT' 2>/dev/null | cut -d= -f2)
offset=$(indi_getprop -h 127.0.0.1 -p "$port" -t 3 'Telescope Simulator.TIME_UTC.OFFSET' 2>/dev/null | cut -d= -f2)
awk -v lon="$lon" -v lat="$lat" 'BEGIN { d1 = lon - 289.595833; d2 = lat + 24.627222
  exit !(d1 * d1 < 1 / 3600 ^ 2 && d2 * d2 < 1 / 3600 ^ 2) }' ||
  fail "Paranal read back as LAT $lat LONG $lon"
expected=$("$cli" dst utc-to-local --code "$paranal_code" --offset -04:00 "$(date -u +%Y-%m-%dT%H:%M:%S)" | awk '{print $2}')
want=$([[ $expected == DST ]] && echo -3.00 || echo -4.00)
[[ $offset == "$want" ]] || fail "Paranal offset $offset, wanted $want ($expected)"
grep -q 'now holds 24°37.38"S 70°24.15"W' <<<"${out//\'/.}" || fail "send message: $out"

# 0°/0° is not sent, with the reason.
out=$("$cli" send --to "$mount" sites.obs 'Null Island' 2>/dev/null); rc=$?
[[ $rc -eq 1 ]] && grep -q 'no position' <<<"$out" || fail "0/0: exit $rc: $out"

# A configured target by its name; the settings keep it.
"$cli" targets add scope "$mount" || fail "targets add"
"$cli" targets list | grep -q "^scope	indi://127.0.0.1:$port/Telescope Simulator$" || fail "targets list: $("$cli" targets list)"
"$cli" send --to scope sites.obs Chile/Paranal >/dev/null 2>&1 || fail "send to a configured name"
"$cli" targets remove scope && [[ -z $("$cli" targets list) ]] || fail "targets remove"
"$cli" targets add bad 'indi://127.0.0.1:0/x' 2>/dev/null && fail "a bad target was stored"

# The GPS: its position becomes a new site; then the mount follows it.
out=$("$cli" gps --indi "127.0.0.1:$port/GPS Simulator" --name 'Field' --add sites.obs Chile 2>"$work/err"); rc=$?
[[ $rc -eq 0 ]] && grep -q '"name1":"Field"' <<<"$out" || fail "gps --indi: exit $rc: $out $(cat "$work/err")"
"$cli" tree sites.obs | grep -q 'Field' || fail "the GPS site was not added: $("$cli" tree sites.obs)"
"$cli" targets devices "127.0.0.1:$port" 2>/dev/null | grep -q '^GPS Simulator	connected	gps$' || fail "devices"
out=$("$cli" send --to "$mount" sites.obs Chile/Paranal 2>/dev/null); rc=$?
[[ $rc -eq 1 ]] && grep -q 'follows the GPS "GPS Simulator"' <<<"$out" || fail "slaved mount: exit $rc: $out"

# gpsd fed by gpsfake.
nmea() { local b=$1 c=0 i o; for ((i = 0; i < ${#b}; i++)); do printf -v o '%d' "'${b:i:1}"; c=$((c ^ o)); done
        printf '$%s*%02X\r\n' "$b" "$c"; }
for i in $(seq -w 0 19); do
  nmea "GPRMC,1200$i.00,A,3556.4000,N,13828.6000,E,0.0,0.0,150125,,,A"
  nmea "GPGGA,1200$i.00,3556.4000,N,13828.6000,E,1,08,0.9,1350.0,M,36.0,M,,"
done > fix.nmea
gport=$(free_port)
setsid gpsfake -q -c 0.05 -P "$gport" fix.nmea >"$work/gpsfake.log" 2>&1 &
pids+=($!)
wait_port "$gport" || fail "gpsfake did not start"
out=$(TZ=UTC "$cli" gps --gpsd "127.0.0.1:$gport" --timeout 15 2>/dev/null); rc=$?
[[ $rc -eq 0 ]] && grep -q '"longitude":{"east":true,"d":138,"m":28,"s":36},"latitude":{"north":true,"d":35,"m":56,"s":24},"elevation":1350' <<<"$out" ||
  fail "gps --gpsd: exit $rc: $out"
# The new site keeps the clock of its place (Asia/Tokyo), not the computer's (UTC here).
if [[ -f "$(dirname "$cli")/../share/marivane/zones/timezones.bin" ]]; then
  grep -q '"timeDifference":{"plus":true,"h":9,"m":0}' <<<"$out" || fail "gps --gpsd: not the zone's time difference: $out"
fi

# Nothing listens: a clear failure, in time.
out=$("$cli" send --to "indi://127.0.0.1:$(free_port)/M" --timeout 2 sites.obs Chile/Paranal 2>&1); rc=$?
[[ $rc -eq 2 ]] && grep -q 'cannot reach' <<<"$out" || fail "dead server: exit $rc: $out"
"$cli" send --to skysafari sites.obs Chile/Paranal 2>/dev/null; [[ $? -eq 2 ]] || fail "unknown target kind"
"$cli" send --to kstars sites.obs Chile 2>/dev/null; [[ $? -eq 2 ]] || fail "a folder was sent"

[[ $failures -eq 0 ]] && echo "send: all passed" || echo "send: $failures failed"
exit $(( failures > 0 ))
