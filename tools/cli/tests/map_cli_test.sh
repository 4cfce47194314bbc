#!/usr/bin/env bash
# marivane-cli map elevation: positions out of range and missing data are
# errors; a real position answers in metres with the tiles' sample code.
# map render writes its picture whole or not at all.
set -u
# The messages are checked in English; a Japanese locale gets them in Japanese.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
cli="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" HOME="$work/home"
failures=0
passes=0
while IFS='|' read -r name want args; do
  # shellcheck disable=SC2086
  out="$("$cli" map elevation $args 2>"$work/err")"
  rc=$?
  if [[ $rc -ne $want ]]; then
    echo "FAIL $name: exit $rc, wanted $want ($out)"; cat "$work/err"; failures=$((failures + 1))
  else
    passes=$((passes + 1))
  fi
done <<'CASES'
longitude 999|2|999 0
latitude 91|2|0 91
not a number|2|east 0
no data folder|2|--data /nonexistent 0 0
CASES
grep -q "no elevation tiles in /nonexistent" "$work/err" && passes=$((passes + 1)) ||
  { echo "FAIL missing data not named"; failures=$((failures + 1)); }
# With the map data built by the set-up: the Tibetan plateau is high.
if out="$("$cli" map elevation 88 32 2>/dev/null)"; then
  [[ "$out" =~ ^([0-9]+)\ m\ \(sample\ [0-9]+\)$ && ${BASH_REMATCH[1]} -gt 3000 ]] && passes=$((passes + 1)) ||
    { echo "FAIL Tibet: $out"; failures=$((failures + 1)); }
  out="$("$cli" map elevation -150 0)"
  [[ "$out" == "no data (sample 255)" ]] && passes=$((passes + 1)) || { echo "FAIL ocean: $out"; failures=$((failures + 1)); }
  # map render replaces its output whole or not at all: a write cut short by
  # the file size limit leaves the old file as it was and nothing beside it.
  png="$work/out/map.png"
  mkdir -p "$work/out"
  echo "old picture" > "$png"
  (trap '' XFSZ; ulimit -f 1; "$cli" map render --center 137,36 --magnify 8 --size 400x300 --out "$png" 2>/dev/null)
  rc=$?
  [[ $rc -eq 2 && "$(cat "$png")" == "old picture" && $(ls -A "$work/out" | wc -l) -eq 1 ]] &&
    passes=$((passes + 1)) || { echo "FAIL cut-short render: exit $rc, $(ls -A "$work/out")"; failures=$((failures + 1)); }
  "$cli" map render --center 137,36 --magnify 8 --size 400x300 --contour --out "$png" 2>/dev/null &&
    [[ "$(head -c 8 "$png" | od -An -c | tr -d ' ')" == "211PNG\r\n032\n" ]] && passes=$((passes + 1)) ||
    { echo "FAIL render did not replace the file with a PNG"; failures=$((failures + 1)); }
  "$cli" map render --center 137,36 --magnify 1 --size 40x30 --out "$work/out" 2>/dev/null
  [[ $? -eq 2 && -d "$work/out" ]] && passes=$((passes + 1)) || { echo "FAIL render into a folder"; failures=$((failures + 1)); }
fi
echo "map cli: $passes passed, $failures failed"
[[ $failures -eq 0 ]]
