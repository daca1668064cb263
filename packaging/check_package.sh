#!/bin/bash
# Makes the Debian package from a build folder, unpacks it into a scratch root (dpkg -x) and
# checks what a user gets: the file list, the declared dependencies, what lintian says, every
# program's --help, --version and manual page, the file types a desktop sees with the package's
# data, and that every desktop entry's command starts its program and keeps it running until it
# is asked to end.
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
  echo "/usr/share/man/man1/$p.1.gz" >>"$expected"
  [ "$p" = sstp-send ] && continue
  echo "/usr/share/applications/$p.desktop" >>"$expected"
  echo "/usr/share/icons/hicolor/scalable/apps/$p.svg" >>"$expected"
  for s in 16 22 24 32 48 64 128 256; do echo "/usr/share/icons/hicolor/${s}x${s}/apps/$p.png" >>"$expected"; done
done
echo "/usr/share/metainfo/io.github.pelorin.pelorin.metainfo.xml" >>"$expected"
echo "/usr/share/mime/packages/pelorin-ghost.xml" >>"$expected"
echo "/usr/share/doc/pelorin-suite/copyright" >>"$expected"
echo "/usr/share/doc/pelorin-suite/changelog.gz" >>"$expected"
sort -o "$expected" "$expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$scratch/files"
diff -u "$expected" "$scratch/files" || fail "the package's files differ from the expected list"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6multimedia6 libc6 qt6-qpa-plugins qt6-wayland \
            qt6-translations-l10n fonts-ipafont-gothic; do
  [[ ",$depends" == *[,\ ]$need[\ ,]* || ",$depends" == *[,\ ]$need ]] || fail "Depends lacks $need"
done
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"
version=$(dpkg-deb -f "$deb" Version)

# Debian's own checker, pedantic: errors and warnings fail; info and pedantic tags are shown.
if command -v lintian >/dev/null; then
  lintian --pedantic --display-info --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1
  status=$?
  cat "$scratch/lintian.log"
  [ $status -eq 0 ] || fail "lintian found errors or warnings"
  echo "lintian: no error, no warning"
else
  fail "lintian is not installed (make test-deps)"
fi

root=$scratch/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
export QT_QPA_PLATFORM=offscreen
export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/data XDG_CONFIG_HOME=$scratch/home/config
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"

for p in "${programs[@]}"; do
  out=$("$root/usr/bin/$p" --help 2>&1 </dev/null) || fail "$p --help exited with $?"
  [[ "$out" == *"$p"* ]] || fail "$p --help does not name the program: $out"
  [[ "$out" == *"--version"* ]] || fail "$p --help does not name --version"
  # The manual page holds every option the usage names, and the sections a reader looks for.
  page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/usr/share/man/man1/$p.1.gz" 2>"$scratch/man.err") || fail "man cannot show $p.1.gz"
  [ -s "$scratch/man.err" ] && { cat "$scratch/man.err" >&2; fail "man complains about $p.1.gz"; }
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES; do
    grep -q "^$section" <<<"$page" || fail "the manual page of $p lacks $section"
  done
  for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$out" | sort -u); do
    grep -q -- "$option" <<<"$page" || fail "the manual page of $p does not explain $option"
  done
  printed=$("$root/usr/bin/$p" --version 2>&1 </dev/null) || fail "$p --version exited with $?"
  [ "$printed" = "$p $version" ] || fail "$p --version printed \"$printed\", not \"$p $version\""
done
echo "--help, --version and the manual page: ${programs[*]}"

# The file types a desktop sees with the package's data: a ghost definition is its own type,
# an ordinary text file stays text/plain, and none of the programs takes over text/plain.
share=$root/usr/share
XDG_DATA_DIRS="$share:/usr/share" update-mime-database "$share/mime" 2>"$scratch/mime.err" || fail "update-mime-database failed"
[ -s "$scratch/mime.err" ] && { cat "$scratch/mime.err" >&2; fail "update-mime-database complains"; }
update-desktop-database "$share/applications" || fail "update-desktop-database failed"
printf 'PLG3:Pelorin-Ghost for Ver.3\r\nsakura=a\r\nunyu=b\r\n' >"$scratch/Ghost.txt"
printf 'milk\neggs\n' >"$scratch/shopping.txt"
asking() { env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID "$@"; }
with_system=$share:/usr/share
for c in "Ghost.txt text/x-pelorin-ghost" "shopping.txt text/plain"; do
  read -r file want <<<"$c"
  got=$(asking XDG_DATA_DIRS="$with_system" xdg-mime query filetype "$scratch/$file") || fail "xdg-mime query filetype failed"
  [ "$got" = "$want" ] || fail "$file is $got, not $want"
done
# Asked of the package's data alone, so that what this machine has installed does not answer.
ours=" $(cd "$share/applications" && echo *.desktop) "
default=$(asking XDG_DATA_DIRS="$share" xdg-mime query default text/plain)
[ -n "$default" ] && [[ "$ours" == *" $default "* ]] && fail "text/plain opens with $default"
default=$(asking XDG_DATA_DIRS="$share" xdg-mime query default text/x-pelorin-ghost)
case "$default" in vemmick.desktop | tablino.desktop | kavrel.desktop) ;; *) fail "a ghost definition opens with \"$default\"" ;; esac
for entry in vemmick tablino kavrel; do
  grep -q "^MimeType=.*text/x-pelorin-ghost;" "$share/applications/$entry.desktop" || fail "$entry does not open ghost definitions"
done
grep -l "text/plain" "$share"/applications/*.desktop && fail "a desktop entry claims text/plain"
echo "file types: definitions are text/x-pelorin-ghost (opened by $default), text stays text/plain"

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
