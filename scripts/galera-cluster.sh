#!/usr/bin/env bash
# A private three-node MariaDB Galera cluster on loopback: own data folders, no system service,
# runs as the current user like scripts/mariadb-server.sh. Node 1 starts the cluster
# (--wsrep-new-cluster), nodes 2 and 3 join it by state transfer (rsync).
#
#   scripts/galera-cluster.sh start        # fresh cluster, waits until all three nodes are synced
#   scripts/galera-cluster.sh stop
#   scripts/galera-cluster.sh status       # state of each node (Synced, Donor/Desynced, gestoppt ...)
#   scripts/galera-cluster.sh hosts        # the host list for line 2 of Tollgini.txt
#   scripts/galera-cluster.sh kill N       # SIGKILL for node N (1-3), as a crash
#   scripts/galera-cluster.sh restart N    # starts node N again; it rejoins by IST or SST and
#                                          # the command waits until it is synced
#
# Environment:
#   TOLVEX_GALERA_DIR       folder of the cluster (default ${TMPDIR:-/tmp}/tolvex-galera); removed by start
#   TOLVEX_GALERA_PORT      SQL port of node 1 (default 3491; nodes 2 and 3 take the next ports)
#   TOLVEX_GALERA_GCOMM     first cluster port (default 4591): node N uses GCOMM+N-1 for group
#                           communication, GCOMM+2+N for IST and GCOMM+5+N for SST
#   TOLVEX_MY_USER, TOLVEX_MY_PASSWORD   the program's user (default tolvex / plumwheat)
#   TOLVEX_GALERA_PROVIDER  the wsrep provider (default /usr/lib/galera/libgalera_smm.so)
# Needs the packages mariadb-server, galera-4 and rsync.
set -euo pipefail

G_DIR=${TOLVEX_GALERA_DIR:-${TMPDIR:-/tmp}/tolvex-galera}
G_PORT=${TOLVEX_GALERA_PORT:-3491}
G_GCOMM=${TOLVEX_GALERA_GCOMM:-4591}
G_USER=${TOLVEX_MY_USER:-tolvex}
G_PW=${TOLVEX_MY_PASSWORD:-plumwheat}
PROVIDER=${TOLVEX_GALERA_PROVIDER:-/usr/lib/galera/libgalera_smm.so}
NODES=(1 2 3)

die() {
    echo "galera-cluster: $*" >&2
    exit 1
}

sql_port() { echo $((G_PORT + $1 - 1)); }
gcomm_port() { echo $((G_GCOMM + $1 - 1)); }
ist_port() { echo $((G_GCOMM + 2 + $1)); }
sst_port() { echo $((G_GCOMM + 5 + $1)); }
node_dir() { echo "$G_DIR/node$1"; }
sock() { echo "$(node_dir "$1")/mysqld.sock"; }

cluster_address() {
    local n list=""
    for n in "${NODES[@]}"; do list="$list${list:+,}127.0.0.1:$(gcomm_port "$n")"; done
    echo "gcomm://$list"
}

node_pid() {
    local pid
    pid=$(cat "$(node_dir "$1")/mariadbd.bgpid" 2>/dev/null) || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    echo "$pid"
}

# The value of a wsrep status variable of node N (empty when the node does not answer).
wsrep_status() {
    mariadb --no-defaults --socket="$(sock "$1")" -uroot -N -B \
        -e "SHOW STATUS LIKE '$2'" 2>/dev/null | cut -f2 || true
}

write_config() {
    local n=$1 d
    d=$(node_dir "$n")
    cat >"$d/my.cnf" <<CNF
[mysqld]
datadir=$d/data
socket=$d/mysqld.sock
port=$(sql_port "$n")
bind-address=127.0.0.1
user=$(id -un)
pid-file=$d/mysqld.pid
log-error=$d/error.log
lower_case_table_names=1
character-set-server=latin1
collation-server=latin1_bin
transaction-isolation=READ-COMMITTED
innodb_buffer_pool_size=128M
innodb_flush_log_at_trx_commit=1
innodb_autoinc_lock_mode=2
binlog_format=ROW
default_storage_engine=InnoDB
max_connections=300
wsrep_on=ON
wsrep_provider=$PROVIDER
wsrep_cluster_name=tolvex
wsrep_cluster_address=$(cluster_address)
wsrep_node_name=node$n
wsrep_node_address=127.0.0.1:$(gcomm_port "$n")
wsrep_node_incoming_address=127.0.0.1:$(sql_port "$n")
wsrep_provider_options="gmcast.listen_addr=tcp://127.0.0.1:$(gcomm_port "$n");ist.recv_addr=127.0.0.1:$(ist_port "$n");gcache.size=256M;pc.weight=1"
wsrep_sst_method=rsync
wsrep_sst_receive_address=127.0.0.1:$(sst_port "$n")
wsrep_slave_threads=2
# conflicts between nodes in the error log (what the soak retries)
wsrep_log_conflicts=ON
CNF
}

# start_node N [--wsrep-new-cluster]: starts the node in the background.
start_node() {
    local n=$1 d
    shift
    d=$(node_dir "$n")
    # after a crash: the last committed position from the InnoDB log, so that the node can ask
    # for the missing write sets only (IST) instead of a full copy
    local position=()
    if [ -f "$d/data/grastate.dat" ] && grep -q '^seqno: *-1' "$d/data/grastate.dat"; then
        mariadbd --defaults-file="$d/my.cnf" --wsrep-recover --log-error="$d/recover.log" >/dev/null 2>&1 || true
        local pos
        pos=$(sed -n 's/.*WSREP: Recovered position: *//p' "$d/recover.log" 2>/dev/null | tail -1)
        [ -n "$pos" ] && position=(--wsrep-start-position="$pos")
    fi
    # the rsync daemon of the state transfer drops root rights to nobody: as root, the data
    # folder has to belong to nobody so that a full copy (SST) can write it
    if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
        chown -R nobody: "$d/data"
    fi
    if (exec 3<>"/dev/tcp/127.0.0.1/$(sql_port "$n")") 2>/dev/null; then
        die "Port $(sql_port "$n") ist schon belegt"
    fi
    setsid mariadbd --defaults-file="$d/my.cnf" "${position[@]}" "$@" </dev/null >>"$d/server.out" 2>&1 &
    echo $! >"$d/mariadbd.bgpid"
}

