#!/usr/bin/env bash
# Builds TOLVEX Lager 2 and starts it on local embedded databases in ./run
# (created with demo data on the first start). Without a display the program runs on a
# virtual X display and a screenshot of the main window is saved; its file name is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh tolvex tolvex-cli
top=$PWD
mkdir -p run
cd run
if [ ! -f Datenbk/TOLVEXLG.GDB ]; then
  "$top/build/src/cli/tolvex-cli" init --demo
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$top/build/src/tolvex"
fi
echo "Kein Bildschirm gefunden: das Programm läuft auf einem virtuellen Bildschirm (Xvfb)."
TOLVEX_SCREENSHOT="$PWD/hauptfenster.png" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1400x900x24" "$top/build/src/tolvex"
