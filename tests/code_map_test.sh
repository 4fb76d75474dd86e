#!/usr/bin/env bash
# CODE-MAP.md names every tracked file of the repository, and every file it names is there.
# A file is named by its path, or by a tail of it that no other file shares (`lib.sh`,
# `engine/spline_test.cc`; `main.cc` alone names none of the four), or by `STEM.*` for its
# stem (`odd_files.*` names odd_files.h and odd_files.cc). A header names the source beside it
# (`spline.h` names spline.cc too; the engine's header in engine/include/keltra or its detail/
# names its source in engine/src). The fuzzers' seeds and kept finds and the guide's pictures
# are named by their folder.
# Skipped (status 77) where the source tree is no git checkout, as in an unpacked release.
# Usage: code_map_test.sh [SOURCE_DIR]
set -euo pipefail
source_dir="$(cd "${1:-$(dirname "$0")/..}" && pwd -P)"

skip() {
  echo "SKIP: $*"
  exit 77
}
command -v git >/dev/null 2>&1 || skip "git is not installed"
top="$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" ||
  skip "$source_dir is no git checkout"
[ "$(cd "$top" && pwd -P)" = "$source_dir" ] ||
  skip "$source_dir is not the top of its git checkout"
[ -f "$source_dir/CODE-MAP.md" ] || { echo "FAIL: no CODE-MAP.md in $source_dir" >&2; exit 1; }

cd "$source_dir"
# A file removed in the working tree but not yet committed is no longer the map's business.
deleted="$(git -c core.quotePath=false ls-files --deleted)"
git -c core.quotePath=false ls-files | awk -v deleted="$deleted" '
  BEGIN { split(deleted, gone, "\n"); for (i in gone) removed[gone[i]] = 1 }
  # The map, split into words of path characters; a full stop or comma ending a sentence is
  # no part of a word.
  FNR == NR {
    line = $0
    while (match(line, /[A-Za-z0-9_.\/*+-]+/)) {
      word = substr(line, RSTART, RLENGTH)
      line = substr(line, RSTART + RLENGTH)
      sub(/^\.\//, "", word)
      if (word !~ /\.\*$/) sub(/[.,]+$/, "", word)
      if (word != "") named[word] = 1
    }
    next
  }
  # The tracked files.
  !($0 in removed) {
    files[++count] = $0
    tracked[$0] = 1
    for (rest = $0; ; ) {
      tailCount[rest]++
      if (!sub(/^[^\/]*\//, "", rest)) break
    }
    module = stem($0)
    if (module != "" && !(module in modules)) {
      modules[module] = 1
      for (rest = module; ; ) {
        stemCount[rest ".*"]++
        if (!sub(/^[^\/]*\//, "", rest)) break
      }
    }
  }
  END {
    split("tests/fuzz/corpus/ tests/fuzz/regressions/ docs/pictures/", folders, " ")
    failed = 0
    for (i = 1; i <= count; i++) {
      if (!is_named(files[i])) {
        print "FAIL: CODE-MAP.md does not name " files[i] > "/dev/stderr"
        failed = 1
      }
    }
    # The other way: a source, script or page that the map names is one file of the repository.
    for (word in named) {
      if (word !~ /\.(h|cc|sh|md|txt|1|\*)$/ || (word in tracked)) continue
      found = (word ~ /\.\*$/) ? stemCount[word] : tailCount[word]
      if (found == 0) {
        print "FAIL: CODE-MAP.md names " word ", which is no file here" > "/dev/stderr"
        failed = 1
      } else if (found > 1) {
        print "FAIL: CODE-MAP.md names " word ", which " found " files end with;" \
          " give more of its path" > "/dev/stderr"
        failed = 1
      }
    }
    exit failed
  }
  # The path without its extension; "" when its file name has none.
  function stem(path,    s) {
    s = path
    return sub(/\.[^.\/]+$/, "", s) ? s : ""
  }
  # Whether the map holds `path`, or a tail of it that no other file shares.
  function tail_named(path,    rest) {
    for (rest = path; ; ) {
      if ((rest in named) && (tailCount[rest] == 1 || rest == path)) return 1
      if (!sub(/^[^\/]*\//, "", rest)) return 0
    }
  }
  function is_named(path,    f, folder, module, rest) {
    for (f = 1; f in folders; f++) {
      folder = folders[f]
      if (index(path, folder) == 1 && ((folder in named) || (last_folder(folder) in named)))
        return 1
    }
    if (tail_named(path)) return 1
    module = stem(path)
    if (module == "") return 0
    for (rest = module; ; ) {
      if (((rest ".*") in named) && stemCount[rest ".*"] == 1) return 1
      if (!sub(/^[^\/]*\//, "", rest)) break
    }
    if (path !~ /\.cc$/) return 0
    if (((module ".h") in tracked) && tail_named(module ".h")) return 1
    # The engine keeps its headers apart: engine/src/X.cc goes with engine/include/keltra/X.h,
    # or with engine/include/keltra/detail/X.h for its private ones.
    if (index(module, "engine/src/") != 1) return 0
    rest = "engine/include/keltra/" substr(module, length("engine/src/") + 1) ".h"
    if ((rest in tracked) && tail_named(rest)) return 1
    rest = "engine/include/keltra/detail/" substr(module, length("engine/src/") + 1) ".h"
    return (rest in tracked) && tail_named(rest)
  }
  # "docs/pictures/" -> "pictures/", as the map names a folder under its parent.
  function last_folder(folder,    name) {
    name = folder
    sub(/\/$/, "", name)
    sub(/^.*\//, "", name)
    return name "/"
  }
' CODE-MAP.md -
