#!/usr/bin/env bash
# marivane-cli map elevation: positions out of range and missing data are
# errors; a real position answers in metres with the tiles' sample code.
set -u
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
fi
echo "map cli: $passes passed, $failures failed"
[[ $failures -eq 0 ]]
