#!/usr/bin/env bash
# Builds everything, runs every CTest test, then builds the libFuzzer targets with clang and runs
# each one briefly. A second run on the same machine is incremental.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

if command -v clang++ >/dev/null 2>&1; then
  cmake -S . -B build-fuzz -G Ninja -DQRN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build build-fuzz -j "$jobs"
  seconds=${QRN_FUZZ_SECONDS:-5}
  failed=0
  while read -r fuzzer; do
    [ -n "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus_seed="fuzz/corpus/$name"
    work=$(mktemp -d)
    [ -d "$corpus_seed" ] && cp -r "$corpus_seed"/. "$work"/
    if "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "$work" \
         >"build-fuzz/$name.log" 2>&1; then
      echo "fuzz $name: ok (${seconds}s)"
    else
      echo "fuzz $name: FAILED"; tail -n 40 "build-fuzz/$name.log"; failed=1
    fi
    rm -rf "$work"
  done < build-fuzz/fuzzers.txt
  [ $failed -eq 0 ] || exit 1
else
  echo "clang++ not found: fuzz targets skipped"
fi
