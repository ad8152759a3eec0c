# Shared by bench/run and bench/soak (sourced): build, private servers, installations filled by
# tolvex-cli demo-gross. Expects REPO set to the repository root.

BUILD=${TOLVEX_BUILD_DIR:-$REPO/build}
JOBS=${TOLVEX_BENCH_JOBS:-2}
WORK=${TOLVEX_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/tolvex-bench.XXXXXX")}
export TOLVEX_FB_DIR=${TOLVEX_FB_DIR:-$WORK/firebird} TOLVEX_FB_PORT=${TOLVEX_FB_PORT:-3151}
export TOLVEX_FB_PASSWORD=${TOLVEX_FB_PASSWORD:-plumwheat}
export TOLVEX_MY_DIR=${TOLVEX_MY_DIR:-$WORK/mariadb} TOLVEX_MY_PORT=${TOLVEX_MY_PORT:-3407}
export TOLVEX_MY_USER=${TOLVEX_MY_USER:-tolvex} TOLVEX_MY_PASSWORD=${TOLVEX_MY_PASSWORD:-plumwheat}
# the three-node Galera cluster (scripts/galera-cluster.sh; SQL ports TOLVEX_GALERA_PORT and the next two)
export TOLVEX_GALERA_DIR=${TOLVEX_GALERA_DIR:-$WORK/galera-cluster} TOLVEX_GALERA_PORT=${TOLVEX_GALERA_PORT:-3491}
# The embedded engine's shared files in a folder of this run (FIREBIRD_LOCK) rather than the
# machine's /tmp/firebird: a process killed while it holds a mutex in one of them leaves it held,
# and later opens that use the same folder hang.
export FIREBIRD_LOCK=${TOLVEX_BENCH_FIREBIRD_LOCK:-$WORK/firebird-lock}
mkdir -p "$FIREBIRD_LOCK"
SERVERS_STARTED=""

say() { printf '%s\n' "$*" >&2; }

# build TARGET...: configures BUILD when needed and builds the targets that exist.
build_targets() {
    # TOLVEX_BENCH_NO_BUILD: the programs are built already (the soak tests in ctest)
    [ -z "${TOLVEX_BENCH_NO_BUILD:-}" ] || return 0
    if [ ! -f "$BUILD/build.ninja" ]; then
        cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
    local args=() t
    for t in "$@"; do args+=(--target "$t"); done
    cmake --build "$BUILD" -j"$JOBS" "${args[@]}"
}

# The benchmark executables the tree defines: bench/<area>/CMakeLists.txt with add_executable(bench_...).
bench_targets() {
    grep -ho 'add_executable(bench_[A-Za-z0-9_]*' "$REPO"/bench/*/CMakeLists.txt 2>/dev/null |
        sed 's/add_executable(//' | sort -u
}

start_servers() { # start_servers BACKEND...
    local b
    for b in "$@"; do
        case "$b" in
            fbserver)
                case " $SERVERS_STARTED " in *" fb "*) ;; *)
                    bash "$REPO/scripts/firebird-server.sh" start
                    SERVERS_STARTED="$SERVERS_STARTED fb" ;;
                esac ;;
            mysql)
                case " $SERVERS_STARTED " in *" my "*) ;; *)
                    bash "$REPO/scripts/mariadb-server.sh" start >&2
                    SERVERS_STARTED="$SERVERS_STARTED my" ;;
                esac ;;
            galera)
                case " $SERVERS_STARTED " in *" galera "*) ;; *)
                    # stopped again by cleanup also when the start fails halfway
                    SERVERS_STARTED="$SERVERS_STARTED galera"
                    bash "$REPO/scripts/galera-cluster.sh" start >/dev/null ;;
                esac ;;
        esac
    done
    # what the database tests and the benchmarks read
    export TOLVEX_TEST_FB_HOST=127.0.0.1 TOLVEX_TEST_FB_PORT=$TOLVEX_FB_PORT
    export TOLVEX_TEST_FB_DIR=$TOLVEX_FB_DIR/data TOLVEX_TEST_FB_PASSWORD=$TOLVEX_FB_PASSWORD
    export TOLVEX_TEST_MYSQL_HOST=127.0.0.1 TOLVEX_TEST_MYSQL_PORT=$TOLVEX_MY_PORT
    export TOLVEX_TEST_MYSQL_USER=$TOLVEX_MY_USER TOLVEX_TEST_MYSQL_PASSWORD=$TOLVEX_MY_PASSWORD
}

stop_servers() {
    case " $SERVERS_STARTED " in *" fb "*) bash "$REPO/scripts/firebird-server.sh" stop >/dev/null 2>&1 || true ;; esac
    case " $SERVERS_STARTED " in *" my "*) bash "$REPO/scripts/mariadb-server.sh" stop >/dev/null 2>&1 || true ;; esac
    case " $SERVERS_STARTED " in *" galera "*) bash "$REPO/scripts/galera-cluster.sh" stop >/dev/null 2>&1 || true ;; esac
}

cleanup() {
    stop_servers
    if [ -z "${TOLVEX_BENCH_KEEP:-}" ]; then rm -rf "$WORK"; else say "Arbeitsordner bleibt: $WORK"; fi
}

cli() { "$BUILD/src/cli/tolvex-cli" "$@"; }

# install BACKEND: a new installation in $WORK/<backend> (program folder with Tollgini.txt,
# shared folder inside); sets INST and exports TOLVEX_GEMEINSAM. Prints the target options of
# the soak programs into INST/target.args and the password into INST/password.
install_backend() {
    local b=$1
    INST=$WORK/$b
    rm -rf "$INST"
    mkdir -p "$INST/gemeinsam"
    export TOLVEX_GEMEINSAM=$INST/gemeinsam
    local db password=""
    case "$b" in
        embedded)
            printf 'LOKAL/U\r\n' >"$INST/Tollgini.txt"
            db=$INST/Datenbk/TOLVEXLG.GDB
            printf -- '--backend\nembedded\n--host\n\n--port\n0\n--datenbank\n%s\n--benutzer\nSYSDBA\n--privat\n%s\n' \
                "$db" "$INST/Datenbk/TOLLGPRV.GDB" >"$INST/target.args" ;;
        fbserver)
            mkdir -p "$TOLVEX_FB_DIR/data/$b"
            db=$TOLVEX_FB_DIR/data/$b/TOLVEXLG.GDB
            rm -f "$db" "$TOLVEX_FB_DIR/data/$b/TOLVEXKD.GDB"
            printf '127.0.0.1/%s\r\n%s\r\nSYSDBA\r\n%s\r\n' "$TOLVEX_FB_PORT" "$db" "$TOLVEX_FB_PASSWORD" >"$INST/Tollgini.txt"
            password=$TOLVEX_FB_PASSWORD
            printf -- '--backend\nfbserver\n--host\n127.0.0.1\n--port\n%s\n--datenbank\n%s\n--benutzer\nSYSDBA\n--privat\n%s\n' \
                "$TOLVEX_FB_PORT" "$db" "$INST/gemeinsam/Tolvex/Datenbk/TOLLGPRV.GDB" >"$INST/target.args" ;;
        mysql | galera)
            # galera: the program's installation names node 1; the workstations of the soak get
            # all three nodes, each starting with its own
            local port=$TOLVEX_MY_PORT hosts=127.0.0.1
            if [ "$b" = galera ]; then
                port=$TOLVEX_GALERA_PORT
                hosts=$(bash "$REPO/scripts/galera-cluster.sh" hosts)
            fi
            MYSQL_PWD=$TOLVEX_MY_PASSWORD mariadb --no-defaults -h127.0.0.1 -P"$port" -u"$TOLVEX_MY_USER" \
                -e 'DROP DATABASE IF EXISTS Tolvexlg; DROP DATABASE IF EXISTS Tolvexkd' 2>/dev/null || true
            printf 'MYSQL\r\n127.0.0.1\r\n%s\r\n%s\r\n%s\r\n' "$TOLVEX_MY_USER" "$TOLVEX_MY_PASSWORD" "$port" \
                >"$INST/Tollgini.txt"
            password=$TOLVEX_MY_PASSWORD
            printf -- '--backend\n%s\n--host\n%s\n--port\n%s\n--datenbank\nTolvexlg\n--benutzer\n%s\n--privat\n%s\n' \
                "$b" "$hosts" "$port" "$TOLVEX_MY_USER" "$INST/gemeinsam/Tolvex/Datenbk/TOLLGPRV.GDB" >"$INST/target.args" ;;
        *) say "unbekanntes Backend: $b"; return 2 ;;
    esac
    printf '%s' "$password" >"$INST/password"
    chmod 600 "$INST/password" "$INST/Tollgini.txt"
    (cd "$INST" && cli init >/dev/null)
}

# fill ARTIKEL LAGERORTE BEWEGUNGEN [OPTION...]: demo-gross into the installation INST (further
# options passed on); prints its output.
fill() {
    (cd "$INST" && cli demo-gross --artikel "$1" --lagerorte "$2" --bewegungen "$3" "${@:4}")
}

# server_script BACKEND: the script that kills and restarts the backend's server (bench/soak
# --server-kills); empty for the embedded engine.
server_script() {
    case "$1" in
        fbserver) echo "$REPO/scripts/firebird-server.sh" ;;
        mysql) echo "$REPO/scripts/mariadb-server.sh" ;;
        galera) echo "$REPO/scripts/galera-cluster.sh" ;;
    esac
}
