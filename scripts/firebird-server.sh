#!/usr/bin/env bash
# A private Firebird 3 server for tests: its own configuration folder, security database, lock
# folder and port, listening on the loopback address only. Nothing under /etc is changed and the
# system's own Firebird service is not used.
#
#   scripts/firebird-server.sh start          # fresh instance, waits until it answers
#   scripts/firebird-server.sh env            # export lines for the tests (TOLVEX_TEST_FB_*)
#   scripts/firebird-server.sh createdb NAME  # new database <dir>/data/NAME.fdb (ISO8859_1), prints its target
#   scripts/firebird-server.sh stop
#   scripts/firebird-server.sh kill|restart   # SIGKILL as a crash, start again on the same instance
#
# Environment:
#   TOLVEX_FB_DIR       folder of the instance (default ${TMPDIR:-/tmp}/tolvex-fbserver); removed by start
#   TOLVEX_FB_PORT      port (default 3051)
#   TOLVEX_FB_PASSWORD  SYSDBA password of the instance (default plumwheat)
# Needs the packages firebird3.0-server, firebird3.0-utils (scripts/install-deps.sh).
set -euo pipefail

FB_DIR=${TOLVEX_FB_DIR:-${TMPDIR:-/tmp}/tolvex-fbserver}
FB_PORT=${TOLVEX_FB_PORT:-3051}
FB_PW=${TOLVEX_FB_PASSWORD:-plumwheat}
FB_LIBDIR=/usr/lib/x86_64-linux-gnu/firebird/3.0
FB_SERVER=/usr/sbin/firebird
FB_SECURITY_SQL=/usr/share/firebird/3.0/security.sql

die() {
    echo "firebird-server: $*" >&2
    exit 1
}

# isql against the instance's own files (embedded, no server needed)
local_isql() {
    FIREBIRD=$FB_DIR FIREBIRD_LOCK=$FB_DIR/lock isql-fb -q "$@"
}

server_pid() {
    local pid
    pid=$(cat "$FB_DIR/server.pid" 2>/dev/null) || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    echo "$pid"
}

answers() {
    # user and password through the environment, not the command line
    ISC_USER=SYSDBA ISC_PASSWORD=$FB_PW fbsvcmgr "127.0.0.1/$FB_PORT:service_mgr" -info_server_version \
        >/dev/null 2>&1
}

cmd_stop() {
    local pid i
    pid=$(server_pid) || { rm -f "$FB_DIR/server.pid"; return 0; }
    kill -TERM "$pid" 2>/dev/null || true
    for i in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$FB_DIR/server.pid"
}

cmd_start() {
    [ -x "$FB_SERVER" ] || die "$FB_SERVER fehlt (scripts/install-deps.sh installiert firebird3.0-server)"
    command -v isql-fb >/dev/null || die "isql-fb fehlt (firebird3.0-utils)"
    command -v fbsvcmgr >/dev/null || die "fbsvcmgr fehlt (firebird3.0-utils)"
    cmd_stop
    case "$FB_DIR" in
        "" | / | /tmp | /var | /usr | "$HOME") die "TOLVEX_FB_DIR=$FB_DIR ist kein eigener Ordner" ;;
    esac
    rm -rf "$FB_DIR"
    mkdir -p "$FB_DIR/lock" "$FB_DIR/intl" "$FB_DIR/data"
    cat >"$FB_DIR/firebird.conf" <<CONF
ServerMode = Super
RemoteServicePort = $FB_PORT
RemoteBindAddress = 127.0.0.1
IpcName = TOLVEXFB$FB_PORT
SecurityDatabase = $FB_DIR/security3.fdb
CONF
    # ISO8859_1 and the other character sets live in libfbintl.so; the engine wants a real file
    # below \$FIREBIRD/intl, a symbolic link is refused
    cp "$FB_LIBDIR/intl/libfbintl.so" "$FB_DIR/intl/"
    [ -f "$FB_LIBDIR/intl/fbintl.conf" ] && cp "$FB_LIBDIR/intl/fbintl.conf" "$FB_DIR/intl/"
    # a security database of this instance with its own SYSDBA password
    echo "create database '$FB_DIR/security3.fdb';" | local_isql
    local_isql -user SYSDBA -i "$FB_SECURITY_SQL" "$FB_DIR/security3.fdb"
    local_isql -user SYSDBA "$FB_DIR/security3.fdb" <<SQL
create or alter user SYSDBA password '$FB_PW' using plugin Srp;
commit;
SQL
    launch
    echo "firebird-server: läuft auf 127.0.0.1/$FB_PORT (Ordner $FB_DIR)" >&2
}

# The server process on the instance as it is; waits until it answers.
launch() {
    # another server on the port would answer in place of this one
    ! (exec 3<>"/dev/tcp/127.0.0.1/$FB_PORT") 2>/dev/null || die "Port $FB_PORT ist schon belegt"
    FIREBIRD=$FB_DIR FIREBIRD_LOCK=$FB_DIR/lock setsid "$FB_SERVER" >>"$FB_DIR/server.out" 2>&1 </dev/null &
    echo $! >"$FB_DIR/server.pid"
    local i
    for i in $(seq 1 300); do
        answers && return 0
        if ! server_pid >/dev/null; then
            cat "$FB_DIR/server.out" >&2 || true
            die "der Server hat sich beendet"
        fi
        sleep 0.1
    done
    die "der Server antwortet nicht"
}

# SIGKILL for the server, as a crash; databases and configuration stay.
cmd_kill() {
    local pid
    pid=$(server_pid) || die "der Server läuft nicht"
    kill -KILL "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    echo "firebird-server: abgeschossen (SIGKILL)" >&2
}

# The server again on the same instance (after kill).
cmd_restart() {
    server_pid >/dev/null && die "der Server läuft noch"
    [ -f "$FB_DIR/firebird.conf" ] || die "keine Instanz in $FB_DIR (zuerst start)"
    launch
    echo "firebird-server: läuft wieder auf 127.0.0.1/$FB_PORT" >&2
}

cmd_env() {
    echo "export TOLVEX_TEST_FB_HOST=127.0.0.1"
    echo "export TOLVEX_TEST_FB_PORT=$FB_PORT"
    echo "export TOLVEX_TEST_FB_DIR=$FB_DIR/data"
    echo "export TOLVEX_TEST_FB_PASSWORD=$FB_PW"
}

cmd_createdb() {
    local name=${1:-}
    [[ "$name" =~ ^[A-Za-z0-9_]+$ ]] || die "createdb NAME: Buchstaben, Ziffern und _"
    server_pid >/dev/null || die "der Server läuft nicht (start)"
    local db="$FB_DIR/data/$name.fdb"
    # the password goes through the environment, not the command line
    ISC_USER=SYSDBA ISC_PASSWORD=$FB_PW isql-fb -q <<SQL
create database '127.0.0.1/$FB_PORT:$db' page_size 8192 default character set ISO8859_1;
SQL
    echo "127.0.0.1/$FB_PORT:$db"
}

case "${1:-}" in
    start) cmd_start ;;
    stop) cmd_stop ;;
    kill) cmd_kill ;;
    restart) cmd_restart ;;
    env) cmd_env ;;
    createdb) shift; cmd_createdb "$@" ;;
    status) if server_pid >/dev/null && answers; then echo "läuft"; else echo "gestoppt"; exit 1; fi ;;
    *) echo "usage: $0 start|stop|kill|restart|env|status|createdb NAME" >&2; exit 2 ;;
esac
