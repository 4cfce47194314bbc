#!/usr/bin/env bash
# Drives marivane-cli check-sites and import --zones-from-position from
# outside, on the program's own rules file and zone lookup file.
# Usage: checks_cli_test.sh CLI DATA_DIR
set -u
# The messages are checked in English; a Japanese locale gets them in Japanese.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
cli="$1"
data="$2"
if [[ ! -f "$data/zones/timezones.bin" ]]; then
  echo "no zone lookup file in $data (the set-up builds it): nothing to check"
  exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$work/run" && chmod 700 "$work/run"
failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

site() { # name east lonD lonM north latD latM elevation plus h m code
  printf '{"kind":"site","name1":"%s","name2":"","longitude":{"east":%s,"d":%s,"m":%s,"s":0},"latitude":{"north":%s,"d":%s,"m":%s,"s":0},"elevation":%s,"timeDifference":{"plus":%s,"h":%s,"m":%s},"dstCode":%s,"url":"","notes":"0000000000000000000000000000000000000000"}' "$@"
}
{
  echo '{"root":{"kind":"folder","name1":"root","name2":"","url":"","children":[{"kind":"folder","name1":"US","name2":"","url":"","children":['
  site "Havana" false 82 23 true 23 8 50 false 5 0 25; echo ,
  site "North Georgia" true 84 3 true 34 31 300 false 5 0 24; echo ,
  site "Western" false 118 3 true 34 13 100 true 0 0 0; echo ,
  site "Sea" false 30 0 true 0 0 0 false 2 0 0
  echo ']}]}}'
} >"$work/in.json"
"$cli" new "$work/s.obs" && "$cli" import --format json "$work/in.json" "$work/s.obs" || fail "set-up"
cp "$work/s.obs" "$work/before.obs"

out="$("$cli" check-sites "$work/s.obs" --data "$work/no-tiles" 2>/dev/null)"
rc=$?
[[ $rc -eq 1 ]] || fail "findings give exit 1 (got $rc)"
grep -q '^US/Havana' <<<"$out" && fail "Havana is right: $out"
grep -q "^US/North Georgia: longitude-sign: longitude 84°03'E .*fit 84°03'W (zone America/New_York)" <<<"$out" ||
  fail "sign flip: $out"
grep -q '^US/Western: time-difference: UTC+00:00; .*America/Los_Angeles, keeps UTC-08:00' <<<"$out" || fail "offset: $out"
grep -q '^US/Western: rule: rule 0 .*follows rule 29' <<<"$out" || fail "rule: $out"
grep -q '^US/Sea: sea: .*Etc/GMT+2' <<<"$out" || fail "sea: $out"
cmp -s "$work/s.obs" "$work/before.obs" || fail "a check without --fix changed the file"

# Fixing what can be fixed: afterwards only the sea is left.
"$cli" check-sites "$work/s.obs" --data "$work/no-tiles" --fix time-difference,rule,longitude-sign >/dev/null 2>&1
out="$("$cli" check-sites "$work/s.obs" --data "$work/no-tiles" 2>/dev/null)"
[[ "$out" == "US/Sea: sea: the position is in the open sea (zone Etc/GMT+2)" ]] || fail "after the fix: $out"
"$cli" check-sites "$work/s.obs" --folder Nowhere >/dev/null 2>&1 && fail "an unknown folder is an error"
"$cli" check-sites "$work/s.obs" --fix everything >/dev/null 2>&1; [[ $? -eq 2 ]] || fail "bad --fix"
"$cli" check-sites /dev/zero >/dev/null 2>&1; [[ $? -eq 2 ]] || fail "not a site file"

# A flipped longitude's elevation is judged where the site really is:
# Flagstaff (2,106 m) at 111.65 E would meet the tiles of Shanxi (600 m).
if [[ -f "$data/map/e100n40.dat" ]]; then
  printf 'path,type,name1,latitude,longitude,elevation,utc_offset,dst_code\n,site,Flagstaff,35.198,111.651,2106,-07:00,0\n' >"$work/k.csv"
  "$cli" new "$work/k.obs" >/dev/null && "$cli" import --format csv "$work/k.csv" "$work/k.obs" >/dev/null || fail "flagstaff set-up"
  out="$("$cli" check-sites "$work/k.obs" --data "$data/map" 2>/dev/null)"
  grep -q '^Flagstaff: longitude-sign:' <<<"$out" || fail "flagstaff sign flip: $out"
  grep -q 'elevation' <<<"$(grep -v longitude-sign <<<"$out")" && fail "flagstaff elevation judged at the mirrored place: $out"
fi

# An import without rules takes them from the zones.
printf 'path,type,name1,latitude,longitude,elevation\nHavana,site,Havana,23.13,-82.38,50\nBerlin,site,Berlin,52.5,13.4,34\n' >"$work/in.csv"
"$cli" new "$work/t.obs" >/dev/null
"$cli" import --format csv "$work/in.csv" "$work/t.obs" --zones-from-position 2>/dev/null || fail "import with zones"
out="$("$cli" export --format csv "$work/t.obs" - 2>/dev/null)"
grep -q '^Havana,site,Havana,,23.130000,-82.380000,50,-05:00,25,' <<<"$out" || fail "Havana's zone: $out"
grep -q '^Berlin,site,Berlin,,52.500000,13.400000,34,+01:00,15,' <<<"$out" || fail "Berlin's zone: $out"
"$cli" import --format json "$work/in.json" "$work/t.obs" --zones-from-position >/dev/null 2>&1 &&
  fail "json carries its rules"

if ((failures)); then echo "$failures failed"; exit 1; fi
echo "all passed"
