#!/usr/bin/env bash
# The real program on a site of two simulated devices, as a user starts it: with a window
# configuration given by --zqw and the live-value service switched on, on a session bus of its
# own. It must come up to its main window, and the command-line companion must read a live value
# through the service. Usage: ProgramStarts.sh STAGE_BIN_DIR
set -euo pipefail
bin=$1
work=$(mktemp -d -t qrn-program-start.XXXXXX)
gcsim_pid=
cleanup() {
  [ -n "$gcsim_pid" ] && kill -TERM "$gcsim_pid" 2>/dev/null && wait "$gcsim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/gcsim" --listen "127.0.0.1:0,name=GC-Nord,mwnr=4711" --listen "127.0.0.1:0,name=GC-Sued,version=300,mwnr=4712" \
  >"$work/gcsim.log" 2>&1 &
gcsim_pid=$!
for _ in $(seq 200); do
  grep -q "running" "$work/gcsim.log" && break
  kill -0 "$gcsim_pid" 2>/dev/null || { cat "$work/gcsim.log" >&2; exit 1; }
  sleep 0.05
done

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_DATA_HOME/QRNViewGC2.0" "$XDG_CONFIG_HOME/QRN" "$work/documents" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<site client="Test" location="Loopback" country="Deutschland" image_for_reports="">'
  echo '  <devices>'
  sed -n 's/^\(GC-[A-Za-z]*\): Modbus TCP 127\.0\.0\.1:\([0-9]*\),.*measuring unit \([0-9]*\)$/\1 \2 \3/p' "$work/gcsim.log" |
    while read -r name port number; do
      printf '    <device><name>%s</name><messwerknr>%s</messwerknr><state_messwerknr>1</state_messwerknr>' "$name" "$number"
      printf '<mbisip>1</mbisip><mbadr>1</mbadr><ipadresse>127.0.0.1</ipadresse><ipport>%s</ipport></device>\n' "$port"
    done
  echo '  </devices>'
  echo '</site>'
} >"$XDG_DATA_HOME/QRNViewGC2.0/Test.xml"
printf '[Settings]\nDefaultSite="Test"\nUserDataDir="%s"\nenable_ddeserver=1\n' "$work/documents" \
  >"$XDG_CONFIG_HOME/QRN/QRNViewGC.ini"
chmod 600 "$XDG_CONFIG_HOME/QRN/QRNViewGC.ini"
cat >"$work/two.zqw" <<'ZQW'
<?xml version="1.0" encoding="UTF-8"?>
<winconf version="1">
  <mainframe><device>GC-Nord</device><tab>2</tab></mainframe>
  <mainframe><device>GC-Sued</device><tab>7</tab></mainframe>
</winconf>
ZQW

export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen QRN_STARTUP_TIMES=1
dbus-run-session -- bash -c '
  bin=$1; work=$2
  "$bin/qrnviewgc" --zqw "$work/two.zqw" >"$work/program.log" 2>&1 &
  program=$!
  shown=0
  for _ in $(seq 600); do
    grep -q "main window shown" "$work/program.log" && { shown=1; break; }
    kill -0 $program 2>/dev/null || break
    sleep 0.1
  done
  "$bin/qrnviewgc-cli" live get "SetColumnTemp_0:W:GC-Nord" "Ho_S1:E:#1" --timeout 20 >"$work/live.txt" 2>"$work/live.err"
  live=$?
  kill -TERM $program 2>/dev/null; wait $program 2>/dev/null
  echo "--- program"; cat "$work/program.log"; echo "--- live ($live)"; cat "$work/live.txt" "$work/live.err"
  [ $shown = 1 ] || { echo "the main window was never shown"; exit 1; }
  [ $live = 0 ] || exit 1
' program-start "$bin" "$work"
grep -qE '^SetColumnTemp_0:W:GC-Nord  [0-9]+\.[0-9]$' "$work/live.txt" || { echo "no live value"; exit 1; }
grep -qE '^Ho_S1:E:#1  kWh/m' "$work/live.txt" || { echo "no unit of the second device"; exit 1; }
echo "program started, windows shown, live values read"
