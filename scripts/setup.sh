#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the program need.
# Idempotent: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libqt6webenginecore6-bin
  libgl-dev libfontconfig-dev
  libsqlcipher-dev sqlcipher
  libzip-dev zip unzip
  libcurl4-openssl-dev libssl-dev nettle-dev libxcb1-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-dejavu-core fonts-wine
  poppler-utils libxml2-utils python3 python3-pyftpdlib python3-openssl python3-dbf dbview bindfs
  xvfb xauth locales openbox x11-utils xdotool
  dbus-daemon at-spi2-core python3-pyatspi
  qt6-translations-l10n
  clang-format clang libclang-rt-14-dev valgrind
  libreoffice-writer-nogui libreoffice-calc-nogui
  printer-driver-cups-pdf
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The Italian locale, so that the tests also run the program the way an Italian desktop does.
need_locale=0
locale -a 2>/dev/null | grep -qi '^it_IT\.utf-\?8$' || need_locale=1

if [ ${#missing[@]} -eq 0 ] && [ $need_locale -eq 0 ]; then
  echo "setup: tutti i pacchetti sono già installati"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "setup: servono i privilegi di root per installare: ${missing[*]} (e la lingua it_IT.UTF-8)" >&2
    exit 1
  fi
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installo ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ $need_locale -eq 1 ]; then
  echo "setup: genero la lingua it_IT.UTF-8"
  $SUDO sed -i 's/^# *\(it_IT.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^it_IT.UTF-8 UTF-8' /etc/locale.gen || echo 'it_IT.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
