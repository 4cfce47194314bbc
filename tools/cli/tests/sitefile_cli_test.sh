#!/usr/bin/env bash
# Drives marivane-cli from outside on the site file commands.
set -u
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" HOME="$work/home"
cd "$work"
failures=0
passes=0
expect() { # expect NAME EXPECTED_RC command...
  local name="$1" want="$2"
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  if [[ $rc -ne $want ]]; then
    echo "FAIL $name: exit $rc, wanted $want"; cat "$work/err"; failures=$((failures + 1))
  else
    passes=$((passes + 1))
  fi
}
contains() { # contains NAME FILE TEXT
  if grep -qF -- "$3" "$2"; then passes=$((passes + 1)); else echo "FAIL $1: '$3' not in $2"; cat "$2"; failures=$((failures + 1)); fi
}

site() { # name1 elevation
  printf '{"kind":"site","name1":"%s","name2":"","longitude":{"east":true,"d":138,"m":43,"s":39},"latitude":{"north":true,"d":35,"m":21,"s":38},"elevation":%s,"timeDifference":{"plus":true,"h":9,"m":0},"dstCode":1,"url":"%s","notes":"0102030405060708090a0b0c0d0e0f1011121314"}' "$1" "$2" "${3:-}"
}
long_url=$(printf 'u%.0s' $(seq 1 400))
cat > in.json <<JSON
{"root":{"kind":"folder","name1":"ignored","children":[
  {"kind":"folder","name1":"山","name2":"mountains","url":"http://m","children":[$(site 富士山頂 3776 "$long_url"),$(site 乗鞍岳畳平 2702)]},
  $(site "Death Valley" -86)]}}
JSON

expect "new" 0 "$cli" new s.obs
[[ $(stat -c %s s.obs) -eq 285 ]] && passes=$((passes + 1)) || { echo "FAIL new: size"; failures=$((failures + 1)); }
expect "new refuses an existing file" 2 "$cli" new s.obs
expect "new --force" 0 "$cli" new --force --favorites s.obs
expect "new needs .obs" 2 "$cli" new s.txt
expect "import json" 0 "$cli" import --format json in.json s.obs
expect "tree" 0 "$cli" tree s.obs
contains "tree root" out "よく行く観測地/"
contains "tree nesting" out "    富士山頂  138°43'39\"E 35°21'38\"N 3776 m"
contains "tree negative" out "  Death Valley"
expect "check" 0 "$cli" check s.obs
contains "check count" out "5 entries"
expect "import into folder" 0 "$cli" import --format json in.json s.obs --folder 山
expect "missing folder" 2 "$cli" import --format json in.json s.obs --folder nowhere
contains "missing folder message" err "no folder"
expect "export" 0 "$cli" export --format json s.obs out.json
TZ=EST5 "$cli" export --format json s.obs out-est.json
cmp -s out.json out-est.json && passes=$((passes + 1)) || { echo "FAIL export keeps stored time difference"; failures=$((failures + 1)); }
contains "export long url" out.json "$long_url"
expect "export to stdout" 0 "$cli" export --format json s.obs -
contains "stdout" out '"dstCode":1'
expect "round trip new" 0 "$cli" new --favorites r.obs
expect "round trip import" 0 "$cli" import --format json out.json r.obs
expect "round trip export" 0 "$cli" export --format json r.obs out2.json
cmp -s out.json out2.json && passes=$((passes + 1)) || { echo "FAIL round trip differs"; diff out.json out2.json | head; failures=$((failures + 1)); }

before=$(md5sum s.obs)
sed 's/"elevation":3776/"elevation":70000/' in.json > bad1.json
expect "elevation out of range" 2 "$cli" import --format json bad1.json s.obs
contains "names the entry" err "富士山頂"
sed 's/乗鞍岳畳平/café/' in.json > bad2.json
expect "character outside Shift-JIS" 2 "$cli" import --format json bad2.json s.obs
sed "s/乗鞍岳畳平/$(printf 'あ%.0s' $(seq 1 31))/" in.json > bad3.json
expect "name over 60 bytes" 2 "$cli" import --format json bad3.json s.obs
contains "byte count" err "62 bytes"
echo '{"root":' > bad4.json
expect "broken json" 2 "$cli" import --format json bad4.json s.obs
sed 's/"notes":"0102030405060708090a0b0c0d0e0f1011121314"/"notes":"12"/' in.json > bad5.json
expect "short notes" 2 "$cli" import --format json bad5.json s.obs
[[ "$(md5sum s.obs)" == "$before" ]] && passes=$((passes + 1)) || { echo "FAIL bad input changed the file"; failures=$((failures + 1)); }

# Damaged files: a clear error, never a crash or a hang.
head -c 200 s.obs > trunc.obs
expect "truncated check" 1 "$cli" check trunc.obs
head -c 60 s.obs > header.obs
expect "short header check" 1 "$cli" check header.obs
contains "not a site file" out "not a Marivane site file"
cp s.obs loop.obs
# Record 1 is the folder, 2 its URL, 3 its first site: point the site's next
# link back at the folder.
printf '\x01\x00\x00\x00' | dd of=loop.obs bs=1 seek=$((110 + 175 * 3 + 4)) conv=notrunc status=none
expect "circular check" 1 timeout 20 "$cli" check loop.obs
expect "circular tree" 2 timeout 20 "$cli" tree loop.obs
expect "circular export" 2 timeout 20 "$cli" export --format json loop.obs x.json

expect "defaults" 0 "$cli" defaults --ensure
contains "defaults standard" out "Documents/Marivane/Standard.obs"
[[ -f home/Documents/Marivane/Favorite.obs ]] && passes=$((passes + 1)) || { echo "FAIL defaults file"; failures=$((failures + 1)); }
leftovers=$(ls run/marivane 2>/dev/null | wc -l)
[[ $leftovers -eq 0 ]] && passes=$((passes + 1)) || { echo "FAIL temporary files left: $(ls run/marivane)"; failures=$((failures + 1)); }

echo "sitefile cli: $passes passed, $failures failed"
[[ $failures -eq 0 ]]
