#!/bin/bash
# Makes the Debian package from a build folder, unpacks it into a scratch root (dpkg -x) and
# checks what a user gets: the file list, the declared dependencies, every program's --help, and
# that every desktop entry's command starts its program and keeps it running until it is asked
# to end.
#   check_package.sh BUILD SCRATCH PROGRAM...   (PROGRAM as installed, e.g. sstp-send)
set -u
build=$1 scratch=$2
shift 2
programs=("$@")
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch" && mkdir -p "$scratch" || fail "cannot make $scratch"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $scratch/out"
deb=${debs[0]}
echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes)"

# The files, exactly: nothing of the build's own tools or tests may ride along.
expected=$scratch/expected
: >"$expected"
for p in "${programs[@]}"; do
  echo "/usr/bin/$p" >>"$expected"
  [ "$p" = sstp-send ] && continue
  echo "/usr/share/applications/$p.desktop" >>"$expected"
  echo "/usr/share/icons/hicolor/scalable/apps/$p.svg" >>"$expected"
  for s in 16 22 24 32 48 64 128 256; do echo "/usr/share/icons/hicolor/${s}x${s}/apps/$p.png" >>"$expected"; done
done
echo "/usr/share/metainfo/io.github.pelorin.Pelorin.metainfo.xml" >>"$expected"
sort -o "$expected" "$expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$scratch/files"
diff -u "$expected" "$scratch/files" || fail "the package's files differ from the expected list"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6multimedia6 libc6 qt6-qpa-plugins fonts-ipafont-gothic; do
  [[ ",$depends" == *[,\ ]$need[\ ,]* || ",$depends" == *[,\ ]$need ]] || fail "Depends lacks $need"
done
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"

root=$scratch/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
export QT_QPA_PLATFORM=offscreen
export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/data XDG_CONFIG_HOME=$scratch/home/config
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"

for p in "${programs[@]}"; do
  out=$("$root/usr/bin/$p" --help 2>&1 </dev/null) || fail "$p --help exited with $?"
  [[ "$out" == *"$p"* ]] || fail "$p --help does not name the program: $out"
done
echo "--help: ${programs[*]}"

# As the desktop menu does it: the entry's command with no file, no terminal on standard input.
for entry in "$root"/usr/share/applications/*.desktop; do
  name=$(basename "$entry" .desktop)
  command=$(sed -n 's/^Exec=//p' "$entry" | head -n1 | sed 's/ *%[fFuU]//g')
  [ -n "$command" ] || fail "$name.desktop has no Exec line"
  read -r -a words <<<"$command"
  [ -x "$root/usr/bin/${words[0]}" ] || fail "$name.desktop runs ${words[0]}, which the package does not hold"
  "$root/usr/bin/${words[0]}" "${words[@]:1}" </dev/null >"$scratch/$name.out" 2>&1 &
  pid=$!
  for _ in $(seq 20); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null || { cat "$scratch/$name.out" >&2; fail "$name ended on its own after its start from the menu"; }
  kill -TERM $pid
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then kill -KILL $pid; fail "$name did not end within 10 s of SIGTERM"; fi
  wait $pid 2>/dev/null
  echo "started from its menu entry: $name"
done
rm -rf "$scratch"
echo "ok"
