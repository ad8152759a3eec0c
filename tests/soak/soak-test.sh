#!/usr/bin/env bash
# A short soak run as a test (tests/soak/CMakeLists.txt):
#   soak-test.sh fbserver|mysql   4 workstations, 45 s, 2 kills of the database server
#   soak-test.sh galera           4 workstations spread over a three-node Galera cluster, 60 s,
#                                 1 node kill
# Workstations are killed as in every soak run. Passes when nothing was lost, doubled or left
# behind, tolvex-cli pruefen finds nothing and the kills asked for took place. Exit code 77
# (skipped, with the reason printed) only where galera-4 is not installed.
# Servers of its own: Firebird on TOLVEX_FB_PORT+7, MariaDB on TOLVEX_MY_PORT+7, the cluster on
# TOLVEX_GALERA_PORT (3491..3493) and TOLVEX_GALERA_GCOMM (4591..4599); TOLVEX_BUILD_DIR names
# the build with tolvex-cli and bench/dauertest.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
backend=${1:?Backend fehlt (fbserver, mysql, galera)}

provider=${TOLVEX_GALERA_PROVIDER:-/usr/lib/galera/libgalera_smm.so}
if [ "$backend" = galera ] && [ ! -f "$provider" ]; then
    echo "ÜBERSPRUNGEN: galera-4 ist nicht installiert ($provider fehlt)"
    exit 77
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tolvex-soaktest.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# bench/soak removes its working folder when it ends
export TOLVEX_BENCH_WORK=$WORK/soak TOLVEX_BENCH_NO_BUILD=1
export TOLVEX_FB_DIR=$WORK/soak/firebird TOLVEX_FB_PORT=$((${TOLVEX_FB_PORT:-3051} + 7))
export TOLVEX_MY_DIR=$WORK/soak/mariadb TOLVEX_MY_PORT=$((${TOLVEX_MY_PORT:-3307} + 7))
export TOLVEX_GALERA_DIR=$WORK/soak/galera-cluster

case "$backend" in
    galera) seconds=60 kills=1 ;;
    *) seconds=45 kills=2 ;;
esac
set +e
"$REPO/bench/soak" --backends "$backend" --arbeitsplaetze 4 --sekunden "$seconds" --artikel 200 \
    --bewegungen 2000 --kill-min-ms 1500 --kill-max-ms 5000 --server-kills "$kills" 2>&1 | tee "$WORK/out.txt"
rc=${PIPESTATUS[0]}
set -e
line=$(grep "^SOAK;$backend;" "$WORK/out.txt" || true)
[ "$rc" = 0 ] || { echo "FEHLER: bench/soak meldet verlorene, doppelte oder inkonsistente Buchungen ($rc)"; exit 1; }
[ -n "$line" ] || { echo "FEHLER: keine Ergebniszeile"; exit 1; }
IFS=';' read -r -a f <<<"$line"
# f: SOAK backend seconds booked per_s retries failed refused kills lost duplicates traces unknown
#    inconsistencies server_kills connections_lost uncertain uncertain_booked
[ "${f[3]}" -gt 0 ] || { echo "FEHLER: keine Buchung bestätigt"; exit 1; }
[ "${f[8]}" -ge 1 ] || { echo "FEHLER: kein Arbeitsplatz abgeschossen"; exit 1; }
[ "${f[14]}" -ge "$kills" ] || { echo "FEHLER: ${f[14]} statt $kills Server-Kills"; exit 1; }
echo "in Ordnung: ${f[3]} Buchungen, ${f[8]} Arbeitsplatz-Kills, ${f[14]} Server-Kills, ${f[15]} Verbindungsabbrüche"
