#!/bin/sh
# Runs a test program ($1, with the rest as its arguments) under de_DE.UTF-8, a locale that
# writes numbers with a decimal comma, compiled from the system's locale sources into a scratch
# folder (nothing is installed). Exit 77: skipped, when the sources are missing.
program="$1"
shift
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
if ! localedef -i de_DE -f UTF-8 "$dir/de_DE.UTF-8" >/dev/null 2>&1; then
  echo "localedef cannot make de_DE.UTF-8 here (Debian package locales)" >&2
  exit 77
fi
LOCPATH="$dir" LC_ALL=de_DE.UTF-8 "$program" "$@"
