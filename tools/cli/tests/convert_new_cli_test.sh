#!/bin/bash
# marivane-cli with the csv, stellarium and kstars converters and the json
# form: round trips through each format, refused rows that name their line
# or row and leave the site file as it was, names Shift-JIS cannot hold, and
# special files as input.
set -u
CLI="$1"
DATA_DIR="$2" # holds the rules file the Stellarium zones are matched against
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" HOME="$WORK"
export MARIVANE_DATA_DIR="$DATA_DIR"
mkdir -p "$XDG_RUNTIME_DIR"
cd "$WORK"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # description, expected exit code, command...
    local what="$1" want="$2"
    shift 2
    "$@" >"$WORK/out" 2>"$WORK/err"
    local got=$?
    if [ "$got" != "$want" ]; then fail "$what: exit $got, expected $want"; cat "$WORK/err"; fi
}
same() { cmp -s "$2" "$3" || fail "$1: $2 and $3 differ"; }

check "formats" 0 "$CLI" formats
for f in csv stellarium kstars; do
    grep -q "^$f"$'\tyes\tyes (--append adds)\t' "$WORK/out" || fail "formats line of $f"
done

# CSV: quotes, D:M:S, folders from paths and folder rows.
printf '%s\r\n' 'path,type,name1,name2,latitude,longitude,elevation,utc_offset,dst_code,url,notes' \
    ',folder,日本,Japan,,,,,,,' \
    '日本/関東,site,"国立天文台, 三鷹",NAOJ,35:40:23N,139:32:17E,58,+09:00,0,https://www.nao.ac.jp/,' \
    '日本,site,"引用の""名前""です",,34.7,135.5,10,+9,0,,0102030405060708090a0b0c0d0e0f1011121314' \
    ',site,Santiago,,-33.45,-70.6667,570,-04:00,23,,' >in.csv
# A line break inside a quoted name is refused, naming its row: every
# line-based export of the site would fail later.
printf '%s\r\n' 'name1,latitude,longitude' 'Good,35,139' '"二行の' '名前",35,139' >lines.csv
check "new l" 0 "$CLI" new l.obs
check "csv refuses a name with a line break" 2 "$CLI" import --format csv lines.csv l.obs
grep -q '3 行目' "$WORK/err" || fail "the line break's row is not named: $(cat "$WORK/err")"
check "new" 0 "$CLI" new a.obs
check "csv import" 0 "$CLI" import --format csv in.csv a.obs
check "csv export" 0 "$CLI" export --format csv a.obs a.csv
check "new b" 0 "$CLI" new b.obs
check "csv import of the export" 0 "$CLI" import --format csv a.csv b.obs
check "csv export again" 0 "$CLI" export --format csv b.obs b.csv
same "csv round trip" a.csv b.csv
"$CLI" export --format json a.obs a.json 2>/dev/null && "$CLI" export --format json b.obs b.json 2>/dev/null
same "csv round trip keeps every value" a.json b.json
grep -q '"name1":"関東"' a.json || fail "csv import made no folder for the path"

# Bad rows: the line is named, nothing is added.
header='name1,latitude,longitude,elevation,utc_offset,dst_code'
bad_rows=(
    'Bad,91,139,0,+09:00,0'
    'Bad,35,181,0,+09:00,0'
    'Bad,35,139,10000,+09:00,0'
    'Bad,35,139,0,+15:00,0'
    'Bad,35,139,0,+09:00,65536'
    'Bad,35,139,0,+09:00,x'
    'Scope 🔭,35,139,0,+09:00,0'
    'Bad,"35,139,0,+09:00,0'
    'Bad,35,139,0,+09:00,0,extra'
)
cp a.obs before.obs
for row in "${bad_rows[@]}"; do
    printf '%s\r\nGood,35,139,0,+09:00,0\r\n%s\r\n' "$header" "$row" >bad.csv
    check "csv refuses: $row" 2 "$CLI" import --format csv bad.csv a.obs
    grep -q '3 行目' "$WORK/err" || fail "csv error does not name line 3: $row: $(cat "$WORK/err")"
    # The same message in English for other locales.
    LANG=en_US.UTF-8 "$CLI" import --format csv bad.csv a.obs 2>"$WORK/err-en" >/dev/null
    grep -q 'Line 3' "$WORK/err-en" || fail "English csv error does not name line 3: $(cat "$WORK/err-en")"
