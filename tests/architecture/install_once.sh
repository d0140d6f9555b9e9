#!/bin/sh
# Installs everything of build $1 under prefix $2 (a scratch folder, emptied first) and fails when
# a file is installed more than once (two install rules for one target) or nothing is installed.
# Prints what was installed.
set -u
build="$1" prefix="$2"
rm -rf "$prefix"
out=$(cmake --install "$build" --prefix "$prefix") || { echo "$out"; exit 1; }
files=$(echo "$out" | sed -n 's/^-- \(Installing\|Up-to-date\): //p')
echo "$files"
[ -n "$files" ] || { echo "nothing installed" >&2; exit 1; }
twice=$(echo "$files" | sort | uniq -d)
[ -z "$twice" ] || { echo "installed more than once: $twice" >&2; exit 1; }
