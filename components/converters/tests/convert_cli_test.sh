#!/bin/bash
# marivane-cli with the converter plug-ins: formats, import and export of each
# format, and that a failed import leaves the site file as it was.
set -u
CLI="$1"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" HOME="$WORK"
mkdir -p "$XDG_RUNTIME_DIR"
cd "$WORK"
failures=0
check() { # description, expected exit code, command...
    local what="$1" want="$2"
    shift 2
    "$@" >"$WORK/out" 2>"$WORK/err"
    local got=$?
    if [ "$got" != "$want" ]; then
        echo "FAIL: $what: exit $got, expected $want"; cat "$WORK/err"; failures=$((failures + 1))
    fi
}
same() { # description, file a, file b
    if ! cmp -s "$2" "$3"; then echo "FAIL: $1: $2 and $3 differ"; failures=$((failures + 1)); fi
}

check "formats" 0 "$CLI" formats
[ "$(wc -l <"$WORK/out")" = 9 ] || { echo "FAIL: formats lists $(wc -l <"$WORK/out") lines"; failures=$((failures + 1)); }
grep -q $'^thesky\tyes\tyes (--append adds)\t' "$WORK/out" ||
    { echo "FAIL: formats line of The Sky"; cat "$WORK/out"; failures=$((failures + 1)); }
grep -q "plug-in is missing" "$WORK/out" && { echo "FAIL: a converter is missing"; failures=$((failures + 1)); }

check "new" 0 "$CLI" new sites.obs
check "new target" 0 "$CLI" new back.obs
printf '@Japan\r\nJP\r\nTokyo\r\nToukyou\r\nE1394442N353914+0900+004000000\r\n%060d\r\nhttp://x\r\n#\r\n#\r\n' 0 >in.txt
check "text import" 0 "$CLI" import --format text in.txt sites.obs
check "text export" 0 "$CLI" export --format text sites.obs out.txt --folder Japan
check "text export of a missing folder" 2 "$CLI" export --format text sites.obs none.txt --folder Nowhere
[ ! -e none.txt ] || { echo "FAIL: export to a missing folder wrote a file"; failures=$((failures + 1)); }

for f in text stellanav thesky; do
    check "$f export" 0 "$CLI" export --format "$f" sites.obs "a.$f"
    check "$f import" 0 "$CLI" import --format "$f" "a.$f" back.obs
done
check "new round trip file" 0 "$CLI" new st.obs
check "stellanav import" 0 "$CLI" import --format stellanav a.stellanav st.obs
check "stellanav export again" 0 "$CLI" export --format stellanav st.obs b.stellanav
same "stellanav round trip" a.stellanav b.stellanav
# A root exported and imported into a root gives the same tree, not one level more.
check "new text round trip file" 0 "$CLI" new tr.obs
check "text import of the root" 0 "$CLI" import --format text a.text tr.obs
check "text export again" 0 "$CLI" export --format text tr.obs b.text
same "text round trip" a.text b.text
# Damaged and special inputs fail without touching the site file.
# The same pseudo-random bytes every run, so a result never depends on luck.
python3 -c 'import random, sys; r = random.Random(7); sys.stdout.buffer.write(bytes(r.getrandbits(8) for _ in range(200000)))' >noise.obs
cp sites.obs before.obs
check "random bytes as Stella Navigator" 2 "$CLI" import --format stellanav noise.obs sites.obs
check "a device as input" 2 timeout 20 "$CLI" import --format text /dev/zero sites.obs
check "a folder as input" 2 "$CLI" import --format thesky "$WORK" sites.obs
# The command line writes into a device (the converter itself never renames over one).
check "a device as output" 0 timeout 20 "$CLI" export --format text sites.obs /dev/null
[ -c /dev/null ] || { echo "FAIL: /dev/null was replaced"; failures=$((failures + 1)); }
same "failed imports leave the site file" before.obs sites.obs

cp sites.obs before.obs
printf 'Broken\r\n\r\nE139\r\n' >broken.txt
check "broken text import" 2 "$CLI" import --format text broken.txt sites.obs
same "failed import leaves the site file" before.obs sites.obs
check "tarvo95 has no export" 2 "$CLI" export --format tarvo95 sites.obs x.dat
check "The Sky refuses JAPAN.loc" 2 "$CLI" export --format thesky sites.obs JAPAN.loc
[ ! -e JAPAN.loc ] || { echo "FAIL: JAPAN.loc was written"; failures=$((failures + 1)); }
# An existing output is added to or replaced only when asked, and says which.
cp a.text once.text
check "text export to an existing file" 2 "$CLI" export --format text sites.obs a.text
same "refused export left the file" a.text once.text
check "text export --append" 0 "$CLI" export --format text sites.obs a.text --append
grep -q "appended to a.text" "$WORK/err" || { echo "FAIL: --append not reported"; failures=$((failures + 1)); }
[ "$(stat -c %s a.text)" -gt "$(stat -c %s once.text)" ] || { echo "FAIL: --append added nothing"; failures=$((failures + 1)); }
check "text export --force" 0 "$CLI" export --format text sites.obs a.text --force
grep -q "replaced a.text" "$WORK/err" || { echo "FAIL: --force not reported"; failures=$((failures + 1)); }
same "--force gives a fresh export" a.text once.text
# "-" is standard input and output for every format.
for f in text stellanav thesky; do
    "$CLI" export --format "$f" sites.obs - >"stdout.$f" 2>"$WORK/err" || { echo "FAIL: $f to standard output"; failures=$((failures + 1)); }
    check "$f new for standard input" 0 "$CLI" new "in-$f.obs"
    check "$f from standard input" 0 "$CLI" import --format "$f" - "in-$f.obs" <"stdout.$f"
done
check "import /dev/zero" 2 timeout 20 "$CLI" import --format stellanav /dev/zero sites.obs
same "refused import leaves the site file" before.obs sites.obs
leftovers=$(find "$XDG_RUNTIME_DIR" -name 'OBS*' | wc -l)
[ "$leftovers" = 0 ] || { echo "FAIL: $leftovers temporary files left"; failures=$((failures + 1)); }

[ "$failures" = 0 ] && echo "all passed"
exit $((failures > 0))