done
printf 'name,lat,lon\r\nX,1,2\r\n' >other.csv
check "csv refuses unknown columns" 2 "$CLI" import --format csv other.csv a.obs
same "refused csv imports leave the site file" before.obs a.obs
cp other.csv other.before
check "csv export --append to other columns" 2 "$CLI" export --format csv a.obs other.csv --append
same "refused append left the file" other.before other.csv
check "csv export --append" 0 "$CLI" export --format csv a.obs a.csv --append
[ "$(head -1 a.csv | tr -d '\r')" = "path,type,name1,name2,latitude,longitude,elevation,utc_offset,dst_code,url,notes" ] ||
    fail "append repeated or lost the header"
[ "$(grep -c '^path,' a.csv)" = 1 ] || fail "append wrote a second header"

# Stellarium: country folders, other planets counted and left out.
{
    printf '# Stellarium user locations\n'
    printf 'Mitaka\tTokyo\tJapan\tO\t0\t35.6731N\t139.5381E\t58\t6\tAsia/Tokyo\tEarth\t\n'
    printf 'Gale\t\t\tL\t0\t5.4S\t137.8E\t-4500\t\t\tMars\t\n'
    printf 'Berlin\tBerlin\tGermany\tB\t3500\t52.52N\t13.405E\t34\t8\tEurope/Berlin\tEarth\t\n'
    printf 'Yerkes\tWisconsin\tUnited States\tO\t0\t42.5703N\t88.5564W\t334\t5\tAmerica/Chicago\tEarth\t\n'
} >user_locations.txt
check "new s" 0 "$CLI" new s.obs
check "stellarium import" 0 "$CLI" import --format stellarium user_locations.txt s.obs
grep -q ' 1 件' "$WORK/err" || fail "the location on Mars was not reported: $(cat "$WORK/err")"
check "stellarium export" 0 "$CLI" export --format stellarium s.obs s.txt
grep -q $'^Berlin\tBerlin\tGermany\tX\t0\t52.5200N\t13.4050E\t34\t-1\tEurope/[A-Za-z]*\tEarth\t$' s.txt ||
    fail "Berlin line: $(grep Berlin s.txt)"
check "new t" 0 "$CLI" new t.obs
check "stellarium import of the export" 0 "$CLI" import --format stellarium s.txt t.obs
check "stellarium export again" 0 "$CLI" export --format stellarium t.obs t.txt
same "stellarium round trip" s.txt t.txt
"$CLI" export --format json s.obs s.json 2>/dev/null && "$CLI" export --format json t.obs t.json 2>/dev/null
same "stellarium round trip keeps every value" s.json t.json
grep -q '"dstCode":15' s.json || fail "Europe/Berlin did not give the central European rule"

cp s.obs before.obs
bad_lines=(
    $'Bad\t\tJapan\tX\t0\t95N\t139E\t0\t-1\tAsia/Tokyo\tEarth\t'
    $'Bad\t\tJapan\tX\t0\t35N\t139E\t0\t-1\tNowhere/Atlantis\tEarth\t'
    $'Bad\t\tJapan\tX\t0\t35N\t139E\t0\t-1\t/dev/zero\tEarth\t'
    $'Bad\t\tJapan\tX\t0\t35N'
)
for line in "${bad_lines[@]}"; do
    printf '# c\nGood\t\tJapan\tX\t0\t35N\t139E\t0\t-1\tAsia/Tokyo\tEarth\t\n%s\n' "$line" >bad.txt
    check "stellarium refuses: $line" 2 "$CLI" import --format stellarium bad.txt s.obs
    grep -q '3 行目' "$WORK/err" || fail "stellarium error does not name line 3: $(cat "$WORK/err")"
done
same "refused stellarium imports leave the site file" before.obs s.obs

# KStars: a city database written from the format's description.
city_db() { # file, rows as Python tuples (Name, Province, Country, Latitude, Longitude, TZ, TZRule, Elevation)
    python3 - "$@" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE city (id INTEGER DEFAULT NULL PRIMARY KEY AUTOINCREMENT, Name TEXT DEFAULT NULL, "
           "Province TEXT DEFAULT NULL, Country TEXT DEFAULT NULL, Latitude TEXT DEFAULT NULL, "
           "Longitude TEXT DEFAULT NULL, TZ REAL DEFAULT NULL, TZRule TEXT DEFAULT NULL, "
           "Elevation REAL NOT NULL DEFAULT -10)")
for row in sys.argv[2:]:
    db.execute("INSERT INTO city (Name, Province, Country, Latitude, Longitude, TZ, TZRule, Elevation) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)", eval(row))
db.commit()
PY
}
city_db mycitydb.sqlite "('Mitaka', 'Tokyo', 'Japan', '+35:40:23', '+139:32:17', 9.0, '--', 58)" \
    "('Berlin', '', 'Germany', '52 31 12', '13 24 18', 1.0, 'EU', 34)" \
    "('Denver', 'Colorado', 'USA', '39:44:21', '-104:59:03', -7.0, 'US', 1609)" \
    "('Atlantis', '', '', '10:00:00', '-20:00:00', -2.0, 'QQ', 0)"
