#!/bin/bash
# Copies the README's pictures from the tests' output into docs/.
#   update_screenshots.sh BUILD          copies those that changed (a "varies" one: its size)
#   update_screenshots.sh BUILD --run    runs the tests that draw them first, then copies all
set -u
build=$1 run=${2:-}
docs=$(cd "$(dirname "$0")" && pwd)
status=0 changed=()
# Width and height from a PNG's header.
png_size() { od -An -tx1 -j16 -N8 "$1" 2>/dev/null | tr -d ' \n'; }
while read -r picture program test saved how; do
  [[ -z "$picture" || "$picture" == \#* ]] && continue
  if [ "$run" = --run ]; then
    QT_QPA_PLATFORM=offscreen "$build/bin/$program" --gtest_filter="$test" >/dev/null 2>&1 ||
      { echo "update_screenshots: $program $test failed" >&2; status=1; continue; }
  fi
  source=$build/test-output/$saved target=$docs/$picture
  if [ ! -f "$source" ]; then
    echo "update_screenshots: $test saved no $saved" >&2
    status=1
    continue
  fi
  cmp -s "$source" "$target" && continue
  if [ "$run" != --run ] && [ "$how" = varies ] && [ -f "$target" ] && [ "$(png_size "$source")" = "$(png_size "$target")" ]; then
    continue
  fi
  cp "$source" "$target.tmp" && mv "$target.tmp" "$target" && changed+=("$picture")
done <"$docs/screenshots.txt"
[ ${#changed[@]} -gt 0 ] && echo "docs/ pictures updated: ${changed[*]}"
exit $status
