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
# Each device's front panel (remote-control screen) listens ten ports above its Modbus port.
panel=$((port + 10))
panel_password=front5820
# Each device's web server (archives, error log page, chromatograms) listens 100 ports above its
# Modbus port.
http=$((port + 100))
archivepw=gcarchiv
log=$(mktemp -t gcsim-demo.XXXXXX)
# QRN_DEMO_TRACE=1: the simulator prints every request and every front-panel event, and its
# output is kept in build/demo-home/gcsim-trace.log when the demo ends.
trace=()
[ "${QRN_DEMO_TRACE:-0}" = 1 ] && trace=(--trace)

# GC-Nord: analyser, newest matrix version, calibration switch open (the parameter writer may
# write it); QRN_DEMO_REFUSE=REG[-REG] makes it refuse writes to those registers (622: the column 2
# temperature set point), to see a refused value end up in prot_errors.csv; GC-Sued: older
# software, low word first;
# GC-West: oldest software, warnings and errors come and go every two minutes;
# Gateway: a GC5830 gateway (alternate access kinds). Every device shows its front panel and serves
# its web pages (archives, error log page).
"$stage/bin/gcsim" "${trace[@]}" --defaults "vncpassword=$panel_password,archivepw=$archivepw" \
  --listen "$host:$port,name=GC-Nord,mwnr=4711,vnc=$panel,http=$http,calswitch=open${QRN_DEMO_REFUSE:+,refuse=$QRN_DEMO_REFUSE}" \
  --listen "$host:$((port + 1)),name=GC-Sued,version=300,byteorder=low,mwnr=4712,vnc=$((panel + 1)),http=$((http + 1))" \
  --listen "$host:$((port + 2)),name=GC-West,version=12,events=120,mwnr=4713,vnc=$((panel + 2)),http=$((http + 2))" \
  --listen "$host:$((port + 3)),name=Gateway,variant=gateway,mwnr=4714,vnc=$((panel + 3)),http=$((http + 3))" \
  >"$log" 2>&1 &
gcsim_pid=$!

stop_gcsim() {
  kill -TERM "$gcsim_pid" 2>/dev/null || true
  wait "$gcsim_pid" 2>/dev/null || true
  if [ "${QRN_DEMO_TRACE:-0}" = 1 ]; then
    mkdir -p build/demo-home && cp "$log" build/demo-home/gcsim-trace.log
  fi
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
# A site file of an older demo, written before the devices had front panels and web ports, is
# written anew.
if [ ! -f "$site_file" ] || ! grep -q vnc_ipport "$site_file" || ! grep -q '<httpport>' "$site_file"; then
  # Four simulated devices and one address where nothing answers ("keine Verbindung"). GC-Sued's
  # record keeps no panel password, so its remote-control screen asks for it (front5820).
  device() {
    printf '    <device><name>%s</name><messwerknr>%s</messwerknr><state_messwerknr>1</state_messwerknr>' "$1" "$2"
    printf '<mbisip>1</mbisip><mbadr>1</mbadr><ipadresse>%s</ipadresse><ipport>%s</ipport>' "$host" "$3"
    printf '<vnc_password>%s</vnc_password><vnc_ipport>%s</vnc_ipport>' "$5" "$4"
    printf '<http_password>%s</http_password><httpport>%s</httpport></device>\n' "$archivepw" "$6"
  }
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<site client="Stadtwerke Musterstadt" location="Übergabestation Nord" country="Deutschland" image_for_reports="">'
    echo '  <devices>'
    device GC-Nord 4711 "$port" "$panel" "$panel_password" "$http"
    device GC-Sued 4712 "$((port + 1))" "$((panel + 1))" "" "$((http + 1))"
    device GC-West 4713 "$((port + 2))" "$((panel + 2))" "$panel_password" "$((http + 2))"
    device Gateway 4714 "$((port + 3))" "$((panel + 3))" "$panel_password" "$((http + 3))"
    device GC-Ost 4715 "$((port + 9))" "$((panel + 9))" "$panel_password" "$((http + 9))"
    echo '  </devices>'
    echo '</site>'
  } >"$site_file"
fi
# The demo site is an entry of the site tree, so that the site selector offers it.
tree_file="$XDG_DATA_HOME/QRNViewGC2.0/sites.xml"
if [ ! -f "$tree_file" ]; then
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<sites>\n  <site name="Demo-Anlage"/>\n</sites>\n' >"$tree_file"
fi
settings="$XDG_CONFIG_HOME/QRN/QRNViewGC.ini"
if [ ! -f "$settings" ]; then
  printf '[Settings]\nDefaultSite="Demo-Anlage"\nUserDataDir="%s"\n' "$demo_home/documents" >"$settings"
  chmod 600 "$settings"
fi

echo "Demo site \"Demo-Anlage\" (data in $demo_home); master passwords: konfig5820 (level 2), experte5820 (level 3)"
# The program itself, in the foreground, with the caller's arguments; the four simulated
# devices stay reachable on $host ports $port..$((port + 3)) (front panels $panel..$((panel + 3)))
# for as long as it runs.
build/stage/bin/qrnviewgc "$@"