check "new k" 0 "$CLI" new k.obs
check "kstars import" 0 "$CLI" import --format kstars mycitydb.sqlite k.obs
grep -q 'Atlantis' "$WORK/err" || fail "the unknown rule code was not reported with its city: $(cat "$WORK/err")"
"$CLI" export --format json k.obs k.json 2>/dev/null
grep -q '"name1":"Denver","name2":"","longitude":{"east":false,"d":104,"m":59,"s":3},"latitude":{"north":true,"d":39,"m":44,"s":21},"elevation":1609,"timeDifference":{"plus":false,"h":7,"m":0},"dstCode":28' k.json ||
    fail "Denver as imported: $(grep -o '"name1":"Denver"[^}]*}[^}]*}[^}]*}[^}]*}[^,]*,' k.json)"
check "kstars export" 0 "$CLI" export --format kstars k.obs k.sqlite
# Notices name the output, never the private working file behind it.
printf '{"root":{"kind":"folder","name1":"r","children":[{"kind":"site","name1":"Troll","name2":"","longitude":{"east":true,"d":2,"m":32,"s":0},"latitude":{"north":false,"d":72,"m":0,"s":0},"elevation":1270,"timeDifference":{"plus":true,"h":0,"m":0},"dstCode":16,"url":"","notes":"0000000000000000000000000000000000000000"}]}}' >troll.json
check "new troll" 0 "$CLI" new troll.obs
check "import troll" 0 "$CLI" import --format json troll.json troll.obs
check "kstars export with a notice" 0 "$CLI" export --format kstars troll.obs troll.sqlite
grep -q 'troll.sqlite' "$WORK/err" && ! grep -q 'OBS[0-9]' "$WORK/err" || fail "the notice does not name the output: $(cat "$WORK/err")"
check "new k2" 0 "$CLI" new k2.obs
check "kstars import of the export" 0 "$CLI" import --format kstars k.sqlite k2.obs
"$CLI" export --format json k2.obs k2.json 2>/dev/null
same "kstars round trip keeps every value it carries" k.json k2.json
cp k.obs before.obs
bad_cities=(
    "('Bad', '', 'X', '95:00:00', '139:00:00', 9.0, '--', 0)"
    "('Bad', '', 'X', '35:00:00', 'east', 9.0, '--', 0)"
    "('Bad', '', 'X', '35:00:00', '139:00:00', 15.0, '--', 0)"
    "('Scope 🔭', '', 'X', '35:00:00', '139:00:00', 9.0, '--', 0)"
)
for row in "${bad_cities[@]}"; do
    rm -f bad.sqlite
    city_db bad.sqlite "('Good', '', 'X', '35:00:00', '139:00:00', 9.0, '--', 0)" "$row"
    check "kstars refuses: $row" 2 "$CLI" import --format kstars bad.sqlite k.obs
    grep -q '2 件目' "$WORK/err" || fail "kstars error does not name row 2: $(cat "$WORK/err")"
done
same "refused kstars imports leave the site file" before.obs k.obs
check "kstars with --replace-unknown" 0 "$CLI" import --format kstars bad.sqlite k.obs --replace-unknown
grep -q '1 件' "$WORK/err" || fail "the replaced name was not counted: $(cat "$WORK/err")"
"$CLI" export --format json k.obs k3.json 2>/dev/null
grep -q '"name1":"Scope ?"' k3.json || fail "the name was not imported with a question mark"
check "kstars export to a text file" 2 "$CLI" export --format kstars k.obs user_locations.txt --append
grep -q '^Mitaka' user_locations.txt || fail "a refused kstars export changed the file"

