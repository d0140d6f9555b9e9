#!/usr/bin/env bash
# Lints the C++ sources; fails on any finding, after listing them all.
#   --format    every C++ file under src/ tests/ tools/ bench/ fuzz/ is as clang-format (the
#               project's .clang-format) writes it
#   --includes  the include rules: no relative include under src/ climbs out of its folder (the
#               compiler would follow it past every include root); a module includes only its own
#               headers and the public headers (the .h files its CMakeLists.txt names) of the
#               modules below it in docs/architecture.md; every header has #pragma once
# With no option, both. CLANG_FORMAT names the clang-format to use.
set -uo pipefail
cd "$(dirname "$0")/.."

format=0 includes=0
for arg in "$@"; do
  case "$arg" in
    --format) format=1 ;;
    --includes) includes=1 ;;
    *) echo "lint.sh: unknown option $arg (--format, --includes)" >&2; exit 2 ;;
  esac
done
if [ $format = 0 ] && [ $includes = 0 ]; then format=1 includes=1; fi

# What each module under src/ may include besides itself: the modules below it.
declare -A BELOW=(
  [text]=""
  [pdf]="text"
  [statement]="text"
  [books]="text"
  [reconcile]="statement books text"
  [reader]="statement pdf text"
  [workbook]="reconcile books statement text"
  [conversion]="reader workbook reconcile books statement pdf text"
  [cli]="conversion statement text"
  [window]="conversion statement text"
)

status=0
finding() { echo "$1" >&2; status=1; }

if [ $format = 1 ]; then
  clang_format="${CLANG_FORMAT:-clang-format}"
  if ! command -v "$clang_format" >/dev/null; then
    finding "lint.sh: $clang_format is not installed (scripts/install-deps.sh installs it)"
  else
    mapfile -d '' files < <(find src tests tools bench fuzz -type f \
      \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' -o -name '*.hpp' \) -print0 | sort -z)
    # One line per file that differs; clang-format --dry-run <file> shows where.
    for file in "${files[@]}"; do
      "$clang_format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1 ||
        finding "$file: differs from clang-format's output (clang-format -i fixes it)"
    done
  fi
fi

if [ $includes = 1 ]; then
  while IFS= read -r -d '' file; do
    module="${file#src/}"
    module="${module%%/*}"
    n=0
    while IFS= read -r line; do
      n=$((n + 1))
      [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
      path="${BASH_REMATCH[1]}"
      case "/$path/" in
        */../*|*/./*) finding "$file:$n: relative include \"$path\""; continue ;;
      esac
      [[ "$path" == */* ]] || continue
      other="${path%%/*}"
      [ "$other" != "$module" ] || continue
      [ -n "${BELOW[$other]+set}" ] || continue  # not one of our modules
      if [[ " ${BELOW[$module]:-} " != *" $other "* ]]; then
        finding "$file:$n: $module must not include $path (docs/architecture.md)"
      elif ! grep -qw -- "${path#*/}" "src/$other/CMakeLists.txt"; then
        finding "$file:$n: $path is not a public header of $other (src/$other/CMakeLists.txt)"
      fi
    done <"$file"
  done < <(find src -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

  while IFS= read -r -d '' header; do
    grep -q '^#pragma once' "$header" || finding "$header: no #pragma once"
  done < <(find src tests tools bench fuzz -type f -name '*.h' -print0 | sort -z)
fi

exit $status
