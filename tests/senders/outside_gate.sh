#!/usr/bin/env bash
# Starts the program on the demo project without a screen and drives every row of its table of
# outside commands from other processes, through the window's socket: first with "Accept
# commands from other programs" off, when only the ping and bringing the window to the front may
# pass and the project, its working copy, the live layer with its undo journal and every other
# file of the user's folders must stay byte for byte as they were (and the log must name each
# refused kind); then with it on, when each row must do its work. The close row comes last.
# Arguments: ktx, ktxdemo, message_peer, KTmacro.
set -euo pipefail

ktx=$1 demo_maker=$2 peer=$3 ktmacro=$4
source "$(dirname "$0")/start_program.sh"
# The live layer is cleared without the question whether to keep it.
start_program \
    "Miscellaneous:Accept commands from other programs=boolean,yes" \
    "Editing:Prompt to save project on clear and exit=boolean,no" \
    "[screen]" "save on clear=no"

config="$XDG_DATA_HOME/Kartolo/Configuration/ktd.ini"
temp="$XDG_DATA_HOME/Kartolo/Temporary data/0"
working="$temp/KT1.geo"
service=$(basename "$ktx")
status=0
fail() { echo "$*" >&2; status=1; }

# The value of a key of a section of the working copy (sections and keys without regard to case).
key() {
    awk -v section="$1" -v key="$2" '
        BEGIN { IGNORECASE = 1 }
        { sub(/\r$/, "") }
        /^\[/ { inside = (tolower($0) == "[" tolower(section) "]"); next }
        inside { at = index($0, "="); if (at && tolower(substr($0, 1, at - 1)) == tolower(key)) { print substr($0, at + 1); exit } }
    ' "$working"
}
scale() { key Map "metres per pixel"; }
# Waits until the command holds.
until_true() {
    for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
    return 1
}
# Turns the preference on or off as the user would in the set-up, while the program runs.
preference() {
    sed "s/^Miscellaneous:Accept commands from other programs=.*/Miscellaneous:Accept commands from other programs=boolean,$1/" \
        "$config" > "$config.new"
    mv "$config.new" "$config"
    sleep 1.2 # a file's change is told by its time and size
}
# Every file of the user's folders and of the demo, with its checksum; the message layer's own
# runtime folder (atoms, sockets) is left out.
snapshot() {
    (cd "$work" && find demo data config -type f -print0 2>/dev/null | sort -z | xargs -0 sha256sum)
}

# Content for the live layer and its journal: a drawing of the demo loaded into it.
live_files() { ls "$temp" | grep -e '^KTlive' -e '^undo' || true; }
drawing=$(ls "$work/demo/"*.dra | head -1)
"$ktmacro" "command=load live layer,filename=$drawing"
until_true test -n "$(live_files)" || true
sleep 1

echo "1" > "$temp/doomed.txt"
printf '[command]\r\ncommand=zoom\r\nscale=30000\r\n' > "$temp/dde.ini"
printf '[command]\r\ncommand=zoom\r\nscale=40000\r\n' > "$temp/request.ini"

# Each row: label | the peer's arguments, separated by ";" | its answer with the preference off
# | and on.
demo_project=$(ls "$work/demo/"*.geo | head -1)
rows=(
    "ping|ping;TKartolo|answered|answered"
    "bring to front|sendnumber;TKartolo;wm_kartolo;-1;0|0|0"
    "command text|send;TKartolo;wm_kartolo_command;0;command=zoom,scale=25000|0|1"
    "redraw|sendnumber;TKartolo;wm_kartolo_command;2;0|0|1"
    "refresh|sendnumber;TKartolo;wm_kartolo_command;3;0|0|1"
    "run command number|sendnumber;TKartolo;wm_kartolo_command;4;1144|0|1"
    "tracker command|send;TKartolo;wm_kartolo_command;10;command=refresh|0|1"
    "copied data|copytext;TKartolo;command=zoom,scale=8000|0|1"
    "add-on text|send;TKartolo;wm_kartolo;1162;command=zoom,scale=12000|0|0"
    "dde.ini|sendnumber;TKartolo;wm_kartolo;1156;0|0|0"
    "action call|send;TKartolo;wm_kartolo;-2;1301,source=$temp/doomed.txt|0|1"
    "map request|dde;$service;ddeMapRequest;$temp/request.ini|refused|executed"
    "fleet|dde;$service;fleet;command=add,id=7,lat=0,long=57|refused|executed"
    "save project|sendnumber;TKartolo;wm_kartolo_command;11;0|0|1"
    "open file|send;TKartolo;wm_kartolo_command;8;$demo_project|0|1"
    "clear live layer|sendnumber;TKartolo;wm_kartolo_command;5;0|0|1"
    "internal close|sendnumber;TKartolo;wm_kartolo;1001;0|0|0"
    "close|sendnumber;TKartolo;wm_kartolo_command;1;0|0|1"
)
run_row() {
    local -a arguments
    IFS=';' read -r -a arguments <<< "$1"
    "$peer" "${arguments[@]}"
}

# ---- with the preference off
preference no
before=$(snapshot)
[ -n "$(live_files)" ] || fail "no live layer or journal to keep (temporary folder: $(ls "$temp"))"
for row in "${rows[@]}"; do
    IFS='|' read -r label action off on <<< "$row"
    answer=$(run_row "$action")
    [ "$answer" = "$off" ] || fail "off, $label: answered '$answer', not '$off'"
done
sleep 1
kill -0 "$program" 2>/dev/null || fail "off: the program is gone"
after=$(snapshot)
if [ "$before" != "$after" ]; then
    fail "off: files changed:"
    diff <(echo "$before") <(echo "$after") >&2 || true
fi
[ -e "$temp/doomed.txt" ] || fail "off: the action call deleted its file"
for kind in "wm_kartolo_command 0 (command text)" "wm_kartolo_command 5 (clear live layer)" \
    "wm_kartolo_command 1 (close)" "wm_kartolo -2 (action call)" "wm_kartolo 1156" \
    "WM_COPYDATA" "DDE topic \"ddeMapRequest\"" "wm_kartolo 1001"; do
    grep -qF "refused $kind" "$work/out.txt" || fail "off: the log does not name $kind"
done
grep -qF "refused ping" "$work/out.txt" && fail "off: the ping was refused"
grep -qF "refused wm_kartolo -1 " "$work/out.txt" && fail "off: bringing to the front was refused"

# ---- with the preference on
preference yes
for row in "${rows[@]}"; do
    IFS='|' read -r label action off on <<< "$row"
    previous=$(scale)
    saved_before=$(stat -c %Y.%s "$demo_project")
    answer=$(run_row "$action")
    [ "$answer" = "$on" ] || fail "on, $label: answered '$answer', not '$on'"
    case "$label" in
        "command text"|"copied data"|"add-on text"|"dde.ini"|"map request"|"run command number")
            until_true test "$(scale)" != "$previous" || fail "on, $label: the scale stayed $previous" ;;
        "action call")
            until_true test ! -e "$temp/doomed.txt" || fail "on, $label: the file was not deleted"
            grep -rqs "doomed.txt" "$XDG_DATA_HOME/Kartolo/Temporary data/" --include=reportback.ini ||
                fail "on, $label: no report names the file" ;;
        "save project")
            until_true test "$(stat -c %Y.%s "$demo_project")" != "$saved_before" ||
                fail "on, $label: the project was not saved" ;;
        "clear live layer")
            until_true test -z "$(ls "$temp" | grep '^KTlive.*\.dra$')" ||
                fail "on, $label: the live layer is still there: $(ls "$temp" | tr '\n' ' ')" ;;
        "internal close")
            kill -0 "$program" 2>/dev/null || fail "on: wm_kartolo 1001 of another program closed the program" ;;
    esac
done
for _ in $(seq 300); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
    fail "on: the close row did not close the program"
else
    wait "$program" || fail "the program exited with $?"
    program=
fi
[ $status = 0 ] || tail -30 "$work/out.txt" >&2
exit $status
