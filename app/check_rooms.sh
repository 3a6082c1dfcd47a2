#!/bin/sh
# Fails when a room of the workbench includes one it must stand apart from:
# modules/ and session/ lie below the host environment and the two faces,
# window/ and cli/ are two faces that never know each other, and the host
# environment knows neither face. The history library below the workbench
# knows none of it.
app=${1:?usage: check_rooms.sh APP_FOLDER}
status=0

# forbid ROOM_FILES PATTERN REASON
forbid() {
    hits=$(grep -n -E "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"app/($2)" $1 2>/dev/null)
    if [ -n "$hits" ]; then
        echo "$3:" >&2
        echo "$hits" >&2
        status=1
    fi
}

forbid "$app/modules/*" "session/|window/|cli/|HostEnvironment|PluginLoader" \
    "modules/ includes a room above it"
forbid "$app/session/*" "window/|cli/|HostEnvironment|PluginLoader" "session/ includes a room above it"
forbid "$app/window/*" "cli/" "window/ includes cli/"
forbid "$app/cli/*" "window/" "cli/ includes window/"
forbid "$app/HostEnvironment.* $app/PluginLoader.*" "window/|cli/" "the host environment includes a face"

# The history lies below every room of the workbench: it may be included by
# all of them and includes none.
history=$(cd "$app/.." && pwd)/history
hits=$(grep -n -E "^[[:space:]]*#[[:space:]]*include[[:space:]]+[\"<](app|window|cli)/" "$history"/*.h "$history"/*.cpp 2>/dev/null)
if [ -n "$hits" ]; then
    echo "history/ includes the workbench:" >&2
    echo "$hits" >&2
    status=1
fi

[ $status -eq 0 ] && echo "the workbench's rooms keep their order"
exit $status