# wait_synced N: until the node answers and reports Synced (at most 180 s).
wait_synced() {
    local n=$1 i state
    for i in $(seq 1 1800); do
        state=$(wsrep_status "$n" wsrep_local_state_comment)
        [ "$state" = Synced ] && return 0
        if ! node_pid "$n" >/dev/null; then
            tail -30 "$(node_dir "$n")/error.log" >&2 || true
            die "Knoten $n hat sich beendet"
        fi
        sleep 0.1
    done
    die "Knoten $n ist nach 180 s nicht synchron (Zustand: ${state:-antwortet nicht})"
}

cmd_start() {
    [ -f "$PROVIDER" ] || die "$PROVIDER fehlt (Paket galera-4)"
    command -v mariadbd >/dev/null || die "mariadbd fehlt (Paket mariadb-server)"
    command -v rsync >/dev/null || die "rsync fehlt (für die Zustandsübertragung)"
    cmd_stop
    case "$G_DIR" in
        "" | / | /tmp | /var | /usr | "$HOME") die "TOLVEX_GALERA_DIR=$G_DIR ist kein eigener Ordner" ;;
    esac
    rm -rf "$G_DIR"
    local n
    for n in "${NODES[@]}"; do
        mkdir -p "$(node_dir "$n")"
        write_config "$n"
    done
    # only the first node gets an initialised data folder; the others receive theirs by SST
    mariadb-install-db --defaults-file="$(node_dir 1)/my.cnf" --wsrep-on=OFF --auth-root-authentication-method=normal \
        --skip-test-db >"$(node_dir 1)/install.log" 2>&1 || {
        cat "$(node_dir 1)/install.log" >&2
        die "mariadb-install-db ist fehlgeschlagen"
    }
    start_node 1 --wsrep-new-cluster
    wait_synced 1
    mariadb --no-defaults --socket="$(sock 1)" -uroot <<SQL
CREATE USER '$G_USER'@'127.0.0.1' IDENTIFIED BY '$G_PW';
CREATE USER '$G_USER'@'localhost' IDENTIFIED BY '$G_PW';
GRANT ALL PRIVILEGES ON *.* TO '$G_USER'@'127.0.0.1';
GRANT ALL PRIVILEGES ON *.* TO '$G_USER'@'localhost';
SQL
    for n in "${NODES[@]:1}"; do
        mkdir -p "$(node_dir "$n")/data"
        start_node "$n"
        wait_synced "$n"
    done
    echo "galera-cluster: drei Knoten laufen, Clustergröße $(wsrep_status 1 wsrep_cluster_size) (Ordner $G_DIR)" >&2
    echo "Zeile 2 der Tollgini.txt: $(cmd_hosts)" >&2
    cmd_hosts
}

stop_node() {
    local n=$1 pid i
    pid=$(node_pid "$n") || { rm -f "$(node_dir "$n")/mariadbd.bgpid"; return 0; }
    mariadb-admin --no-defaults --socket="$(sock "$n")" -uroot shutdown >/dev/null 2>&1 || kill "$pid" 2>/dev/null || true
    for i in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$(node_dir "$n")/mariadbd.bgpid"
}

cmd_stop() {
    local n
    [ -d "$G_DIR" ] || return 0
    # the last one leaving keeps the newest state; order does not matter for a test cluster
    for n in 3 2 1; do stop_node "$n"; done
}

cmd_status() {
    local n state all=0
    for n in "${NODES[@]}"; do
        if node_pid "$n" >/dev/null; then
            state=$(wsrep_status "$n" wsrep_local_state_comment)
            echo "Knoten $n (127.0.0.1:$(sql_port "$n")): ${state:-antwortet nicht}"
            [ "$state" = Synced ] || all=1
        else
            echo "Knoten $n (127.0.0.1:$(sql_port "$n")): gestoppt"
            all=1
        fi
    done
    return $all
}

cmd_hosts() {
    local n list=""
    for n in "${NODES[@]}"; do list="$list${list:+,}127.0.0.1:$(sql_port "$n")"; done
    echo "$list"
}

node_arg() {
    case "${1:-}" in
        1 | 2 | 3) echo "$1" ;;
        *) die "Knotennummer 1, 2 oder 3 erwartet" ;;
    esac
}

cmd_kill() {
    local n pid
    n=$(node_arg "${1:-}")
    pid=$(node_pid "$n") || die "Knoten $n läuft nicht"
    kill -KILL "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    echo "galera-cluster: Knoten $n abgeschossen (SIGKILL)" >&2
}

cmd_restart() {
    local n
    n=$(node_arg "${1:-}")
    node_pid "$n" >/dev/null && die "Knoten $n läuft noch"
    start_node "$n"
    wait_synced "$n"
    echo "galera-cluster: Knoten $n ist wieder synchron" >&2
}

case "${1:-}" in
    start) cmd_start ;;
    stop) cmd_stop ;;
    status) cmd_status ;;
    hosts) cmd_hosts ;;
    kill) cmd_kill "${2:-}" ;;
    restart) cmd_restart "${2:-}" ;;
    *) echo "Aufruf: $0 start|stop|status|hosts|kill N|restart N" >&2; exit 2 ;;
esac
