#!/usr/bin/env bash
# A private MariaDB server for the tests: own data folder, loopback only, no system service.
#   scripts/mariadb-server.sh start|stop
#   scripts/mariadb-server.sh kill|restart   # SIGKILL as a crash, start again on the same data
# Environment: TOLVEX_MY_DIR (default /tmp/tolvex-mariadb), TOLVEX_MY_PORT (3307),
# TOLVEX_MY_USER (tolvex), TOLVEX_MY_PASSWORD (plumwheat).
set -euo pipefail
MY_DIR=${TOLVEX_MY_DIR:-/tmp/tolvex-mariadb}
MY_PORT=${TOLVEX_MY_PORT:-3307}
MY_USER=${TOLVEX_MY_USER:-tolvex}
MY_PW=${TOLVEX_MY_PASSWORD:-plumwheat}
MY_SOCK=$MY_DIR/mysqld.sock

# launch: mariadbd in the background on the data folder as it is. A commit is on disk when it
# is reported (innodb_flush_log_at_trx_commit=1; no binary log, so sync_binlog does not apply).
launch() {
  # another server on the port would answer in place of this one
  if (exec 3<>"/dev/tcp/127.0.0.1/$MY_PORT") 2>/dev/null; then echo "Port $MY_PORT ist schon belegt"; return 1; fi
  setsid mariadbd --no-defaults --datadir="$MY_DIR/data" --socket="$MY_SOCK" --port="$MY_PORT" \
      --bind-address=127.0.0.1 --user=root --pid-file="$MY_DIR/mysqld.pid" --log-error="$MY_DIR/error.log" \
      --lower-case-table-names=1 --character-set-server=latin1 --collation-server=latin1_bin \
      --transaction-isolation=READ-COMMITTED --innodb-buffer-pool-size=256M \
      --innodb-flush-log-at-trx-commit=1 --max-connections=300 </dev/null >/dev/null 2>&1 &
  echo $! > "$MY_DIR/mariadbd.bgpid"
}

# wait_answers: until the server answers (at most 60 s; a restart after a crash recovers first).
wait_answers() {
  for _ in $(seq 1 600); do
    mariadb-admin --no-defaults --socket="$MY_SOCK" -uroot ping >/dev/null 2>&1 && return 0
    kill -0 "$(cat "$MY_DIR/mariadbd.bgpid")" 2>/dev/null || { echo "mariadbd ist beendet:"; tail -20 "$MY_DIR/error.log"; return 1; }
    sleep 0.1
  done
  echo "mariadbd antwortet nicht"; return 1
}

start() {
  stop >/dev/null 2>&1 || true
  rm -rf "$MY_DIR"; mkdir -p "$MY_DIR"
  mariadb-install-db --no-defaults --datadir="$MY_DIR/data" --user=root \
      --auth-root-authentication-method=normal --skip-test-db >"$MY_DIR/install.log" 2>&1
  launch
  wait_answers
  mariadb --no-defaults --socket="$MY_SOCK" -uroot <<SQL
CREATE USER '$MY_USER'@'127.0.0.1' IDENTIFIED BY '$MY_PW';
CREATE USER '$MY_USER'@'localhost' IDENTIFIED BY '$MY_PW';
GRANT ALL PRIVILEGES ON *.* TO '$MY_USER'@'127.0.0.1';
GRANT ALL PRIVILEGES ON *.* TO '$MY_USER'@'localhost';
SQL
  echo "MariaDB läuft auf 127.0.0.1:$MY_PORT"
}

# kill: SIGKILL for the server, as a crash (the data folder stays).
kill_server() {
  local pid
  pid=$(cat "$MY_DIR/mariadbd.bgpid" 2>/dev/null) || { echo "MariaDB läuft nicht"; return 1; }
  kill -KILL "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  echo "MariaDB abgeschossen (SIGKILL)"
}

# restart: the server again on the data it has (after kill: crash recovery).
restart() {
  if [ -f "$MY_DIR/mariadbd.bgpid" ] && kill -0 "$(cat "$MY_DIR/mariadbd.bgpid")" 2>/dev/null; then
    echo "MariaDB läuft noch"; return 1
  fi
  launch
  wait_answers
  echo "MariaDB läuft wieder auf 127.0.0.1:$MY_PORT"
}

stop() {
  [ -f "$MY_DIR/mariadbd.bgpid" ] || return 0
  mariadb-admin --no-defaults --socket="$MY_SOCK" -uroot shutdown >/dev/null 2>&1 || kill "$(cat "$MY_DIR/mariadbd.bgpid")" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$(cat "$MY_DIR/mariadbd.bgpid")" 2>/dev/null || break; sleep 0.1; done
  rm -f "$MY_DIR/mariadbd.bgpid"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  kill) kill_server ;;
  restart) restart ;;
  *) echo "Aufruf: $0 start|stop|kill|restart"; exit 2 ;;
esac
