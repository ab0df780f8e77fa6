#!/usr/bin/env bash
# Starts the program on the demo project under a virtual X server, on fresh user folders whose
# "ktd.ini" fixes the window's place and size and accepts commands from other programs; the main window must come up there and, once the
# screen is still, its map panel must match the golden picture within a tolerance. Then
# "wm_kartolo_command" 1 closes the program, which must exit with 0 and leave no instance folder.
# With the mode "home" the map is zoomed to its extent first (command 1144, as the Home key and
# the extent button do) and, in place of the golden picture, the drawing must fill the panel in
# one direction and lie in its middle.
# Arguments: ktx, ktxdemo, message_peer, golden picture, and optionally the mode.
# KTX_UPDATE_GOLDEN=1 writes the picture instead of comparing; KTX_KEEP=1 keeps the work folder.
set -euo pipefail

ktx=$1 demo_maker=$2 peer=$3 golden=$4 mode=${5:-golden}
for tool in xvfb-run xwininfo import compare identify; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool not installed: check skipped"; exit 77; }
done

work=$(mktemp -d)
trap '[ -n "${KTX_KEEP:-}" ] && echo "work folder kept: $work" || rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
config="$XDG_DATA_HOME/Kartolo/Configuration"
mkdir -p "$config" "$work/demo"
# The close and the zoom to the extent come from another program: the preference lets them in.
printf '[screen]\nmaximized=no\nleft=20\ntop=10\nwidth=800\nheight=600\n[preferences]\n%s\n' \
    'Miscellaneous:Accept commands from other programs=boolean,yes' > "$config/ktd.ini"
project=$("$demo_maker" "$work/demo")

# The map panel within the main window of 800 x 600: below the menu bar, right of the layer
# manager's strip, above the scroll bar and left of the column of buttons.
panel_size=768x568 panel_left=16 panel_top=16
title='"Kartolo - Kartolo demo"'

cat > "$work/session.sh" <<SESSION
set -u
QT_QPA_PLATFORM=xcb "$ktx" "$project" &
program=\$!
for _ in \$(seq 150); do
    xwininfo -root -tree | grep -q '$title.*800x600+20+10' && break
    sleep 0.2
done
xwininfo -root -tree | grep '$title' > "$work/window" || true
# The window's place on the screen is the last field of its line.
place=\$(awk '{ print \$NF }' "$work/window" | head -1)
x=\$(echo "\$place" | cut -d+ -f2) y=\$(echo "\$place" | cut -d+ -f3)
crop="$panel_size+\$((x + $panel_left))+\$((y + $panel_top))"
# The start-up banners stand in front of the map for a few seconds: the capture waits for them
# to go.
for _ in \$(seq 150); do
    xwininfo -root -tree | grep -q '"Kartolo banner"' || break
    sleep 0.2
done
# The panel is drawn once it shows more than the two colours of an empty background, and still
# once two captures half a second apart agree. A slow machine (a sanitizer build on two cores)
# gets a minute.
capture_still() {
    rm -f "$work/still"
    previous=""
    for _ in \$(seq 120); do
        sleep 0.5
        import -window root -crop "\$crop" +repage "$work/shot.png" 2>/dev/null || continue
        [ "\$(identify -format '%k' "$work/shot.png")" -gt 3 ] || continue
        sum=\$(md5sum < "$work/shot.png")
        if [ "\$sum" = "\$previous" ]; then
            touch "$work/still"
            break
        fi
        previous=\$sum
    done
}
capture_still
if [ "$mode" = home ] && [ -e "$work/still" ]; then
    cp "$work/shot.png" "$work/opened.png"
    # wParam 4 runs the command number in lParam.
    "$peer" postnumber TKartolo wm_kartolo_command 4 1144 > /dev/null
    for _ in \$(seq 60); do
        sleep 0.5
        import -window root -crop "\$crop" +repage "$work/shot.png" 2>/dev/null || continue
        cmp -s "$work/shot.png" "$work/opened.png" || break
    done
    capture_still
fi
for _ in \$(seq 20); do
    [ "\$("$peer" postnumber TKartolo wm_kartolo_command 1 0)" = posted ] && break
    sleep 0.2
done
for _ in \$(seq 150); do kill -0 \$program 2>/dev/null || break; sleep 0.1; done
kill \$program 2>/dev/null
wait \$program
echo \$? > "$work/exit"
SESSION
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/session.sh"

status=0
if ! grep -q "$title.*800x600+20+10" "$work/window"; then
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
if [ ! -e "$work/still" ]; then
    echo "the map panel did not show a still map within a minute"
    exit 1
fi
if [ "$mode" = home ]; then
    # The box of everything not white: W x H + left + top.
    box=$(convert "$work/shot.png" -fuzz 2% -trim -format '%w %h %X %Y' info: | tr -d '+')
    read -r width height left top <<< "$box"
    read -r panel_width panel_height <<< "$(identify -format '%w %h' "$work/shot.png")"
    echo "drawn after Home: ${width}x${height}+${left}+${top} of ${panel_width}x${panel_height}"
    if ! awk -v w="$width" -v h="$height" -v l="$left" -v t="$top" -v pw="$panel_width" -v ph="$panel_height" \
        'BEGIN { fills = w >= 0.95 * pw || h >= 0.95 * ph;
                 middle = (l + w / 2 - pw / 2) ^ 2 <= 16 && (t + h / 2 - ph / 2) ^ 2 <= 16;
                 exit !(fills && middle) }'; then
        echo "after Home the map does not fill the panel around its middle"
        status=1
    fi
    exit $status
fi
if [ -n "${KTX_UPDATE_GOLDEN:-}" ]; then
    cp "$work/shot.png" "$golden"
    echo "golden picture written: $golden"
    exit $status
fi
# Pixels that differ by more than a tenth of the colour range; at most half a percent of them.
differing=$(compare -metric AE -fuzz 10% "$work/shot.png" "$golden" "$work/difference.png" 2>&1 || true)
total=$(identify -format '%[fx:w*h]' "$golden")
if ! awk -v d="$differing" -v t="$total" 'BEGIN { exit !(d + 0 == d && d <= t * 0.005) }'; then
    echo "the map panel differs from $golden in $differing of $total pixels"
    [ -n "${KTX_KEEP:-}" ] && echo "capture: $work/shot.png, difference: $work/difference.png"
    status=1
fi
exit $status
