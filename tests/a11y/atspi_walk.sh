#!/bin/sh
# Runs the program under a virtual screen with a window manager and the accessibility bus
# switched on, and walks it with atspi_walk.py. Run inside a D-Bus session:
#   dbus-run-session -- tests/a11y/atspi_walk.sh build/app/ui/duetto-meetings
set -eu
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
data="$(mktemp -d)"
printf 'We agreed on the training budget.\r\n' > "$data/answer1_this.txt"
printf 'Ask about the budget for the course.\r\n' > "$data/answer1_last.txt"
display=":$((90 + $$ % 100))"
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY="$display" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
"$program" --data "$data" >/dev/null 2>&1 &
app=$!
status=0
/usr/bin/python3 "$here/atspi_walk.py" || status=$?
kill "$app" "$wm" "$bus" "$xvfb" 2>/dev/null || true
rm -rf "$data"
exit "$status"
