#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang into build-fuzz/ (only their targets) and runs each
# for a short while from its seeds, so that they keep building and a crash the seeds reach fails
# the run. A crash, sanitizer report, leak, timeout or out-of-memory makes libFuzzer exit non-zero;
# the input that did it is kept in build-fuzz/artifacts/. Usage: scripts/fuzz-smoke.sh [SECONDS]
# (default 30 per harness); FUZZ_BUILD_DIR names another build folder. Longer runs: fuzz/run.sh,
# docs/robustness.md.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"
harnesses=(cells part_parser table_finder reader fast_reading convert xml_check books)
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFORM26AS_FUZZ=ON -DFORM26AS_TESTS=OFF -DFORM26AS_WERROR="$werror" >/dev/null
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
cmake --build "$build" --target "${targets[@]}"

# New inputs go to a scratch folder so that every run starts from the committed seeds alone.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"
for h in "${harnesses[@]}"; do
  echo "fuzz: $h for ${seconds}s from fuzz/corpus/$h/" >&2
  log="$work/$h.log"
  if ! FUZZ_WORK="$work" bash fuzz/run.sh "$h" "$seconds" "$build" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    cp "$work"/artifacts/* "$build/artifacts/" 2>/dev/null || true
    echo "fuzz: $h failed; the input is in $build/artifacts/ (replay: $build/bin/fuzz_$h FILE)" >&2
    exit 1
  fi
  # libFuzzer's final statistics: executions, coverage, corpus kept, peak memory.
  { grep -aE '^#[0-9]+[[:space:]]+DONE' "$log" || true; } | sed "s/^/  $h: /" >&2
  { grep -aE '^(Done |stat::peak_rss_mb)' "$log" || true; } | sed "s/^/  $h: /" >&2
done
