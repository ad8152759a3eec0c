#!/usr/bin/env bash
# Runs bench_fbdriver on an embedded database file in a temporary folder, with a Firebird
# configuration folder of its own (ServerMode = Classic), as the program uses it.
#   bench/fbdriver/run.sh [build dir] [bench options: --rows N --bookings N --runs N --sync]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
[ $# -gt 0 ] && shift
bin=$build/bench/fbdriver/bench_fbdriver
[ -x "$bin" ] || { echo "run.sh: $bin fehlt (cmake --build $build --target bench_fbdriver)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvex-bench-fb.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fbroot/intl" "$work/lock"
printf 'ServerMode = Classic\n' >"$work/fbroot/firebird.conf"
# a real copy: the engine refuses a symbolic link here
cp /usr/lib/x86_64-linux-gnu/firebird/3.0/intl/libfbintl.so "$work/fbroot/intl/"
FIREBIRD=$work/fbroot FIREBIRD_LOCK=$work/lock "$bin" "$work/db" "$@"
