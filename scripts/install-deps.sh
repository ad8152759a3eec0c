#!/usr/bin/env bash
# Installs every Debian package that building, running and testing TOLVEX Lager 2 needs.
# Idempotent: when everything is there it prints nothing and returns at once.
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ make ninja-build ccache pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6charts6 libgl-dev libqt6opengl6-dev
  libqt6sql6 libqt6sql6-mysql libqt6sql6-ibase libqt6printsupport6
  # Qt's own texts in German (standard buttons, print and file dialogs)
  qt6-translations-l10n
  # picture formats beyond the built-in ones (TIFF for the article pictures)
  qt6-image-formats-plugins
  libxlsxwriter-dev zlib1g-dev
  # Firebird: client library, headers, embedded engine, server for tests
  firebird-dev libfbclient2 firebird3.0-server firebird3.0-server-core firebird3.0-utils
  # MariaDB server and client for tests and the MYSQL mode
  mariadb-server mariadb-client
  # virtual display, fonts, tools used by tests
  xvfb xauth fonts-dejavu-core poppler-utils bc procps
  # readers of the report tests: xlsx (zip), barcodes, HTML/MHTML (python3 html.parser, email),
  # RTF and HTML opened by LibreOffice headless
  unzip zbar-tools python3 libreoffice-writer-nogui
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installiere Pakete: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# The server package asks for a SYSDBA password of the system instance; answer it so apt never waits.
# The system instance is not used: tests start private servers of their own.
echo "firebird3.0-server shared/firebird/sysdba_password/first_install password masterkey" | debconf-set-selections
# Keep package scripts from starting system services on machines without a policy.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
  chmod +x /usr/sbin/policy-rc.d
  trap 'rm -f /usr/sbin/policy-rc.d' EXIT
fi
apt-get update -qq
apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
/etc/init.d/firebird3.0 stop >/dev/null 2>&1 || true
/etc/init.d/mariadb stop >/dev/null 2>&1 || true
exit 0
