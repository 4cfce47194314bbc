#!/usr/bin/env bash
# Drives marivane-cli from outside on the site file commands.
set -u
# The messages are checked in English; a Japanese locale gets them in Japanese.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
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

# Every value out of range is refused with the entry and its line; nothing is written.
while IFS='|' read -r name from to; do
  sed "s/$from/$to/" in.json > bad.json
  expect "json range: $name" 2 "$cli" import --format json bad.json s.obs
  contains "json range names the entry: $name" err "root/山/富士山頂 (line 2)"
done <<'CASES'
latitude 95|"north":true,"d":35|"north":true,"d":95
longitude 200|"east":true,"d":138|"east":true,"d":200
longitude past 180|"east":true,"d":138,"m":43|"east":true,"d":180,"m":43
minutes 99|"m":43|"m":99
seconds 60|"s":39|"s":60
time difference 30 h|"h":9|"h":30
dst code 999|"dstCode":1,"url":"uuu|"dstCode":999,"url":"uuu
elevation 1e300|"elevation":3776|"elevation":1e300
elevation fraction|"elevation":3776|"elevation":3776.5
elevation 99999|"elevation":3776|"elevation":99999
CASES
[[ "$(md5sum s.obs)" == "$before" ]] && passes=$((passes + 1)) || { echo "FAIL range checks changed the file"; failures=$((failures + 1)); }

# Outputs: devices and pipes are written into, never replaced; the source,
# an existing file or a site file is never overwritten unless asked.
expect "export into /dev/null" 0 "$cli" export --format json s.obs /dev/null
[[ -c /dev/null ]] && passes=$((passes + 1)) || { echo "FAIL /dev/null was replaced"; failures=$((failures + 1)); }
mkfifo pipe
cat pipe > from-pipe.json &
expect "export into a pipe" 0 timeout 20 "$cli" export --format json s.obs pipe
wait
contains "pipe got the JSON" from-pipe.json '"kind":"folder"'
[[ -p pipe ]] && passes=$((passes + 1)) || { echo "FAIL the pipe was replaced"; failures=$((failures + 1)); }
ln -s s.obs s-link.obs
cp s.obs keep.obs
while IFS='|' read -r name want args; do
  # shellcheck disable=SC2086
  expect "output: $name" "$want" "$cli" export $args
done <<'CASES'
the source itself|2|--format json s.obs s.obs
a link to the source|2|--format json s.obs s-link.obs
the source even with --force|2|--format json s.obs s.obs --force
another site file|2|--format json s.obs keep.obs
a folder|2|--format json s.obs .
a new file|0|--format json s.obs new.json
an existing file|2|--format json s.obs new.json
json cannot append|2|--format json s.obs new.json --append
an existing file with --force|0|--format json s.obs new.json --force
CASES
cmp -s s.obs keep.obs && passes=$((passes + 1)) || { echo "FAIL an export changed a site file"; failures=$((failures + 1)); }
contains "says it replaced" err "replaced new.json"
expect "pretty json" 0 "$cli" export --format json s.obs pretty.json --pretty
contains "pretty json indents" pretty.json '      "kind": "folder",'
expect "pretty json imports" 0 "$cli" import --format json pretty.json r.obs

# Inputs: folders and endless devices are refused with the reason.
expect "import a folder" 2 "$cli" import --format json . s.obs
contains "folder named" err "is a folder"
expect "import /dev/zero" 2 timeout 20 "$cli" import --format json /dev/zero s.obs
contains "size limit named" err "larger than 64 MiB"
expect "import from standard input" 0 "$cli" import --format json - r.obs < in.json

