#!/usr/bin/env bash
# Builds the program and starts it on a demo site: four simulated gas chromatographs on loopback
# ports (unprivileged, no root), one of them a GC5830 gateway. The simulator runs in the
# background and is stopped when the program ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."

# The program is a desktop program: say so at once rather than after the build when nothing can
# show it. QT_QPA_PLATFORM (offscreen, vnc, ...) chooses a platform that needs no display.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "demo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "      Run it on a desktop, under a virtual X server (xvfb-run bash scripts/demo.sh)," >&2
  echo "      or invisibly with QT_QPA_PLATFORM=offscreen bash scripts/demo.sh." >&2
  exit 1
fi
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

stage=build/stage
host=${QRN_DEMO_HOST:-127.0.0.1}
port=${QRN_DEMO_PORT:-15020}
# Each device's web server (archives, error log page) listens 100 ports above its Modbus port.
http=$((port + 100))
archivepw=gcarchiv
log=$(mktemp -t gcsim-demo.XXXXXX)

# GC-Nord: analyser, newest matrix version; GC-Sued: older software, low word first;
# GC-West: oldest software, warnings and errors come and go every two minutes;
# Gateway: a GC5830 gateway (alternate access kinds).
"$stage/bin/gcsim" \
  --defaults "archivepw=$archivepw" \
  --listen "$host:$port,name=GC-Nord,mwnr=4711,http=$http" \
  --listen "$host:$((port + 1)),name=GC-Sued,version=300,byteorder=low,mwnr=4712,http=$((http + 1))" \
  --listen "$host:$((port + 2)),name=GC-West,version=12,events=120,mwnr=4713,http=$((http + 2))" \
  --listen "$host:$((port + 3)),name=Gateway,variant=gateway,mwnr=4714,http=$((http + 3))" \
  >"$log" 2>&1 &
gcsim_pid=$!

stop_gcsim() {
  kill -TERM "$gcsim_pid" 2>/dev/null || true
  wait "$gcsim_pid" 2>/dev/null || true
  rm -f "$log"
}
trap stop_gcsim EXIT
trap 'exit 130' INT TERM

# The devices are reachable once gcsim has printed its running line.
for _ in $(seq 100); do
  grep -q "running" "$log" && break
  if ! kill -0 "$gcsim_pid" 2>/dev/null; then
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
cat "$log"

# The demo keeps its own program data (settings, site files, history) in build/demo-home, so the
# user's own sites stay untouched; QRN_DEMO_HOME chooses another folder.
demo_home=$(realpath -m "${QRN_DEMO_HOME:-build/demo-home}")
export XDG_DATA_HOME="$demo_home/data" XDG_CONFIG_HOME="$demo_home/config"
mkdir -p "$XDG_DATA_HOME/QRNViewGC2.0" "$XDG_CONFIG_HOME/QRN" "$demo_home/documents"
site_file="$XDG_DATA_HOME/QRNViewGC2.0/Demo-Anlage.xml"
# A demo site of an older demo run has no web ports yet: it is written afresh.
if [ ! -f "$site_file" ] || ! grep -q '<httpport>' "$site_file"; then
  # Four simulated devices and one address where nothing answers ("keine Verbindung").
  device() {
    printf '    <device><name>%s</name><messwerknr>%s</messwerknr><state_messwerknr>1</state_messwerknr>' "$1" "$2"
    printf '<mbisip>1</mbisip><mbadr>1</mbadr><ipadresse>%s</ipadresse><ipport>%s</ipport>' "$host" "$3"
    printf '<http_password>%s</http_password><httpport>%s</httpport></device>\n' "$archivepw" "$4"
  }
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<site client="Stadtwerke Musterstadt" location="Übergabestation Nord" country="Deutschland" image_for_reports="">'
    echo '  <devices>'
    device GC-Nord 4711 "$port" "$http"
    device GC-Sued 4712 "$((port + 1))" "$((http + 1))"
    device GC-West 4713 "$((port + 2))" "$((http + 2))"
    device Gateway 4714 "$((port + 3))" "$((http + 3))"
    device GC-Ost 4715 "$((port + 9))" "$((http + 9))"
    echo '  </devices>'
    echo '</site>'
  } >"$site_file"
fi
settings="$XDG_CONFIG_HOME/QRN/QRNViewGC.ini"
if [ ! -f "$settings" ]; then
  printf '[Settings]\nDefaultSite="Demo-Anlage"\nUserDataDir="%s"\n' "$demo_home/documents" >"$settings"
  chmod 600 "$settings"
fi

echo "Demo site \"Demo-Anlage\" (data in $demo_home); master passwords: konfig5820 (level 2), experte5820 (level 3)"
# The program itself, in the foreground, with the caller's arguments; the four simulated
# devices stay reachable on $host ports $port..$((port + 3)) for as long as it runs.
build/stage/bin/qrnviewgc "$@"
