#!/usr/bin/env bash
# Starts the program on the demo project without a screen, on fresh user folders whose
# "ktd.ini" accepts commands from other programs, and drives it with KTmacro: three queued
# ("pending") command strings, the middle one too long for an atom. The program's command entry
# must write them to "pending macros.txt" of its temporary folder in their order. Then the
# program is closed by "wm_kartolo_command" 1.
# Arguments: ktx, ktxdemo, message_peer, KTmacro.
set -euo pipefail

ktx=$1 demo_maker=$2 peer=$3 ktmacro=$4
source "$(dirname "$0")/start_program.sh"
start_program \
    "Miscellaneous:Accept commands from other programs=boolean,yes"

long="pending command=add layer,title=$(printf 'x%.0s' $(seq 200))"
"$ktmacro" "pending command=first" "$long" "pending command=last"

pending="$XDG_DATA_HOME/Kartolo/Temporary data/0/pending macros.txt"
expected=$(printf 'command=first\r\n%s\r\ncommand=last\r' "${long#pending }")
status=0
for _ in $(seq 100); do
    [ -f "$pending" ] && [ "$(cat "$pending")" = "$expected" ] && break
    sleep 0.1
done
if [ "$(cat "$pending" 2>/dev/null)" != "$expected" ]; then
    echo "the queued commands did not arrive in order; the file holds:" >&2
    cat -A "$pending" >&2 2>/dev/null || echo "(no file)" >&2
    status=1
fi

"$peer" postnumber TKartolo wm_kartolo_command 1 0 > /dev/null
for _ in $(seq 300); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
    echo "the program did not close" >&2
    status=1
else
    wait "$program" || { echo "the program exited with $?" >&2; tail -20 "$work/out.txt" >&2; status=1; }
    program=
fi
exit $status
