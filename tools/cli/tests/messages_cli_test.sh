#!/bin/bash
# marivane-cli speaks the user's language: real failures (a missing file, a
# file that is no site file, a damaged one, converter refusals, pick without
# a session bus) under a Japanese and under English locales. Each message is
# in that language and still names the file it is about.
set -u
CLI="$1"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" HOME="$WORK"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cd "$WORK"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Fixtures: a good file with sites, a damaged copy of it, a text file named
# like a site file, a CSV file with a refused row.
cat >in.json <<'JSON'
{"root":{"kind":"folder","name1":"r","children":[{"kind":"folder","name1":"F","children":[
{"kind":"site","name1":"A","name2":"","longitude":{"east":true,"d":139,"m":0,"s":0},"latitude":{"north":true,"d":35,"m":0,"s":0},"elevation":0,"timeDifference":{"plus":true,"h":9,"m":0},"dstCode":0,"url":"","notes":"0000000000000000000000000000000000000000"},
{"kind":"site","name1":"B","name2":"","longitude":{"east":true,"d":139,"m":0,"s":0},"latitude":{"north":true,"d":35,"m":0,"s":0},"elevation":0,"timeDifference":{"plus":true,"h":9,"m":0},"dstCode":0,"url":"","notes":"0000000000000000000000000000000000000000"}]}]}}
JSON
LANG=C.UTF-8 "$CLI" new good.obs >/dev/null && LANG=C.UTF-8 "$CLI" import --format json in.json good.obs ||
    fail "the fixture cannot be made"
cp good.obs damaged.obs && truncate -s -100 damaged.obs
printf 'hello\n' >text.obs
printf 'name1,latitude,longitude\r\nGood,35,139\r\nBad,95,139\r\n' >bad.csv

# description | exit code | the path the message must name | command
cases=(
    "missing file|2|missing.obs|tree missing.obs"
    "no site file|2|text.obs|tree text.obs"
    "damaged file|2|damaged.obs|import --format json in.json damaged.obs"
    "csv row refused|2|bad.csv|import --format csv bad.csv good.obs"
    "thesky refuses JAPAN.loc|2|JAPAN.loc|export --format thesky good.obs JAPAN.loc"
    "output exists|2|in.json|export --format json good.obs in.json"
    "pick without a bus|2||pick --timeout 5"
)
for locale in ja_JP.UTF-8 C en_US.UTF-8; do
    for c in "${cases[@]}"; do
        IFS='|' read -r what want path command <<<"$c"
        # shellcheck disable=SC2086
        env LC_ALL= LC_MESSAGES= LANG="$locale" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus DISPLAY= \
            "$CLI" $command >/dev/null 2>err
        got=$?
        [[ "$got" == "$want" ]] || fail "$what ($locale): exit $got, expected $want: $(cat err)"
        [[ -s err ]] || fail "$what ($locale): no message"
        [[ -z "$path" ]] || grep -qF "$path" err || fail "$what ($locale): the message does not name $path: $(cat err)"
        if [[ "$locale" == ja_* ]]; then
            LC_ALL=C.UTF-8 grep -qP '[\x{3040}-\x{30FF}\x{4E00}-\x{9FFF}]' err ||
                fail "$what ($locale): no Japanese in: $(cat err)"
        else
            ! LC_ALL=C grep -q $'[\x80-\xFF]' err || fail "$what ($locale): not English: $(cat err)"
        fi
    done
done
cmp -s good.obs damaged.obs && fail "the damaged file is not damaged"
[[ -e JAPAN.loc ]] && fail "a refused export wrote JAPAN.loc"

[[ $failures -eq 0 ]] && echo "messages: all passed" || echo "messages: $failures failed"
exit $((failures > 0))
