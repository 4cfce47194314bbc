# Helpers for driving the real explorer on a private virtual X server with
# real key events; sourced by the keyboard smoke test and the README pictures.
# Needs Xvfb and xdotool (deps/apt/ui.txt).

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