# A tree far deeper than a recursive JSON reader takes goes out and back.
python3 - <<'PY'
n = 3000
head = ''.join('{"kind":"folder","name1":"f%d","children":[' % i for i in range(n))
open('deep.json', 'w').write('{"root":{"kind":"folder","name1":"r","children":[' + head + ']}' * n + ']}}')
PY
expect "deep new" 0 "$cli" new deep.obs
expect "deep import" 0 "$cli" import --format json deep.json deep.obs
expect "deep export" 0 "$cli" export --format json deep.obs deep-out.json
expect "deep new 2" 0 "$cli" new deep2.obs
expect "deep import back" 0 "$cli" import --format json deep-out.json deep2.obs
expect "deep export again" 0 "$cli" export --format json deep2.obs deep-out2.json
cmp -s deep-out.json deep-out2.json && passes=$((passes + 1)) || { echo "FAIL deep round trip differs"; failures=$((failures + 1)); }
# Its tree indents to a bound and numbers the levels beyond.
expect "deep tree" 0 "$cli" tree deep.obs
contains "deep tree numbers the level" out ") f2999/"
longest=$(awk '{ if (length($0) > n) n = length($0) } END { print n }' out)
((longest < 100)) && passes=$((passes + 1)) || { echo "FAIL deep tree lines grow with the depth ($longest)"; failures=$((failures + 1)); }

# An unusable private temporary folder is named, with the reason.
mkdir -p badrun && : >badrun/marivane
XDG_RUNTIME_DIR=$PWD/badrun expect "new without a temporary folder" 2 "$cli" new bad.obs
contains "temporary folder named" err "badrun/marivane: not a folder"
XDG_RUNTIME_DIR=$PWD/badrun expect "import without a temporary folder" 2 "$cli" import --format csv /dev/null s.obs
contains "temporary folder named on import" err "badrun/marivane: not a folder"

# Opening failures name their cause, once.
chmod 0444 keep.obs
while IFS='|' read -r name want text args; do
  # shellcheck disable=SC2086
  expect "cause: $name" "$want" "$cli" $args
  contains "cause named: $name" err "$text"
  [[ $(grep -c . err) -eq 1 ]] && passes=$((passes + 1)) || { echo "FAIL cause: $name: not one line"; cat err; failures=$((failures + 1)); }
done <<'CASES'
missing file|2|no such file|tree missing.obs
missing file checked|2|no such file|check missing.obs
a folder|2|is a folder|tree .
a pipe|2|not a regular file|tree pipe
not a site file|2|not a Marivane site file|tree in.json
read-only|2|is read-only|import --format json in.json keep.obs
CASES
chmod 0644 keep.obs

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
# Whatever stands at the standard file's name that is no site file is named
# with its reason, and the command fails.
std=home/Documents/Marivane/Standard.obs
mv "$std" std.keep
for bad in folder fifo text empty null zero loop dangling; do
  rm -rf "$std"
  case $bad in
    folder) mkdir "$std" ;;
    fifo) mkfifo "$std" ;;
    text) echo "not a site file" > "$std" ;;
    empty) : > "$std" ;;
    null) ln -s /dev/null "$std" ;;
    zero) ln -s /dev/zero "$std" ;;
    loop) ln -s "$(basename "$std")" "$std" ;;
    dangling) ln -s nowhere.obs "$std" ;;
  esac
  expect "defaults with a $bad" 2 timeout 20 "$cli" defaults --ensure
  contains "defaults names the $bad" err "Standard.obs: "
  [[ ! -e home/Documents/Marivane/nowhere.obs ]] || { echo "FAIL defaults created a link's target"; failures=$((failures + 1)); }
done
rm -rf "$std" && mv std.keep "$std"
# A documents folder that cannot be made is named as such (a file stands where it would be).
touch blocker
XDG_CONFIG_HOME="$work/config2" HOME="$work/blocker" expect "defaults where no folder can be made" 2 "$cli" defaults --ensure
contains "defaults names the folder" err "blocker/Documents"
leftovers=$(ls run/marivane 2>/dev/null | wc -l)
[[ $leftovers -eq 0 ]] && passes=$((passes + 1)) || { echo "FAIL temporary files left: $(ls run/marivane)"; failures=$((failures + 1)); }

echo "sitefile cli: $passes passed, $failures failed"
[[ $failures -eq 0 ]]
