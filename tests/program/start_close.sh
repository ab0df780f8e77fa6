#!/usr/bin/env bash
# Starts the program on the demo project without a screen (the offscreen platform), on fresh user
# folders, and closes it by "wm_kartolo_command" 1: once after it has settled, once as soon as its
# window takes commands, while the project is still opening. Each time the program must exit with
# 0 within the time allowed and leave no instance folder; under the sanitizers any report of
# theirs makes the exit status non-zero.
# Arguments: ktx, ktxdemo, message_peer.
set -euo pipefail

ktx=$1 demo_maker=$2 peer=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for round in settled early; do
    home="$work/$round"
    mkdir -p "$home/demo"
    export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
    export XDG_RUNTIME_DIR=$home/run
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    # The close comes from another program: the preference lets it in.
    mkdir -p "$XDG_DATA_HOME/Kartolo/Configuration"
    printf '[preferences]\nMiscellaneous:Accept commands from other programs=boolean,yes\n' \
        > "$XDG_DATA_HOME/Kartolo/Configuration/ktd.ini"
    project=$("$demo_maker" "$home/demo")
    QT_QPA_PLATFORM=offscreen "$ktx" "$project" > "$home/out.txt" 2>&1 &
    program=$!
    # The window takes commands once its map frame is made; redraw requests tell when it does.
    for _ in $(seq 300); do
        [ "$("$peer" postnumber TKartolo wm_kartolo_command 2 0 2>/dev/null)" = posted ] && break
        sleep 0.1
    done
    [ "$round" = settled ] && sleep 3
    for _ in $(seq 50); do
        [ "$("$peer" postnumber TKartolo wm_kartolo_command 1 0 2>/dev/null)" = posted ] && break
        sleep 0.1
    done
    for _ in $(seq 600); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$program" 2>/dev/null; then
        echo "$round: the program did not close" >&2
        kill -9 "$program" 2>/dev/null || true
        status=1
    fi
    code=0
    wait "$program" || code=$?
    if [ "$code" != 0 ]; then
        echo "$round: the program exited with $code" >&2
        tail -40 "$home/out.txt" >&2
        status=1
    fi
    if [ -e "$XDG_DATA_HOME/Kartolo/Temporary data/0" ]; then
        echo "$round: an instance folder was left behind" >&2
        status=1
    fi
done
exit $status
