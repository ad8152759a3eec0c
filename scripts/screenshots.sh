#!/usr/bin/env bash
# Saves a picture of every window the main window reaches, at 1366 x 768, into one folder for a
# person to look at:
#     bash scripts/screenshots.sh [folder]        (default: build/screenshots-alle)
# The windows are those of the window test (tests/ui/tst_allefenster.cpp, one row per window);
# it runs here on a virtual display (Xvfb) of 1366 x 768 with a small window manager (openbox,
# installed on demand), on a demo installation of its own, and saves the whole screen as each
# window stands on it. The folder is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
folder=${1:-$top/build/screenshots-alle}
case $folder in /*) ;; *) folder=$PWD/$folder ;; esac

bash scripts/install-deps.sh
if ! command -v openbox >/dev/null 2>&1; then
  echo "Installiere den Fenstermanager openbox für die Bildschirmfotos"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends openbox >/dev/null 2>&1 ||
    echo "openbox nicht installierbar: die Fenster erscheinen ohne Rahmen" >&2
fi
bash scripts/build.sh tst_allefenster

# a free display number
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=:$display
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
if command -v openbox >/dev/null 2>&1; then
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi

rm -rf "$folder"
mkdir -p "$folder"
status=0
TOLVEX_BILDSCHIRMFOTOS=$folder QT_QPA_PLATFORM=xcb TOLVEX_SOURCE_DIR=$top \
  "$top/build/tests/ui/tst_allefenster" >"$folder/tst_allefenster.txt" 2>&1 || status=$?
if [ $status -ne 0 ]; then
  echo "Der Fenstertest meldet Befunde (siehe $folder/tst_allefenster.txt):" >&2
  grep -E "^(FAIL|   Loc|   Actual)" "$folder/tst_allefenster.txt" >&2 || true
fi
echo "Bildschirmfotos aller Fenster: $folder ($(find "$folder" -name '*.png' | wc -l) Bilder)"
