#!/bin/sh
# Installs build $1 under prefix $2 and checks what the desktop needs lands there.
# $3 is 1 when the command-line program is part of the build.
set -u
build="$1" prefix="$2" with_cli="$3"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || exit 1
status=0
need() { [ -e "$prefix/$1" ] || { echo "missing: $1" >&2; status=1; }; }
need bin/form26as-gui
[ -x "$prefix/bin/form26as-gui" ] || { echo "form26as-gui is not executable" >&2; status=1; }
[ "$with_cli" = 1 ] && need bin/form26as
desktop="$prefix/share/applications/form26as.desktop"
need share/applications/form26as.desktop
need share/icons/hicolor/scalable/apps/form26as.svg
# The entry starts the installed program and names the installed icon.
grep -qx 'Exec=form26as-gui' "$desktop" || { echo "Exec does not name form26as-gui" >&2; status=1; }
grep -qx 'Icon=form26as' "$desktop" || { echo "Icon does not name form26as" >&2; status=1; }
grep -qx 'Type=Application' "$desktop" || { echo "not an application entry" >&2; status=1; }
exit $status
