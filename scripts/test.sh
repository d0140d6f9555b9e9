#!/usr/bin/env bash
# Installs what is missing, lints the sources (scripts/lint.sh), builds everything into build/ and
# runs every test through CTest; then builds the same suite with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs it there (scripts/test-sanitized.sh); last
# builds the libFuzzer harnesses with clang into build-fuzz/ and runs each for 30 s from its seeds
# (scripts/fuzz-smoke.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The format and the include rules first: a finding fails the run before anything is built.
bash scripts/lint.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)"
bash scripts/test-sanitized.sh
bash scripts/fuzz-smoke.sh 30
