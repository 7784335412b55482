#!/usr/bin/env bash
# Start-up time and resident memory of a site of simulated devices.
#
# Starts gcsim with N devices on loopback (free ports), writes a site of those N devices into a
# throw-away home, starts the program on it under QT_QPA_PLATFORM=offscreen with
# QRN_STARTUP_TIMES=1, and prints the program's start-up phases (milliseconds after the splash
# screen ends), the time until the main window is first painted, and the program's resident
# memory once every device is identified and sampled for a while. Each further program given is
# started the same way against the same simulator, so that old and new figures come from one run.
#
#   bash bench/startup/site_startup.sh [--devices N] [--settle SECONDS] [--runs R] [PROGRAM ...]
#
# PROGRAM defaults to build/stage/bin/qrnviewgc (the program folder is the one above bin/).
set -euo pipefail
cd "$(dirname "$0")/../.."

devices=30
settle=8
runs=3
programs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --devices) devices=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) programs+=("$1"); shift ;;
  esac
done
[ ${#programs[@]} -gt 0 ] || programs=(build/stage/bin/qrnviewgc)
gcsim=build/stage/bin/gcsim

work=$(mktemp -d -t qrn-startup.XXXXXX)
gcsim_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill -TERM "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null || true
  [ -n "$gcsim_pid" ] && kill -TERM "$gcsim_pid" 2>/dev/null && wait "$gcsim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

args=()
for i in $(seq "$devices"); do
  args+=(--listen "127.0.0.1:0,name=GC$i,mwnr=$((5000 + i))")
done
"$gcsim" "${args[@]}" >"$work/gcsim.log" 2>&1 &
gcsim_pid=$!
for _ in $(seq 200); do
  grep -q "running" "$work/gcsim.log" && break
  kill -0 "$gcsim_pid" 2>/dev/null || { cat "$work/gcsim.log" >&2; exit 1; }
  sleep 0.05
done

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_DATA_HOME/QRNViewGC2.0" "$XDG_CONFIG_HOME/QRN" "$work/documents"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<site client="Bench" location="Loopback" country="Deutschland" image_for_reports="">'
  echo '  <devices>'
  # "GC7: Modbus TCP 127.0.0.1:34511, ... measuring unit 5007"
  sed -n 's/^\(GC[0-9]*\): Modbus TCP 127\.0\.0\.1:\([0-9]*\),.*measuring unit \([0-9]*\)$/\1 \2 \3/p' "$work/gcsim.log" |
    while read -r name port number; do
      printf '    <device><name>%s</name><messwerknr>%s</messwerknr><state_messwerknr>1</state_messwerknr>' "$name" "$number"
      printf '<mbisip>1</mbisip><mbadr>1</mbadr><ipadresse>127.0.0.1</ipadresse><ipport>%s</ipport></device>\n' "$port"
    done
  echo '  </devices>'
  echo '</site>'
} >"$XDG_DATA_HOME/QRNViewGC2.0/Bench.xml"
printf '[Settings]\nDefaultSite="Bench"\nUserDataDir="%s"\n' "$work/documents" >"$XDG_CONFIG_HOME/QRN/QRNViewGC.ini"
chmod 600 "$XDG_CONFIG_HOME/QRN/QRNViewGC.ini"

echo "site of $devices simulated devices on loopback; $runs runs per program; resident memory after ${settle} s"
for program in "${programs[@]}"; do
  echo "== $program"
  for run in $(seq "$runs"); do
    log="$work/program-$run.log"
    QT_QPA_PLATFORM=offscreen QRN_STARTUP_TIMES=1 "$program" >"$log" 2>&1 &
    program_pid=$!
    for _ in $(seq 200); do
      grep -q "main window shown" "$log" && break
      kill -0 "$program_pid" 2>/dev/null || break
      sleep 0.05
    done
    sleep "$settle"
    rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$program_pid/status" 2>/dev/null || echo 0)
    kill -TERM "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
    if [ "$run" -eq 1 ]; then
      grep "^start-up:" "$log" | sed 's/^/  /' || true
    fi
    shown=$(awk '/^start-up: main window shown/ {print $(NF-1)}' "$log")
    printf '  run %d: main window shown %s ms after the splash, resident %d MB\n' "$run" "${shown:-?}" $((rss_kb / 1024))
  done
done
