#!/usr/bin/env bash
# The README's two commands on a fresh machine. Builds a minimal Debian root with debootstrap
# (minbase) that holds git alone beyond it, as a newcomer's bare machine does, clones the
# repository's committed HEAD into it and runs there, from that clean clone:
#   1. ./run.sh in an 80 x 25 terminal (tmux on the host): it must install what is missing, build,
#      and show KELTRA's title screen; the test then quits KELTRA through its menus (status 0);
#      the README's `cmake --install build --prefix ~/.local` then installs all three programs
#      and their pages, and they start from PATH;
#   2. ./test.sh: it must pass (on a fresh copy of the root);
#   3. then the Debian package of the last build (run.sh's with --skip-tests): cpack -G DEB, and
#      apt installs it into a fresh root without build tools, where the programs and manual
#      pages are there and start.
# Run by hand, as root (debootstrap, chroot, mounts in a mount namespace of its own), with the
# Debian mirror in reach. Prints the time of each step: with KELTRA_JOBS=4 on a busy machine,
# run.sh about 4 minutes (65 packages), test.sh about 20 (397 packages). The builds inside use
# KELTRA_JOBS processors (default: all).
#   tests/setup/fresh_machine.sh [--keep] [--work DIR] [--mirror URL] [--skip-tests]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
suite=bookworm
mirror="${KELTRA_MIRROR:-http://deb.debian.org/debian}"
# All a newcomer has beyond minbase is git, to clone with; everything else the README's commands
# must install themselves.
fresh_packages=git

# --enter ROOT COMMAND: runs COMMAND in the clone inside ROOT, in a mount namespace of its own so
# that the mounts end with it.
if [ "${1:-}" = "--enter" ]; then
  root="$2"
  shift 2
  exec unshare --mount --fork -- bash -c '
    set -e
    root="$1"; shift
    mount --make-rprivate /
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/tmp"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-xterm}" \
      ${KELTRA_JOBS:+KELTRA_JOBS=$KELTRA_JOBS} \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      bash -c "cd /root/keltra && $*"' enter "$root" "$@"
fi

keep=0 work="" run_tests=1
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1 ;;
    --work) work="$2"; shift ;;
    --mirror) mirror="$2"; shift ;;
    --skip-tests) run_tests=0 ;;
    *) echo "usage: $0 [--keep] [--work DIR] [--mirror URL] [--skip-tests]" >&2; exit 2 ;;
  esac
  shift
done

[ "$(id -u)" -eq 0 ] || { echo "fresh_machine: run as root (debootstrap and chroot need it)" >&2; exit 1; }
for tool in debootstrap tmux unshare; do
  command -v "$tool" >/dev/null || { echo "fresh_machine: needs $tool (apt-get install debootstrap tmux)" >&2; exit 1; }
done
[ -n "$work" ] || work="$(mktemp -d /var/tmp/keltra-fresh-XXXXXX)"
mkdir -p "$work"
fresh="$work/fresh"  # as debootstrap left it; each command gets a copy of its own
root="$work/root"
socket="keltra-fresh-$$"
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  if [ "$keep" -eq 0 ]; then rm -rf "$work"; else echo "kept: $work"; fi
}
trap cleanup EXIT

started=$SECONDS
step() { printf '[%4ds] %s\n' "$((SECONDS - started))" "$*"; }
fail() { step "FAIL: $*"; exit 1; }

step "debootstrap $suite ($fresh_packages) into $fresh"
if [ ! -x "$fresh/usr/bin/git" ]; then
  debootstrap --variant=minbase --include="$fresh_packages" "$suite" "$fresh" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || { tail -20 "$work/debootstrap.log"; fail "debootstrap"; }
fi
for missing in g++ cmake make pkg-config ninja tmux; do
  chroot "$fresh" sh -c "command -v $missing" >/dev/null && fail "the fresh root already has $missing"
done

# A copy of the fresh root with a clean clone of the committed HEAD in /root/keltra.
fresh_copy() {
  rm -rf "$root"
  cp -a "$fresh" "$root"
  git clone --quiet --no-local "$repo" "$root/root/keltra"
}
step "clean clones of $(git -C "$repo" rev-parse --short HEAD)"
fresh_copy

step "1. ./run.sh in a terminal: install, build, start KELTRA"
status="$work/run.status"
rm -f "$status"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "sleep 1; bash '$here/fresh_machine.sh' --enter '$root' ./run.sh; echo \$? > '$status'" ||
  fail "cannot start tmux"
