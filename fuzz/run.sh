#!/usr/bin/env bash
# Runs one harness: fuzz/run.sh HARNESS SECONDS [BUILD_DIR] [libFuzzer flags...]
# New inputs go to $FUZZ_WORK/HARNESS (default /tmp/form26as-fuzz), seeds are read from
# fuzz/corpus/HARNESS and never changed; crashes land in $FUZZ_WORK/artifacts/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
harness="$1"; seconds="$2"; build="${3:-$here/../build-fuzz}"; shift 3 || shift $#
work="${FUZZ_WORK:-/tmp/form26as-fuzz}"
mkdir -p "$work/$harness" "$work/artifacts"
dict=()
case "$harness" in
  reader|convert|part_parser) dict=(-dict="$here/statement.dict") ;;
  xml_check) dict=(-dict="$here/xml.dict") ;;
esac
exec "$build/bin/fuzz_$harness" "$work/$harness" "$here/corpus/$harness" "${dict[@]}" \
  -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/$harness-" "$@"
