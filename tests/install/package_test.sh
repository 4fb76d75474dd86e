#!/usr/bin/env bash
# Installing and packaging: `cmake --install BUILD --prefix P` puts the programs in P/bin and their
# manual pages in P/share/man/man1, and the installed programs start; `cpack -G DEB` makes a
# Debian package that holds them, whose unpacked programs start too. The manual pages are checked
# with groff's warnings on, where groff is installed.
#   package_test.sh BUILD_DIR [MORE_PROGRAMS ...]   (keltra and mordax always)
set -euo pipefail
build="$(cd "$1" && pwd)"
shift
programs=(keltra mordax)
for more in "$@"; do [ -n "$more" ] && programs+=("$more"); done  # ctest passes "" for none
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
for program in "${programs[@]}"; do
  [ -x "$work/prefix/bin/$program" ] || fail "no $program in PREFIX/bin"
  [ -f "$work/prefix/share/man/man1/$program.1" ] || fail "no $program.1 in PREFIX/share/man/man1"
done
for program in keltra mordax; do
  version="$("$work/prefix/bin/$program" --version)" || fail "installed $program --version"
  [[ "$version" =~ ^$program\ [0-9] ]] || fail "installed $program --version: $version"
done

if command -v groff >/dev/null; then
  for page in "$work"/prefix/share/man/man1/*.1; do
    warnings="$(groff -man -Tutf8 -ww -z "$page" 2>&1)"
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  done
fi

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
debs=("$work"/package/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package: $(ls "$work/package")"
deb="${debs[0]}"
contents="$(dpkg-deb -c "$deb")"
for program in "${programs[@]}"; do
  grep -q " ./usr/bin/$program\$" <<<"$contents" || fail "the package lacks usr/bin/$program"
  grep -q " ./usr/share/man/man1/$program.1" <<<"$contents" || fail "the package lacks $program.1"
done
[ "$(dpkg-deb -f "$deb" Package)" = keltra ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[[ "$(dpkg-deb -f "$deb" Depends)" == *libncursesw6* ]] || fail "Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -x "$deb" "$work/root"
for program in keltra mordax; do
  "$work/root/usr/bin/$program" --version >/dev/null || fail "the packaged $program does not start"
  "$work/root/usr/bin/$program" --help | grep -q "Usage: $program" || fail "the packaged $program --help"
done
echo "install and package: ok ($(basename "$deb"))"