# All that the pane shows, the installing and building before KELTRA, is kept in the log (the
# pane waits a second for it).
tmux -L "$socket" pipe-pane -t 0 "cat >> '$work/run.log'"
screen() { tmux -L "$socket" capture-pane -p -t 0 2>/dev/null || true; }
wait_for() {
  local text="$1" seconds="$2" deadline=$((SECONDS + $2))
  until screen | grep -qF -- "$text"; do
    if [ -s "$status" ] || [ "$SECONDS" -ge "$deadline" ]; then
      echo "--- screen ---"; screen; echo "--- run.log (end) ---"; tail -30 "$work/run.log"
      fail "no '$text' within ${seconds}s"
    fi
    sleep 0.2
  done
}
version="$(sed -n 's/^project(keltra VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")"
wait_for "Version $version" 1200
step "   KELTRA's title screen is up"
keys() { tmux -L "$socket" send-keys -t 0 "$@"; }
keys Space; wait_for "DISK-DRIVE MENU" 10
keys c; wait_for "MAIN MENU" 10
keys 4; wait_for "Are you sure you want to QUIT" 10
keys y
for _ in $(seq 1 100); do [ -s "$status" ] && break; sleep 0.1; done
[ "$(cat "$status" 2>/dev/null)" = 0 ] || fail "./run.sh ended with status $(cat "$status" 2>/dev/null)"
grep -q "Installing the Debian packages that are missing" "$work/run.log" ||
  fail "./run.sh did not say what it installs"
step "   $(grep -m1 'Installing the Debian packages' "$work/run.log")"
step "   KELTRA quit with status 0"
# The README's install line for one user, straight after run.sh: all three programs and their
# pages land in ~/.local, and the programs start from PATH as the README's line sets it.
if ! bash "$here/fresh_machine.sh" --enter "$root" 'cmake --install build --prefix ~/.local >/dev/null &&
    export PATH="$HOME/.local/bin:$PATH" && keltra --version && mordax --version &&
    keltra-survey --version && ls ~/.local/share/man/man1/keltra.1.gz ~/.local/share/man/man1/mordax.1.gz \
      ~/.local/share/man/man1/keltra-survey.1.gz >/dev/null' >"$work/install.log" 2>&1 </dev/null; then
  cat "$work/install.log"
  fail "cmake --install build --prefix ~/.local after ./run.sh"
fi
step "   cmake --install build --prefix ~/.local: $(tr '\n' ' ' <"$work/install.log")"

if [ "$run_tests" -eq 1 ]; then
  step "2. ./test.sh"
  fresh_copy
  if ! bash "$here/fresh_machine.sh" --enter "$root" ./test.sh >"$work/test.log" 2>&1 </dev/null; then
    tail -40 "$work/test.log"
    fail "./test.sh"
  fi
  grep -E "tests passed|tests failed" "$work/test.log" | sed 's/^/   /'
  step "   ./test.sh passed"
fi

step "3. the Debian package: cpack -G DEB, then apt installs it into a root without build tools"
# As the README says: dpkg-dev and file first (test.sh has installed them, run.sh has not).
bash "$here/fresh_machine.sh" --enter "$root" 'apt-get install -y -qq --no-install-recommends dpkg-dev file >/dev/null &&
    cd build && cpack -G DEB >/dev/null' \
  >"$work/package.log" 2>&1 </dev/null || { cat "$work/package.log"; fail "cpack -G DEB"; }
debs=("$root"/root/keltra/build/keltra_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no package"
deb="$(basename "${debs[0]}")"
mv "${debs[0]}" "$work/$deb"
rm -rf "$root"
cp -a "$fresh" "$root"
mv "$work/$deb" "$root/root/"
mkdir -p "$root/root/keltra"
if ! bash "$here/fresh_machine.sh" --enter "$root" "apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /root/$deb >/dev/null &&
    keltra --version && mordax --version && keltra-survey --version &&
    test -f /usr/share/man/man1/keltra.1.gz && test -f /usr/share/doc/keltra/copyright &&
    ! command -v g++" >>"$work/package.log" 2>&1 </dev/null; then
  cat "$work/package.log"
  fail "the package"
fi
sed 's/^/   /' "$work/package.log"
step "fresh machine: ok"
