#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
# Only Debian's package archive is used.
set -euo pipefail

# build: compilers, CMake, the core's libraries (cairo and pango write PDFs, libcurl fetches from
# the devices' web servers), Qt (Qt6Gui's CMake
# package needs the GL headers); run time: the fonts that stand in for the layouts' "Arial" and
# "Arial Unicode MS"; tests: GoogleTest, libmodbus as an independent Modbus peer, python3 as an
# independent CSV reader, poppler's tools to read PDFs back, a D-Bus daemon and gdbus for the
# live-value service; tests and simulator: libmicrohttpd serves the simulated devices' web pages;
# benchmarks: Google Benchmark; fuzz run: clang with its sanitizer and libFuzzer runtime; the
# program: Qt's own translations (the buttons of Qt's dialogs in German and Russian); the
# chromatogram export: libnetcdf-dev writes AIA/ANDI chromatography files (netCDF), netcdf-bin's
# ncdump reads them back in the tests; mbpoll: an independent Modbus client the user Modbus list
# tests run as a process to read the registers a simulated device maps; qt6-webengine-dev is the
# web view that shows the workflow pages (HTML pages bound to device variables).
packages=(
  cmake ninja-build g++ pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-dev zlib1g-dev libpcre2-dev libssl-dev libcairo2-dev libpango1.0-dev
  libcurl4-openssl-dev libmicrohttpd-dev
  fonts-liberation2 fonts-dejavu-core
  qt6-base-dev qt6-svg-dev libgl-dev qt6-translations-l10n
  libmodbus-dev python3 poppler-utils dbus libglib2.0-bin
  libnetcdf-dev netcdf-bin
  mbpoll
  qt6-webengine-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
