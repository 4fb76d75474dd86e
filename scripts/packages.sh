# The Debian packages that building and testing need, and the routine that installs those missing.
# Sourced by run.sh, test.sh and .ci/run. The lists hold everything beyond a minimal Debian
# (debootstrap's minbase), compiler and CMake included. Ninja is used when present, never
# required. KELTRA_JOBS sets the build's parallel jobs (default: every processor).

# What building KELTRA, MORDAX and keltra-survey needs (a build without the tests: run.sh's).
KELTRA_BUILD_PACKAGES=(g++ cmake make pkg-config libncurses-dev libpng-dev libfreetype-dev
  fonts-dejavu-core nlohmann-json3-dev)
# What the tests in real terminals need: an X server, xterm, mlterm and kitty, a scalable font (for
# xterm's 16-point case), the tools that drive and photograph them, and Xlib for the tool that
# watches a window's frames. CI installs them (.ci/run); without them those tests are skipped.
KELTRA_X11_TEST_PACKAGES=(xterm mlterm kitty xvfb xdotool imagemagick fonts-dejavu-core libx11-dev)
# What the whole test suite needs beyond the build; clang-format checks the sources' layout;
# chromium and poppler-utils render the HTML report to a screenshot and printed pages; cpack
# finds the Debian package's dependencies with dpkg-dev and file, and lintian checks the package;
# the Python module keltra is built with python3-dev and python3-pybind11 and tested with
# python3-numpy and python3-pytest.
KELTRA_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev tmux procps groff-base clang-format
  lintian dpkg-dev file chromium poppler-utils python3-dev python3-pybind11 python3-numpy
  python3-pytest)

# install_missing PACKAGE ...: installs with apt-get those of the packages that are not installed,
# through sudo when not root, and says which before it does.
install_missing() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "Not a Debian system: make sure these (or your system's equivalents) are installed: $*" >&2
    return 0
  fi
  local need=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q ' installed$' ||
      need+=("$package")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    # Without sudo, or with a sudo that refuses this user (not in sudoers, no password), the
    # command to run as root instead.
    if ! command -v sudo >/dev/null 2>&1 || ! sudo -v; then
      echo "These Debian packages are missing: ${need[*]}" >&2
      echo "Install them as root: apt-get install --no-install-recommends ${need[*]}" >&2
      return 1
    fi
    as_root=(sudo)
  fi
  echo "Installing the Debian packages that are missing: ${need[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${need[@]}"
}

# configure_build DIR CMAKE_ARGUMENT ...: configures a build folder with Ninja when it is there and
# with Unix Makefiles otherwise; a folder configured before keeps its generator.
configure_build() {
  local dir="$1"
  shift
  local generator=()
  if [ ! -f "$dir/CMakeCache.txt" ] && [ -z "${CMAKE_GENERATOR:-}" ]; then
    if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); else generator=(-G "Unix Makefiles"); fi
  fi
  cmake -S "$KELTRA_SOURCE" -B "$dir" "${generator[@]}" "$@" >/dev/null
}

KELTRA_SOURCE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KELTRA_JOBS="${KELTRA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
