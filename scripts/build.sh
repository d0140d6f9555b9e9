#!/usr/bin/env bash
# Configures and builds form26as into build/ (binaries in build/bin/).
# Extra arguments are passed to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORM26AS_WERROR="$werror" "$@" >/dev/null
cmake --build build
