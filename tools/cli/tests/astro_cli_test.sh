#!/usr/bin/env bash
# Drives marivane-cli from outside on the astronomy and time commands.
# Usage: astro_cli_test.sh CLI RULES_FILE
set -u
# The messages are checked in English; a Japanese locale gets them in Japanese.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
cli="$1"
rules="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" HOME="$work/home"
failures=0
check() { # check NAME WANT_RC WANT_STDOUT command...
  local name="$1" want_rc="$2" want_out="$3"
  shift 3
  local out rc
  out="$("$@" 2>"$work/err")"
  rc=$?
  if [[ $rc -ne $want_rc || "$out" != "$want_out" ]]; then
    echo "FAIL $name: exit $rc (wanted $want_rc)"
    echo "  got:    $(printf '%q' "$out")"
    echo "  wanted: $(printf '%q' "$want_out")"
    cat "$work/err"
    failures=$((failures + 1))
  fi
}
stderr_has() { # stderr_has NAME TEXT (of the last check)
  grep -qF -- "$2" "$work/err" || { echo "FAIL $1: '$2' not on standard error"; failures=$((failures + 1)); }
}

check "zone Berlin" 0 "15 +01:00" "$cli" dst zone Europe/Berlin --rules "$rules"
check "zone Dublin turned round" 0 "17 +00:00" "$cli" dst zone Europe/Dublin --rules "$rules"
check "zone without summer time" 0 "0 +09:00" "$cli" dst zone Asia/Tokyo --rules "$rules"
check "unknown zone" 2 "" "$cli" dst zone Nowhere/Town --rules "$rules"
: >"$work/empty.dst"
check "no matching rule" 1 "" "$cli" dst zone Europe/Berlin --rules "$work/empty.dst"
# Anything but a rules file is refused with the reason, never read as rules.
# Fixed pseudo-random bytes (the same every run; the first is not 0, which would end the table at once).
python3 -c 'import random, sys; r = random.Random(3); sys.stdout.buffer.write(b"\x41" + bytes(r.getrandbits(8) for _ in range(3999)))' >"$work/random.dst"
for bad in /dev/zero /dev/null "$work" /etc/passwd "$work/random.dst"; do
  check "rules file $bad" 2 "" "$cli" dst list --rules "$bad"
  stderr_has "rules file $bad" "cannot be read as a rules file"
done
list="$("$cli" dst list --rules "$rules")"
[[ "$(printf '%s\n' "$list" | sed -n 1p)" == $'0\tなし\tサマータイムなし\t' ]] || { echo "FAIL list: first line"; failures=$((failures + 1)); }
printf '%s\n' "$list" | grep -q $'^15\t欧州中部\t.*Europe/Berlin' || { echo "FAIL list: Berlin"; failures=$((failures + 1)); }

check "utc to local" 0 $'2025-03-30T01:59:59 STD\n2025-03-30T03:00:00 DST\n2025-10-26T02:59:59 DST\n2025-10-26T02:00:00 STD' \
  "$cli" dst utc-to-local --code 15 --offset +01:00 --rules "$rules" \
  2025-03-30T00:59:59 2025-03-30T01:00:00 2025-10-26T00:59:59 2025-10-26T01:00:00
check "southern summer" 0 "2026-01-15T13:00:00 DST" \
  "$cli" dst utc-to-local --code 7 --offset +10:00 --rules "$rules" 2026-01-15T02:00:00
check "repeated hour, first" 0 "2025-10-26T00:30:00 DST" \
  "$cli" dst local-to-utc --code 15 --offset +01:00 --rules "$rules" 2025-10-26T02:30:00
stderr_has "repeated hour reported" "occurs twice"
check "repeated hour, second" 0 "2025-10-26T01:30:00 STD" \
  "$cli" dst local-to-utc --code 15 --offset +01:00 --second --rules "$rules" 2025-10-26T02:30:00
check "skipped hour" 0 "2025-03-30T01:30:00 DST" \
  "$cli" dst local-to-utc --code 15 --offset +01:00 --rules "$rules" 2025-03-30T02:30:00
stderr_has "skipped hour reported" "skipped"
check "times on standard input" 0 $'2025-07-01T10:00:00 DST\n2025-12-01T11:00:00 STD' \
  bash -c "printf '2025-07-01T12:00:00\n\n2025-12-01T12:00:00\n' | '$cli' dst local-to-utc --code 15 --offset +01:00 --rules '$rules'"
