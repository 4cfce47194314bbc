#!/usr/bin/env bash
# The starter standard site file as a user meets it: a first start in a
# private home copies it, the named observatories are in it with the data's
# positions and elevations, and a user's own file is never replaced.
# Usage: starter_cli_test.sh CLI   (exit 77, skipped, when no starter was built)
set -u
# The messages are checked in English; a Japanese locale gets them in Japanese.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
cli="$1"
starter="$(dirname "$cli")/../share/marivane/starter/Standard.obs"
[[ -n "${MARIVANE_DATA_DIR:-}" ]] && starter="$MARIVANE_DATA_DIR/starter/Standard.obs"
if [[ ! -f "$starter" ]]; then
  echo "no starter site file at $starter (the set-up step did not run): skipped"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" HOME="$work/home"
unset XDG_DOCUMENTS_DIR
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# First start: the standard file is the starter, the favourites file empty.
"$cli" defaults --ensure > "$work/paths" 2> "$work/err" || fail "defaults --ensure: $(cat "$work/err")"
standard="$(sed -n 1p "$work/paths")"
favourites="$(sed -n 2p "$work/paths")"
cmp -s "$standard" "$starter" || fail "the first start's standard file is not the starter"
[[ -s "$work/err" ]] && fail "a copied starter says something: $(cat "$work/err")"
"$cli" check "$standard" > /dev/null || fail "the copied starter does not pass the check"
[[ "$("$cli" tree "$favourites")" == "よく行く観測地/" ]] || fail "the favourites file is not empty"

"$cli" tree "$standard" > "$work/tree"
# Continents, then countries, then each country's observatory folder first.
grep -qx '  アジア/' "$work/tree" || fail "no Asia folder"
grep -qx '    日本/' "$work/tree" || fail "no Japan folder"
grep -qx '      天文台/' "$work/tree" || fail "no observatory folder"
while IFS='|' read -r name line; do
  grep -qxF "        $line" "$work/tree" || fail "$name: wanted '$line', got '$(grep -F "${line%%  *}" "$work/tree")'"
done <<'WANT'
Mauna Kea|Mauna Kea Observatory  155°28'24"W 19°49'28"N 4190 m
Paranal|Paranal Observatory  70°24'15"W 24°37'38"S 2635 m
La Palma|Roque de los Muchachos Observatory  17°53'00"W 28°46'00"N 2396 m
Nobeyama|野辺山宇宙電波観測所  138°28'21"E 35°56'41"N 1350 m
WANT
# The two Roque de los Muchachos records of the data are one site.
[[ "$(grep -c 'Roque de los Muchachos' "$work/tree")" == 1 ]] || fail "La Palma is listed twice"

# The user's own standard file is never replaced, not even by a new start.
"$cli" new "$work/own.obs" > /dev/null
cp "$work/own.obs" "$standard"
"$cli" defaults --ensure > /dev/null 2>&1
cmp -s "$standard" "$work/own.obs" || fail "defaults --ensure replaced the user's standard file"
# Nor a folder or a link that stands where the file goes.
rm "$standard" && mkdir "$standard"
"$cli" defaults --ensure > /dev/null 2>&1
[[ -d "$standard" ]] || fail "a folder in the standard file's place was replaced"
rmdir "$standard" && ln -s "$work/elsewhere.obs" "$standard"
"$cli" defaults --ensure > /dev/null 2>&1
[[ -L "$standard" && ! -e "$work/elsewhere.obs" ]] || fail "a dangling link in the standard file's place was followed"

# No starter: an empty standard file and one line that says why.
rm -f "$standard"
MARIVANE_DATA_DIR="$work/none" "$cli" defaults --ensure > /dev/null 2> "$work/err"
[[ "$("$cli" tree "$standard")" == "観測地/" ]] || fail "without a starter the standard file is not empty"
[[ "$(wc -l < "$work/err")" == 1 ]] && grep -q "starts empty" "$work/err" || fail "without a starter: '$(cat "$work/err")'"

# A damaged starter counts as none.
mkdir -p "$work/bad/starter" && head -c 1000 "$starter" > "$work/bad/starter/Standard.obs"
rm -f "$standard"
MARIVANE_DATA_DIR="$work/bad" "$cli" defaults --ensure > /dev/null 2> "$work/err"
[[ "$("$cli" tree "$standard")" == "観測地/" ]] || fail "a damaged starter was copied"
grep -q "damaged" "$work/err" || fail "a damaged starter is not named: '$(cat "$work/err")'"

echo "$failures failures"
[[ $failures -eq 0 ]]
