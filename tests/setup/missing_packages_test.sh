#!/usr/bin/env bash
# scripts/packages.sh's install_missing for a user who is not root, on stand-ins for dpkg-query,
# id, sudo and apt-get: without sudo, and with a sudo that refuses the user, it installs nothing
# and names the command to run as root; with a sudo that lets the user in, it installs the
# missing packages (and no recommended ones); with nothing missing it does nothing.
#   missing_packages_test.sh
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# stand_ins SUDO INSTALLED: a bin folder of stand-ins; SUDO is none, refuses or lets-in;
# INSTALLED the packages dpkg-query reports installed. apt-get records its arguments.
stand_ins() {
  local bin="$work/bin-$1" sudo="$1" installed="$2"
  rm -rf "$bin"
  mkdir -p "$bin"
  printf '#!/bin/sh\necho 1000\n' >"$bin/id"
  printf '#!/bin/sh\nfor p in %s; do [ "$p" = "$3" ] && echo "install ok installed" && exit 0; done\nexit 1\n' \
    "$installed" >"$bin/dpkg-query"
  printf '#!/bin/sh\necho "apt-get $*" >>"%s/apt.log"\n' "$work" >"$bin/apt-get"
  case "$sudo" in
    refuses) printf '#!/bin/sh\necho "me is not in the sudoers file." >&2\nexit 1\n' >"$bin/sudo" ;;
    lets-in) printf '#!/bin/sh\n[ "$1" = -v ] && exit 0\n"$@"\n' >"$bin/sudo" ;;
  esac
  chmod +x "$bin"/*
  # Only the stand-ins and what a shell needs: no real sudo or apt-get can be reached.
  for tool in bash sh env grep cat dirname; do ln -sf "$(command -v "$tool")" "$bin/$tool"; done
  echo "$bin"
}

# check SUDO INSTALLED WANT_STATUS WANT_STDERR WANT_APT: runs install_missing g++ cmake.
check() {
  local sudo="$1" installed="$2" want_status="$3" want_err="$4" want_apt="$5" bin status=0
  bin="$(stand_ins "$sudo" "$installed")"
  rm -f "$work/apt.log"
  PATH="$bin" bash -c "source '$source_dir/scripts/packages.sh' && install_missing g++ cmake" \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
  [ "$status" = "$want_status" ] || fail "sudo $sudo: status $status, not $want_status: $(cat "$work/err")"
  [ -z "$want_err" ] || grep -qF -- "$want_err" "$work/err" || fail "sudo $sudo: no '$want_err' in: $(cat "$work/err")"
  local apt=""
  [ -f "$work/apt.log" ] && apt="$(cat "$work/apt.log")"
  [[ "$apt" == *"$want_apt"* ]] && { [ -n "$want_apt" ] || [ -z "$apt" ]; } ||
    fail "sudo $sudo: apt-get ran as '$apt', expected '${want_apt:-nothing}'"
}

hint="Install them as root: apt-get install --no-install-recommends g++ cmake"
check none "" 1 "$hint" ""
check refuses "" 1 "$hint" ""
check refuses "g++" 1 "apt-get install --no-install-recommends cmake" ""
check lets-in "" 0 "" "apt-get install -y -qq --no-install-recommends g++ cmake"
check none "g++ cmake" 0 "" ""
echo "missing packages: ok"
