#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format: prints what clang-format would change and
# fails when anything would. Skipped, with a message, where clang-format is not installed (Debian
# package clang-format). To apply the layout: scripts/check_format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
# The folders whose sources follow the layout.
folders=(engine platform kelsub keltra mordax survey tests bench)

# Versions lay code out differently: the layout is clang-format 14's (Debian 12's clang-format).
formatter="$(command -v clang-format-14 || true)"
if [ -z "$formatter" ] && clang-format --version 2>/dev/null | grep -q 'version 14\.'; then
  formatter=clang-format
fi
if [ -z "$formatter" ]; then
  echo "SKIPPED: the layout check needs clang-format 14 (Debian package clang-format)"
  exit 0
fi
mapfile -d '' sources < <(find "${folders[@]}" -type f \( -name '*.cc' -o -name '*.h' \) -print0 | sort -z)
if [ "${1:-}" = --fix ]; then
  "$formatter" -i "${sources[@]}"
  exit 0
fi
if ! "$formatter" --dry-run -Werror "${sources[@]}"; then
  echo "FAIL: the sources above do not follow .clang-format (scripts/check_format.sh --fix applies it)" >&2
  exit 1
fi
echo "The ${#sources[@]} sources in ${folders[*]} follow .clang-format"
