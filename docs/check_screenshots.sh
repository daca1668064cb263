#!/bin/bash
# Checks that the README shows every program with a picture a test still saves.
#   check_screenshots.sh BUILD
set -u
build=$1
export QT_QPA_PLATFORM=offscreen
docs=$(cd "$(dirname "$0")" && pwd)
readme=$docs/../README.md
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
for name in Pelorin Kavrel Melodane Vemmick Tablino Ferrund Glyphane Pausel; do
  grep -q "^### $name" "$readme" || fail "the README has no section for $name"
done
while read -r picture program test saved how; do
  [[ -z "$picture" || "$picture" == \#* ]] && continue
  grep -qF "(docs/$picture)" "$readme" || fail "the README does not show docs/$picture"
  [ -f "$docs/$picture" ] || fail "docs/$picture is missing (make docs)"
  head -c 8 "$docs/$picture" | cmp -s - <(printf '\x89PNG\r\n\x1a\n') || fail "docs/$picture is not a PNG file"
  case=${test#*.}
  "$build/bin/$program" --gtest_list_tests --gtest_filter="$test" 2>/dev/null | grep -q "^  $case\$" ||
    fail "$program has no test $test to draw docs/$picture"
  grep -rqF "\"$saved\"" "$docs/../tests" || fail "no test saves $saved"
  [[ "$how" == same || "$how" == varies ]] || fail "docs/$picture: \"$how\" is neither same nor varies"
done <"$docs/screenshots.txt"
for picture in "$docs"/*.png; do
  grep -q "^$(basename "$picture") " "$docs/screenshots.txt" || fail "docs/$(basename "$picture") is not drawn by any test"
done
exit $status
