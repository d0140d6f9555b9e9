#!/bin/sh
# Starts the program given as $1 on the X server of $DISPLAY and checks that its main window
# appears with its title and start size and that the program is still running. Exit 77: skipped.
program="$1"
title='Form 26AS  ->  Excel Converter'
if ! command -v xwininfo >/dev/null 2>&1; then
  echo "xwininfo (package x11-utils) is missing" >&2
  exit 77
fi
"$program" &
pid=$!
found=""
i=0
while [ $i -lt 150 ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the program ended before its window appeared" >&2
    wait "$pid"
    exit 1
  fi
  # The window exists a moment before it is mapped: wait until it is viewable too.
  found=$(xwininfo -root -tree | grep -F "\"$title\"")
  if [ -n "$found" ] && xwininfo -name "$title" 2>/dev/null | grep -q 'Map State: IsViewable'; then
    break
  fi
  sleep 0.1
  i=$((i + 1))
done
status=0
if [ -z "$found" ]; then
  echo "no window titled \"$title\"" >&2
  status=1
else
  echo "$found"
  info=$(xwininfo -name "$title")
  echo "$info" | grep -q 'Width: 760' || { echo "width is not 760" >&2; status=1; }
  echo "$info" | grep -q 'Height: 640' || { echo "height is not 640" >&2; status=1; }
  echo "$info" | grep -q 'Map State: IsViewable' || { echo "window not viewable" >&2; status=1; }
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || { echo "the program ended on its own" >&2; status=1; }
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $status
