#!/usr/bin/env bash
# Starts the program on the demo project under a virtual X server, on fresh user folders whose
# "ktd.ini" fixes the window's place and size; once the screen is still, the map panel must
# match the golden picture within a tolerance. Then "wm_kartolo_command" 1 closes the program,
# which must exit with 0 and leave no instance folder behind.
# Arguments: ktx, ktxdemo, message_peer, golden picture. KTX_UPDATE_GOLDEN=1 writes the picture.
set -euo pipefail

ktx=$1 demo_maker=$2 peer=$3 golden=$4
for tool in xvfb-run import compare; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool not installed: check skipped"; exit 77; }
done

work=$(mktemp -d)
trap '[ -n "${KTX_KEEP:-}" ] || rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
config="$XDG_DATA_HOME/Kartolo/ktx/Configuration"
mkdir -p "$config" "$work/demo"
printf '[screen]\nmaximized=no\nleft=0\ntop=0\nwidth=800\nheight=600\n' > "$config/ktd.ini"
project=$("$demo_maker" "$work/demo")

# The map panel's place in the window of 800 x 600 pixels.
panel=${KTX_PANEL_CROP:-560x540+240+30}

cat > "$work/session.sh" <<SESSION
set -u
import -window root -crop "$panel" +repage "$work/shot.png"
empty=\$(md5sum < "$work/shot.png")
QT_QPA_PLATFORM=xcb "$ktx" "$project" &
program=\$!
# Still: the same picture twice running, once the window covers the empty screen.
previous=""
for _ in \$(seq 60); do
    sleep 0.25
    import -window root -crop "$panel" +repage "$work/shot.png" 2>/dev/null || continue
    sum=\$(md5sum < "$work/shot.png")
    [ "\$sum" = "\$empty" ] && continue
    [ "\$sum" = "\$previous" ] && break
    previous=\$sum
done
"$peer" postnumber TKartolo wm_kartolo_command 1 0 >/dev/null
for _ in \$(seq 40); do kill -0 \$program 2>/dev/null || break; sleep 0.1; done
kill \$program 2>/dev/null
wait \$program
echo \$? > "$work/exit"
SESSION
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/session.sh"

status=0
if [ "$(cat "$work/exit")" != 0 ]; then
    echo "the program exited with $(cat "$work/exit")"
    status=1
fi
if [ -e "$XDG_DATA_HOME/Kartolo/ktx/Temporary data/0" ]; then
    echo "the instance folder is still there"
    status=1
fi
if [ -n "${KTX_UPDATE_GOLDEN:-}" ]; then
    cp "$work/shot.png" "$golden"
    exit $status
fi
# Pixels that differ by more than a tenth of the colour range; at most half a percent of them.
differing=$(compare -metric AE -fuzz 10% "$work/shot.png" "$golden" null: 2>&1 || true)
total=$(identify -format '%[fx:w*h]' "$golden")
if ! awk -v d="$differing" -v t="$total" 'BEGIN { exit !(d + 0 == d && d <= t * 0.005) }'; then
    echo "the map panel differs from $golden in $differing of $total pixels"
    status=1
fi
exit $status
