#!/usr/bin/env bash
# Installs what is missing, builds form26as (release) and starts it.
# With statement paths as arguments it converts them without a window.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" >&2
if [ $# -gt 0 ] || [ ! -x "$here/build/bin/form26as-gui" ]; then
  exec "$here/build/bin/form26as" "$@"
fi
exec "$here/build/bin/form26as-gui"
