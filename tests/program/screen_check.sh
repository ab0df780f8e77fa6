#!/usr/bin/env bash
# Starts the program on the demo project under a virtual X server, on fresh user folders whose
# "ktd.ini" fixes the window's place and size; the main window must come up there. Then
# "wm_kartolo_command" 1 closes the program, which must exit with 0 and leave no instance folder.
# Arguments: ktx, ktxdemo, message_peer.
set -euo pipefail

ktx=$1 demo_maker=$2 peer=$3
for tool in xvfb-run xwininfo; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool not installed: check skipped"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
config="$XDG_DATA_HOME/Kartolo/Configuration"
mkdir -p "$config" "$work/demo"
printf '[screen]\nmaximized=no\nleft=20\ntop=10\nwidth=800\nheight=600\n' > "$config/ktd.ini"
project=$("$demo_maker" "$work/demo")

cat > "$work/session.sh" <<SESSION
set -u
QT_QPA_PLATFORM=xcb "$ktx" "$project" &
program=\$!
for _ in \$(seq 100); do
    xwininfo -root -tree | grep -q '"Kartolo - Kartolo demo".*800x600+20+10' && break
    sleep 0.2
done
xwininfo -root -tree | grep '"Kartolo' > "$work/window"
for _ in \$(seq 20); do
    [ "\$("$peer" postnumber TKartolo wm_kartolo_command 1 0)" = posted ] && break
    sleep 0.2
done
for _ in \$(seq 100); do kill -0 \$program 2>/dev/null || break; sleep 0.1; done
kill \$program 2>/dev/null
wait \$program
echo \$? > "$work/exit"
SESSION
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/session.sh"

status=0
if ! grep -q '"Kartolo - Kartolo demo".*800x600+20+10' "$work/window"; then
    echo "the demo project is not open in a main window at the place ktd.ini gives: $(cat "$work/window")"
    status=1
fi
if [ "$(cat "$work/exit")" != 0 ]; then
    echo "the program exited with $(cat "$work/exit")"
    status=1
fi
if [ -e "$XDG_DATA_HOME/Kartolo/Temporary data/0" ]; then
    echo "the instance folder is still there"
    status=1
fi
echo "main window: $(cat "$work/window")"
exit $status