# A KStars writer killed mid-transaction leaves a hot journal (its uncommitted
# rows already in the main file) or a log with committed rows. Import sees
# exactly the committed rows; append keeps them and adds its own; a replacing
# export is refused while the leftover lies there.
killed_writer() { # file, journal|wal
    python3 - "$@" <<'PY'
import os, sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
if sys.argv[2] == "wal":
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("INSERT INTO city (Name, Latitude, Longitude, TZ, TZRule) VALUES ('InWal', '2:0:0', '2:0:0', 0, '--')")
else:
    db.execute("PRAGMA cache_size=1")
    db.execute("BEGIN")
    for i in range(2000):
        db.execute("INSERT INTO city (Name, Latitude, Longitude, TZ, TZRule) VALUES (?, '1:0:0', '1:0:0', 0, '--')",
                   ("Uncommitted %04d with a name long enough to fill pages" % i,))
os._exit(0)
PY
}
cities() { python3 -c "import sqlite3,sys; print(' '.join(r[0] for r in sqlite3.connect(sys.argv[1]).execute('SELECT Name FROM city ORDER BY id')))" "$1"; }
for kind in journal wal; do
    committed="Orig1 Orig2"
    [ "$kind" = wal ] && committed="Orig1 Orig2 InWal"
    fresh_hot() {
        rm -f hot.sqlite hot.sqlite-journal hot.sqlite-wal hot.sqlite-shm
        city_db hot.sqlite "('Orig1', '', '', '1:0:0', '1:0:0', 0, '--', 0)" "('Orig2', '', '', '1:0:0', '1:0:0', 0, '--', 0)"
        killed_writer hot.sqlite "$kind"
        [ -s "hot.sqlite-$kind" ] || fail "no $kind was left to test with"
    }
    fresh_hot
    check "new h ($kind)" 0 "$CLI" new h.obs --force
    check "kstars import beside a $kind" 0 "$CLI" import --format kstars hot.sqlite h.obs
    "$CLI" export --format json h.obs h.json --force 2>/dev/null
    got=$(grep -o '"name1":"[^"]*"' h.json | tail -n +2 | sed 's/"name1":"//; s/"//' | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$committed" ] || fail "import beside a $kind read '$got', not '$committed'"
    fresh_hot
    check "kstars append beside a $kind" 0 "$CLI" export --format kstars k.obs hot.sqlite --append
    got=$(cities hot.sqlite)
    case "$got" in
    "$committed "*Mitaka*Denver*) case "$got" in *Uncommitted*) fail "append beside a $kind kept rolled-back rows";; esac ;;
    *) fail "append beside a $kind left '$got'" ;;
    esac
    fresh_hot
    cp hot.sqlite hot.before
    check "kstars --force beside a $kind" 2 "$CLI" export --format kstars k.obs hot.sqlite --force
    grep -q "hot.sqlite-$kind" "$WORK/err" || fail "the refusal does not name the $kind: $(cat "$WORK/err")"
    cmp -s hot.sqlite hot.before || fail "a refused --force changed the database"
done
rm -f hot.sqlite hot.sqlite-journal hot.sqlite-wal hot.sqlite-shm hot.before

# JSON: names Shift-JIS cannot hold are refused, or replaced on request.
printf '{"root": {"kind": "folder", "name1": "r", "children": [{"kind": "folder", "name1": "Scope 🔭"}]}}' >emoji.json
cp k.obs before.obs
check "json refuses a name Shift-JIS cannot hold" 2 "$CLI" import --format json emoji.json k.obs
same "refused json import leaves the site file" before.obs k.obs
check "json with --replace-unknown" 0 "$CLI" import --format json emoji.json k.obs --replace-unknown
grep -q '「?」に置き換えました' "$WORK/err" || fail "json did not report the replaced name: $(cat "$WORK/err")"
# A character replaced by "?" counts as one byte: 58 letters and a telescope fit.
long58=$(printf 'a%.0s' $(seq 58))
printf '{"root": {"kind": "folder", "name1": "r", "children": [{"kind": "folder", "name1": "%s🔭"}]}}' "$long58" >long.json
check "json --replace-unknown replaces before it measures" 0 "$CLI" import --format json long.json k.obs --replace-unknown
"$CLI" export --format json k.obs k4.json 2>/dev/null
grep -q "\"name1\":\"$long58?\"" k4.json || fail "the 58-letter name with a replaced character was not imported whole"
printf 'name1,latitude,longitude\r\nScope 🔭,35,139\r\n' >emoji.csv
check "csv with --replace-unknown" 0 "$CLI" import --format csv emoji.csv k.obs --replace-unknown
check "--replace-unknown is for imports" 2 "$CLI" export --format csv k.obs x.csv --replace-unknown

# Special files as input end at once and change nothing.
cp s.obs before.obs
mkfifo fifo
for f in csv stellarium kstars json; do
    check "$f: a folder as input" 2 timeout 20 "$CLI" import --format "$f" "$WORK" s.obs
    check "$f: /dev/zero as input" 2 timeout 20 "$CLI" import --format "$f" /dev/zero s.obs
    (exec 3>fifo; sleep 1) &
    check "$f: a FIFO as input" 2 timeout 20 "$CLI" import --format "$f" fifo s.obs
    wait
done
same "special inputs leave the site file" before.obs s.obs
leftovers=$(find "$XDG_RUNTIME_DIR" -name 'OBS*' | wc -l)
[ "$leftovers" = 0 ] || fail "$leftovers temporary files left"

[ "$failures" = 0 ] && echo "all passed"
exit $((failures > 0))
