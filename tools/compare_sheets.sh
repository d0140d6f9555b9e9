#!/bin/bash
# Converts statements with two form26as builds and compares the workbooks' sheet XML byte for byte:
# every xl/worksheets/*.xml, xl/sharedStrings.xml (when present) and xl/styles.xml.
# Usage: tools/compare_sheets.sh OLD_FORM26AS NEW_FORM26AS WORKDIR STATEMENT.pdf...
# Prints one line per statement (same / differs, with the files that differ); exits 1 when any
# statement differs or fails to convert.
set -u
old=$1 new=$2 work=$3
shift 3
status=0
for pdf in "$@"; do
  name=$(basename "$pdf" .pdf)
  dir="$work/$name"
  rm -rf "$dir" && mkdir -p "$dir/old" "$dir/new"
  if ! "$old" -q -o "$dir/old.xlsx" "$pdf" >/dev/null 2>&1 && [ ! -s "$dir/old.xlsx" ]; then
    echo "$name: old build failed"; status=1; continue
  fi
  if ! "$new" -q -o "$dir/new.xlsx" "$pdf" >/dev/null 2>&1 && [ ! -s "$dir/new.xlsx" ]; then
    echo "$name: new build failed"; status=1; continue
  fi
  (cd "$dir/old" && unzip -q ../old.xlsx) && (cd "$dir/new" && unzip -q ../new.xlsx)
  files=$( (cd "$dir/old" && ls xl/worksheets/*.xml xl/sharedStrings.xml xl/styles.xml 2>/dev/null;
            cd "$dir/new" && ls xl/worksheets/*.xml xl/sharedStrings.xml xl/styles.xml 2>/dev/null) |
          sort -u)
  differ=()
  for f in $files; do
    cmp -s "$dir/old/$f" "$dir/new/$f" || differ+=("$f")
  done
  if [ ${#differ[@]} -eq 0 ]; then
    echo "$name: same ($(echo $files | wc -w) files)"
  else
    echo "$name: differs in ${differ[*]}"; status=1
  fi
done
exit $status
