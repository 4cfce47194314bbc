#!/usr/bin/env bash
# marivane-cli search: the explorer's walk from the command line.
set -u
# The messages are checked in English; a Japanese locale gets them in Japanese.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
cli="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" HOME="$work/home"
cd "$work"
failures=0
passes=0
site() { printf '{"kind":"site","name1":"%s","name2":"%s","longitude":{"east":true,"d":%s,"m":0,"s":0},"latitude":{"north":true,"d":%s,"m":0,"s":0},"elevation":%s,"timeDifference":{"plus":true,"h":9,"m":0},"dstCode":0,"url":"","notes":"0000000000000000000000000000000000000000"}' "$1" "$2" "$3" "$4" "$5"; }
echo "{\"root\":{\"kind\":\"folder\",\"name1\":\"x\",\"children\":[{\"kind\":\"folder\",\"name1\":\"山\",\"children\":[$(site 富士山 Fuji 138 35 3776),$(site 乗鞍 Norikura 137 36 2702)]},$(site 東京 Tokyo 139 35 40)]}}" > s.json
echo "{\"root\":{\"kind\":\"folder\",\"name1\":\"x\",\"children\":[$(site 自宅 Home 139 35 10)]}}" > f.json
"$cli" new s.obs && "$cli" new --favorites f.obs && "$cli" import --format json s.json s.obs &&
  "$cli" import --format json f.json f.obs || { echo "FAIL setup"; exit 1; }

# name|exit|expected output (lines joined by ";")|arguments
while IFS='|' read -r name want expected args; do
  # shellcheck disable=SC2086
  out="$("$cli" search s.obs --favorites f.obs $args 2>err | paste -sd ';')"
  rc=$?
  rc=${PIPESTATUS[0]:-$rc}
  if [[ "$out" != "$expected" ]]; then
    echo "FAIL $name: got '$out', wanted '$expected'"; cat err; failures=$((failures + 1))
  else
    passes=$((passes + 1))
  fi
done <<'CASES'
first high site|0|観測地/山/富士山|--min-elevation 2000
every high site|0|観測地/山/富士山;観測地/山/乗鞍|--min-elevation 2000 --all
backward|0|観測地/山/乗鞍;観測地/山/富士山|--min-elevation 2000 --all --backward
whole name ignores case|0|観測地/山/富士山|--name FUJI --whole
part of a name is case-sensitive|0||--name FUJ
near by|0|観測地/山/富士山;観測地/東京;よく行く観測地/自宅|--near-km 100 --from 観測地/東京 --all
AND|0|観測地/山/乗鞍|--min-elevation 2000 --max-elevation 3000
OR|0|観測地/山/富士山;観測地/東京;よく行く観測地/自宅|--min-elevation 3000 --max-elevation 100 --or --all
the start is never tested|0||--name 富士 --start 観測地/山/富士山
round to the other file|0|観測地/東京|--max-elevation 50 --start よく行く観測地/自宅
CASES
for bad in "--bogus" "" "--near-km 5" "--near-km 0 --from 観測地/東京" "--min-elevation x" "--start nowhere --name a"; do
  # shellcheck disable=SC2086
  "$cli" search s.obs $bad >/dev/null 2>&1
  [[ $? -eq 2 ]] && passes=$((passes + 1)) || { echo "FAIL bad arguments '$bad' not exit 2"; failures=$((failures + 1)); }
done
# The message speaks the user's language: Japanese for ja_*, English otherwise.
for case in "ja_JP.UTF-8|検出できませんでした" "en_US.UTF-8|No site matches" "C|No site matches"; do
  LC_ALL= LC_MESSAGES= LANG="${case%%|*}" "$cli" search s.obs --name nothing >/dev/null 2>err
  [[ $? -eq 1 ]] && grep -q "${case#*|}" err && passes=$((passes + 1)) || { echo "FAIL not found in ${case%%|*}"; failures=$((failures + 1)); }
done
echo "search cli: $passes passed, $failures failed"
[[ $failures -eq 0 ]]