check "always" 0 "2025-12-01T13:00:00 DST" "$cli" dst utc-to-local --code 2 --offset +00:00 --rules "$rules" 2025-12-01T12:00:00
check "bad code" 2 "" "$cli" dst utc-to-local --code 999 --offset +01:00 --rules "$rules" 2025-01-01T00:00:00
check "bad offset" 2 "" "$cli" dst utc-to-local --code 15 --offset 1 --rules "$rules" 2025-01-01T00:00:00

check "distance" 0 "401.422 km 255.427 deg" "$cli" distance 139.75 35.666667 135.5 34.683333
check "over the pole" 0 "6671.700 km 0.000 deg" "$cli" distance 10 60 -170 60
check "bad latitude" 2 "" "$cli" distance 0 91 0 0

check "table" 0 "34.3583 arcmin" "$cli" refraction --method table --altitude 0
check "series" 0 "36.5895 arcmin" "$cli" refraction --method series --altitude 0 --temperature 30 --pressure 900
check "apparent" 0 "28.8458 arcmin" "$cli" refraction --method table --altitude 0 --apparent
check "bad method" 2 "" "$cli" refraction --method guess --altitude 0

check "julian days" 0 $'2451545.000000\n1356001.000000\n2299160.500000\n2299159.500000' \
  "$cli" jd 2000-01-01T12:00:00 -1000-07-12T12:00:00 1582-10-15T00:00:00 1582-10-04T00:00:00
check "dates" 0 $'2000-01-01T12:00:00\n-4712-01-01T12:00:00\n0000-03-01T00:00:00' \
  "$cli" jd --to-date 2451545 0 1721117.5
check "no such day" 2 "" "$cli" jd 2001-02-29T00:00:00

# The rules file against the installed tzdata, and a user's own rebuild of it.
out="$("$cli" dst verify --rules "$rules")"
[[ $? -eq 0 && "$out" == *": 0 disagreements"* ]] || { echo "FAIL verify: $out" | tail -3; failures=$((failures + 1)); }
if [[ "$(TZ=America/Havana date -d '2026-11-27 12:00Z' +%Z)" == CDT ]]; then
  check "Havana keeps summer time in November 2026" 0 "2026-11-27T08:00:00 DST" \
    "$cli" dst utc-to-local --code 25 --offset -05:00 --rules "$rules" 2026-11-27T12:00:00
fi
out="$("$cli" dst update)"
[[ $? -eq 0 && "$out" == "$work/data/marivane/DstData.dst: rebuilt from tzdata "* ]] ||
  { echo "FAIL update: $out"; failures=$((failures + 1)); }
cmp -s "$rules" "$work/data/marivane/DstData.dst" || { echo "FAIL update: differs from the shipped file"; failures=$((failures + 1)); }
# Remembered: the commands now read the user's file.
check "list reads the user's file" 0 "25	キューバ	キューバ	America/Havana" bash -c "'$cli' dst list | grep -P '^25\t'"
out="$("$cli" dst verify --years 1)"
[[ $? -eq 0 && "$out" == *": 0 disagreements"* ]] || { echo "FAIL verify (user's): $out" | tail -3; failures=$((failures + 1)); }
check "update into a folder" 2 "" "$cli" dst update --rules "$work"
check "verify without a zones file" 2 "" "$cli" dst verify --rules "$work/empty.dst"
check "bad years" 2 "" "$cli" dst verify --years 0

zones="$(dirname "$rules")/zones/timezones.bin"
if [[ -f "$zones" ]]; then
  check "zone of Havana" 0 "America/Havana -05:00 25 キューバ" "$cli" zone -82.38 23.13
  check "zone of Kitt Peak" 0 "America/Phoenix -07:00 0 なし" "$cli" zone -111.5967 31.9583
  check "zone at sea" 0 "Etc/GMT+2 -02:00 0 なし (at sea)" "$cli" zone -30 0
  check "zone out of range" 2 "" "$cli" zone 181 0
  check "zone of no number" 2 "" "$cli" zone east 0
  check "zone file damaged" 2 "" "$cli" zone 0 0 --zones /dev/zero
else
  echo "note: no zone lookup file ($zones): zone commands not checked"
fi

if ((failures)); then echo "$failures failed"; exit 1; fi
echo "all passed"
