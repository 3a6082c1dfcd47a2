#!/usr/bin/env bash
# A private PostgreSQL server for the calibration history's tests and benchmarks.
#   postgres.sh start FOLDER   initialise FOLDER/data once, start the server, write FOLDER/connection
#   postgres.sh stop FOLDER    stop it (also one a killed run left behind)
# The server listens on a Unix socket in a new temporary folder only (no TCP), on
# a port of its own chosen from FOLDER, so two build folders never meet. Run as
# root, the server runs as the postgres user. Roles: postgres (the
# administrator, trusted on the socket) and loncal_bench (password "bench"),
# the role a bench connects as.
set -euo pipefail

usage() {
    echo "usage: $0 start|stop FOLDER" >&2
    exit 2
}
[ $# -eq 2 ] || usage
action=$1
mkdir -p "$2"
base=$(cd "$2" && pwd)
data="$base/data"
connection="$base/connection"
socket_record="$base/socket-folder"
log="$base/server.log"

bin_dir=$(find /usr/lib/postgresql -mindepth 2 -maxdepth 2 -type d -name bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin_dir" ] || [ ! -x "$bin_dir/pg_ctl" ]; then
    echo "no PostgreSQL server programs under /usr/lib/postgresql/*/bin (install the package postgresql)" >&2
    exit 1
fi

# The server refuses to run as root.
as_server=()
server_user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    as_server=(runuser -u postgres --)
    server_user=postgres
fi
run() { "${as_server[@]}" "$@"; }

# A port from the folder's name: the same folder always gets the same one.
port=$((20000 + $(printf '%s' "$base" | cksum | cut -d' ' -f1) % 20000))

stop_server() {
    if [ -f "$data/postmaster.pid" ]; then
        run "$bin_dir/pg_ctl" -D "$data" -m fast -w -t 30 stop >/dev/null 2>&1 \
            || run "$bin_dir/pg_ctl" -D "$data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    fi
    if [ -f "$socket_record" ]; then
        local socket_dir
        socket_dir=$(cat "$socket_record")
        case "$socket_dir" in
        /tmp/loncal-postgres.*) rm -rf "$socket_dir" ;;
        esac
        rm -f "$socket_record"
    fi
    rm -f "$connection"
}

start_server() {
    # A server a killed run left behind goes first.
    stop_server
    if [ ! -f "$data/PG_VERSION" ]; then
        rm -rf "$data"
        mkdir -p "$data"
        [ "$server_user" = "$(id -un)" ] || chown "$server_user" "$data"
        chmod 700 "$data"
        run "$bin_dir/initdb" -D "$data" -U postgres --auth=trust --encoding=UTF8 --locale=C.UTF-8 >"$log" 2>&1 \
            || { cat "$log" >&2; exit 1; }
        run tee "$data/pg_hba.conf" >/dev/null <<'EOF'
# The administrator is trusted on the private socket; every other role gives its password.
local all postgres trust
local all all scram-sha-256
EOF
    fi
    local socket_dir
    socket_dir=$(mktemp -d /tmp/loncal-postgres.XXXXXX)
    [ "$server_user" = "$(id -un)" ] || chown "$server_user" "$socket_dir"
    echo "$socket_dir" >"$socket_record"
    [ "$server_user" = "$(id -un)" ] || { touch "$log" && chown "$server_user" "$log"; }
    # A test server: durability is not what it is for.
    if ! run "$bin_dir/pg_ctl" -D "$data" -l "$log" -w -t 60 -o "-c listen_addresses='' \
-c unix_socket_directories='$socket_dir' -p $port -c fsync=off -c synchronous_commit=off \
-c full_page_writes=off -c max_connections=200" start >/dev/null; then
        cat "$log" >&2
        exit 1
    fi
    run "$bin_dir/psql" -h "$socket_dir" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -q <<'EOF'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'loncal_bench') THEN
        CREATE ROLE loncal_bench LOGIN PASSWORD 'bench';
    END IF;
END
$$;
EOF
    echo "host=$socket_dir port=$port dbname=postgres user=postgres" >"$connection"
    echo "PostgreSQL test server: $(cat "$connection")"
}

case "$action" in
start) start_server ;;
stop) stop_server ;;
*) usage ;;
esac
