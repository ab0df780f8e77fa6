#!/usr/bin/env bash
# Starts the program on the demo project without a screen, on fresh user folders whose
# "ktd.ini" accepts commands from other programs, and drives it with KTmacro through command words: after each, the map frame's state is read
# back from the project's working copy (scale, centre, layers) or from what the word wrote
# (markers). The last word, "exit", closes the program.
# Arguments: ktx, ktxdemo, message_peer, KTmacro.
set -euo pipefail

ktx=$1 demo_maker=$2 peer=$3 ktmacro=$4
source "$(dirname "$0")/start_program.sh"
start_program \
    "Miscellaneous:Accept commands from other programs=boolean,yes" \
    "Screen:use on-screen layer manager=boolean,yes" \
    "Editing:Prompt to save project on clear and exit=boolean,no"

temp="$XDG_DATA_HOME/Kartolo/Temporary data/0"
working="$temp/KT1.geo"
status=0

# The value of a key of a section of the working copy (sections and keys without regard to case).
key() {
    awk -v section="$1" -v key="$2" '
        BEGIN { IGNORECASE = 1 }
        { sub(/\r$/, "") }
        /^\[/ { inside = (tolower($0) == "[" tolower(section) "]"); next }
        inside { at = index($0, "="); if (at && tolower(substr($0, 1, at - 1)) == tolower(key)) { print substr($0, at + 1); exit } }
    ' "$working"
}
# Waits until the test holds, then reports it when it does not.
expect() {
    local label=$1; shift
    for _ in $(seq 100); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    echo "after '$label': $* does not hold (centre $(centre_x), $(centre_y); metres per pixel $(scale))" >&2
    status=1
}
near() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d < 1e-3 && d > -1e-3) }'; }
times() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.9f", a * b }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
centre_x() { key Map "centre x"; }
centre_y() { key Map "centre y"; }
scale() { key Map "metres per pixel"; }

"$ktmacro" "command=zoom and goto,x=1000,y=2000,scale=25000"
expect "zoom and goto" eval 'near "$(centre_x)" 1000 && near "$(centre_y)" 2000 && ! near "$(scale)" 1'
# 1:25000 on this screen; the other scales are compared with it.
at25000=$(scale)
"$ktmacro" "command=zoom relative,factor=0.5"
expect "zoom relative" eval 'near "$(scale)" "$(times "$at25000" 0.5)"'
"$ktmacro" "command=pan right,pan=-50"
expect "pan right" eval 'below "$(centre_x)" 999'
"$ktmacro" "command=pan up,pan=50"
expect "pan up" eval 'below 2001 "$(centre_y)"'
"$ktmacro" "command=goto,x=500,y=600,marker=Here"
expect "goto" eval 'near "$(centre_x)" 500 && near "$(centre_y)" 600'
"$ktmacro" "command=save markers,filename=$temp/markers.dra"
expect "save markers" test -s "$temp/markers.dra"
"$ktmacro" "command=zoom,scale=8000"
expect "zoom" eval 'near "$(scale)" "$(times "$at25000" 0.32)"'
"$ktmacro" "command=unknown,scale=1"
sleep 0.5
expect "unknown" eval 'near "$(scale)" "$(times "$at25000" 0.32)"'
"$ktmacro" "command=add layer,filename=$work/demo/places.dra,name=Added places"
expect "add layer" eval '[ "$(key Map layers)" = 4 ]'
"$ktmacro" "command=hide layer,name=Added places"
expect "hide layer" eval '[ "$(key "Map-layer 4" hidden)" = yes ]'
"$ktmacro" "command=remove layer"
expect "remove layer" eval '[ "$(key Map layers)" = 0 ]'

"$ktmacro" "command=clear markers"
"$ktmacro" "command=save markers,filename=$temp/cleared.dra"
sleep 1
[ -e "$temp/cleared.dra" ] && { echo "the markers were not cleared" >&2; status=1; }
"$ktmacro" "command=save project,filename=$temp/saved.geo"
expect "save project" test -s "$temp/saved.geo"
"$ktmacro" "command=exit"
for _ in $(seq 300); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
    echo "the program did not close on 'exit'" >&2
    status=1
else
    wait "$program" || { echo "the program exited with $?" >&2; tail -20 "$work/out.txt" >&2; status=1; }
    program=
fi
[ $status = 0 ] || tail -20 "$work/out.txt" >&2
exit $status
