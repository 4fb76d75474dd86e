#!/usr/bin/env bash
# Installing and packaging: `cmake --install BUILD --prefix P` puts the three programs in P/bin and
# their gzipped manual pages in P/share/man/man1, every program and page gives the build's
# version, and the installed programs start; `cpack -G DEB` makes a Debian package that holds
# them with the licence as its copyright file and a changelog of the package's own version, built
# hardened, that lintian passes without an error. The manual pages are checked with groff's
# warnings on.
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build="$(cd "$1" && pwd)"
version="$2"
programs=(keltra mordax keltra-survey)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in groff lintian readelf; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.sh lists its package)"
done

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
for program in "${programs[@]}"; do
  [ -x "$work/prefix/bin/$program" ] || fail "no $program in PREFIX/bin"
  page="$work/prefix/share/man/man1/$program.1.gz"
  [ -f "$page" ] || fail "no $program.1.gz in PREFIX/share/man/man1"
  answer="$("$work/prefix/bin/$program" --version)" || fail "installed $program --version"
  [ "$answer" = "$program $version" ] || fail "installed $program --version: '$answer', not '$program $version'"
  # The page's title line names the program and the version: .TH NAME 1 DATE "PROGRAM VERSION" ...
  title="$(zcat "$page" | sed -n '1s/^\.TH [^ ]* 1 "[^"]*" "\([^"]*\)".*/\1/p')"
  [ "$title" = "$program $version" ] || fail "$program.1 says '$title', not '$program $version'"
  warnings="$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)"
  [ -z "$warnings" ] || fail "$program.1: $warnings"
done

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
debs=("$work"/package/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package: $(ls "$work/package")"
deb="${debs[0]}"
[ "$(dpkg-deb -f "$deb" Package)" = keltra ] || fail "package name $(dpkg-deb -f "$deb" Package)"
depends="$(dpkg-deb -f "$deb" Depends)"
[[ "$depends" == *libc6* && "$depends" == *libncursesw6* ]] || fail "Depends lacks the libraries: $depends"
contents="$(dpkg-deb -c "$deb")"
if grep -Eq ' \./usr/(include|lib)/' <<<"$contents"; then
  fail "the programs' package holds a library or headers"
fi
package_version="$(dpkg-deb -f "$deb" Version)"
[[ "$package_version" == "$version"-* ]] || fail "package version $package_version is not $version-REVISION"
dpkg-deb -x "$deb" "$work/root"
doc="$work/root/usr/share/doc/keltra"
changelog_version="$(zcat "$doc/changelog.Debian.gz" | sed -n '1s/^keltra (\([^)]*\)).*/\1/p')"
[ "$changelog_version" = "$package_version" ] ||
  fail "packaging/changelog's first entry is '$changelog_version', the package $package_version"
grep -q "^License: Expat$" "$doc/copyright" || fail "the copyright file names no Expat licence"
for program in "${programs[@]}"; do
  binary="$work/root/usr/bin/$program"
  "$binary" --version >/dev/null || fail "the packaged $program does not start"
  # Hardened: position-independent, relro with immediate binding, fortified calls. (Each readelf's
  # output is read whole: grep -q ending a pipe early would fail it under pipefail.)
  header="$(readelf -h "$binary")" segments="$(readelf -l "$binary")" dynamic="$(readelf -d "$binary")"
  symbols="$(readelf --dyn-syms -W "$binary")"
  grep -q 'Type: *DYN' <<<"$header" || fail "$program is not position-independent"
  grep -q GNU_RELRO <<<"$segments" || fail "$program has no relro segment"
  grep -Eq 'BIND_NOW|FLAGS.* NOW' <<<"$dynamic" || fail "$program is not bound at once (-z now)"
  grep -q '__[a-z0-9]*_chk@' <<<"$symbols" || fail "$program calls no fortified function"
done

# lintian's errors fail; its warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian reports errors on $(basename "$deb")"; }
[ -s "$work/lintian.log" ] && sed 's/^/lintian: /' "$work/lintian.log"
echo "install and package: ok ($(basename "$deb"))"
