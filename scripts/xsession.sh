# Helpers for driving the real explorer on a private virtual X server with
# real key events; sourced by the keyboard smoke test and the README pictures.
# Needs Xvfb and xdotool (deps/apt/ui.txt).

# A private user below the folder $1: its own settings, data, runtime and
# temporary folders and HOME, Japanese texts, the X display only, and empty
# standard and favourites site files made with the command-line tool $2.
private_user() {
  export HOME=$1/home XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data
  export XDG_RUNTIME_DIR=$1/run TMPDIR=$1/tmp LANG=ja_JP.UTF-8
  unset LC_ALL LC_MESSAGES WAYLAND_DISPLAY QT_QPA_PLATFORM
  mkdir -p "$HOME/Documents/Marivane" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" || return 1
  chmod 700 "$XDG_RUNTIME_DIR"
  "$2" new "$HOME/Documents/Marivane/Standard.obs" >/dev/null &&
    "$2" new "$HOME/Documents/Marivane/Favorite.obs" --favorites >/dev/null
}

# Starts Xvfb on a display number it picks itself; sets DISPLAY and
# XSESSION_PID. Returns 1 when it does not start.
start_xvfb() {
  local number
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
  XSESSION_PID=$!
  read -r -t 20 number <&3 || return 1
  export DISPLAY=:$number
}

# Waits until a visible window whose name matches the pattern $1 exists;
# prints its id.
window() {
  local id
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# The visible top-level window titled exactly $1 (compared byte for byte:
# xdotool's own pattern needs a locale the machine may not have), waiting
# $2 tenths of a second at most (default 100).
named_window() {
  local w tries=${2:-100}
  for _ in $(seq 1 "$tries"); do
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      [[ $(xdotool getwindowname "$w") == "$1" ]] && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

keys() { xdotool key --delay 80 "$@"; sleep 0.4; }

# The tip of the day greets the user a few seconds after the window (it
# follows the start-up picture): Escape closes it, in either language.
close_tip() {
  local tip
  for _ in $(seq 1 50); do
    if tip=$(named_window 'ワンポイント' 1) || tip=$(named_window 'Tip of the day' 1); then
      xdotool windowfocus --sync "$tip"
      keys Escape
      return 0
    fi
  done
  return 1
}

# For the Xvfb tests: a private sandbox folder ($sandbox, named after $1)
# and, when the script exits, the program ($app_pid) and the X server
# ($xvfb_pid) ended and the sandbox removed.
test_sandbox() {
  sandbox=$(mktemp -d "${TMPDIR:-/tmp}/marivane-$1.XXXXXX")
  xvfb_pid= app_pid=
  trap test_sandbox_cleanup EXIT
}
test_sandbox_cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$sandbox"
}

# Fails, through the script's own fail, when the program has ended.
alive() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended during: $1"; }
