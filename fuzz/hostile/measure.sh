#!/usr/bin/env bash
# Converts each hostile PDF with the command-line program and prints exit code, wall time, peak
# memory and the program's message: fuzz/hostile/measure.sh BIN_DIR PDF...
# Each run is cut off after ${LIMIT_S:-300} s.
set -uo pipefail
bin="$1"; shift
for pdf in "$@"; do
  out="$(mktemp -u /tmp/hostile-XXXXXX).xlsx"
  log="$(mktemp)"
  /usr/bin/time -f "%e %M" -o "$log.time" timeout "${LIMIT_S:-300}" "$bin/form26as" "$pdf" -o "$out" >"$log" 2>&1
  rc=$?
  read -r secs kb < <(tail -1 "$log.time") || true
  msg="$(grep -v '^Command' "$log" | grep -iE 'error|damaged|cannot|too|fail|Saved' | head -1 | cut -c1-200)"
  printf '%s\trc=%s\t%ss\t%s MB\t%s\n' "$(basename "$pdf")" "$rc" "$secs" "$((kb / 1024))" "$msg"
  rm -f "$out" "$log" "$log.time"
done
