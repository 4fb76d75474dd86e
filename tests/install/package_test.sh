#!/usr/bin/env bash
# Installing and packaging: `cmake --install BUILD --prefix P` puts the three programs in P/bin and
# their gzipped manual pages in P/share/man/man1, every program and page gives the build's
# version, and the installed programs start; `cpack -G DEB` makes a Debian package that holds
# them with the licence as its copyright file and a changelog of the package's own version, built
# hardened, that lintian passes without an error, and python3-keltra, the Python module, where it
# was built. The manual pages are checked with groff's warnings on.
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
deb="$(ls "$work"/package/keltra_*.deb 2>/dev/null || true)"
[ -f "$deb" ] || fail "cpack made no package keltra: $(ls "$work/package")"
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

# The Python module, where the build made it, is its own package, python3-keltra: in Debian's
# place for Python 3 modules, depending on the interpreter and NumPy, and importable from there.
python_deb="$(ls "$work"/package/python3-keltra_*.deb 2>/dev/null || true)"
if [ -f "$build/python/keltra/__init__.py" ]; then
  [ -f "$python_deb" ] || fail "cpack made no package python3-keltra: $(ls "$work/package")"
  [ "$(dpkg-deb -f "$python_deb" Version)" = "$package_version" ] || fail "python3-keltra's version"
  python_depends="$(dpkg-deb -f "$python_deb" Depends)"
  [[ "$python_depends" == *"python3 (>="* && "$python_depends" == *python3-numpy* ]] ||
    fail "python3-keltra's Depends lacks python3 or python3-numpy: $python_depends"
  dpkg-deb -x "$python_deb" "$work/python-root"
  [ -f "$work/python-root/usr/share/doc/python3-keltra/copyright" ] || fail "python3-keltra has no copyright file"
  answer="$(cd "$work" && PYTHONPATH="$work/python-root/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
    'import keltra; print(len(keltra.exact_response(keltra.Earth([10, 100], [2]), keltra.wenner([1, 10]))))')" ||
    fail "the packaged module keltra does not import from usr/lib/python3/dist-packages"
  [ "$answer" = 2 ] || fail "the packaged module keltra answers '$answer'"
  lintian --fail-on error --tag-display-limit 0 "$python_deb" >"$work/lintian-python.log" 2>&1 ||
    { cat "$work/lintian-python.log"; fail "lintian reports errors on $(basename "$python_deb")"; }
  [ -s "$work/lintian-python.log" ] && sed 's/^/lintian: /' "$work/lintian-python.log"
fi
echo "install and package: ok ($(cd "$work/package" && echo *.deb))"
