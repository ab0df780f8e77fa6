# Sourced by the scripts that drive a running program: starts it on the demo project without a
# screen, on fresh user folders whose "ktd.ini" holds the preference lines given, and waits until
# its window takes messages and the start-up redraw is over. Sets `work` (removed on exit),
# `program` (killed on exit), `XDG_DATA_HOME` and the rest of the user folders.
# Needs `ktx`, `demo_maker` and `peer` set.
start_program() {
    work=$(mktemp -d)
    program=
    trap '[ -n "$program" ] && kill -9 "$program" 2>/dev/null; rm -rf "$work"' EXIT

    export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
    export XDG_RUNTIME_DIR=$work/run
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    local config="$XDG_DATA_HOME/Kartolo/Configuration"
    mkdir -p "$config" "$work/demo"
    { printf '[preferences]\n'; printf '%s\n' "$@"; } > "$config/ktd.ini"
    local project
    project=$("$demo_maker" "$work/demo")
    QT_QPA_PLATFORM=offscreen "$ktx" "$project" > "$work/out.txt" 2>&1 &
    program=$!
    # The window takes messages once its map frame is made; wParam 6 asks nothing of it.
    for _ in $(seq 300); do
        [ "$("$peer" postnumber TKartolo wm_kartolo_command 6 0 2>/dev/null)" = posted ] && break
        sleep 0.1
    done
    # The start-up redraw runs first: a close that arrives while the map draws is another matter.
    sleep 3
}
