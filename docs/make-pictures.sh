#!/usr/bin/env bash
# Makes the guide's pictures again from the real programs: drives KELTRA and MORDAX in tmux
# through the survey that docs/GUIDE.md tells, puts the screens they show (as text) into the guide
# between its "<!-- screen: NAME -->" and "<!-- end -->" marks, keeps KELTRA's own screen dumps
# of the plots (PNG, through its printer) as docs/pictures/*.png, photographs the results plot in
# a real xterm for the README (where Xvfb, xterm, xdotool and ImageMagick are), and draws the
# section and the report (its screenshot in chromium) with keltra-survey when it is built. Run it
# again when a screen changes.
#   docs/make-pictures.sh [BIN_DIR]    (default build/bin; builds nothing itself)
set -euo pipefail
docs="$(cd "$(dirname "$0")" && pwd)"
bin="$(cd "${1:-$docs/../build/bin}" && pwd)"
[ -x "$bin/keltra" ] && [ -x "$bin/mordax" ] || { echo "build first: ./run.sh or ./test.sh" >&2; exit 1; }
source "$docs/../tests/tmux/lib.sh"
TMUX_TEST_TIMEOUT=30

work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT
mkdir -p "$docs/pictures" "$work/screens"
cd "$work"

# keep NAME: the screen as it stands, for the guide's mark NAME.
keep() { tmux_screen "$1" | sed 's/[[:space:]]*$//' >"$work/screens/$2.txt"; }

tmux_start k KELTRA_DRIVES="C=$work" KELTRA_PRINTER="$work/printer.txt" KELTRA_DISPLAY=E \
  KELTRA_GRAPHICS=cells -- "$bin/keltra"
tmux_wait_any k "Press Any Key to Continue"
keep k title
tmux_keys k Space
tmux_wait_any k "to SAVE or RETRIEVE DATA from:"
tmux_keys k c
tmux_wait_any k "4.  QUIT."
keep k main-menu
tmux_keys k 1
tmux_wait_any k "Type name of  SURVEY AREA  <ENTER>:"
tmux_type k "North Valley"
tmux_keys k Enter
tmux_wait_any k "wish to create a new one ? (Y/N)"
tmux_keys k y

# sounding NUMBER "SPACINGS" "RESISTIVITIES" PRINT: types one field sounding in metres, saves it,
# digitizes and interprets it and saves the layering; PRINT=y prints both listings and dumps.
sounding() {
  local number="$1" spacings="$2" resistivities="$3" print="$4" first="${5:-}"
  tmux_wait_any k "Electrode spacings: in Feet or Meters ? (F/M)"
  tmux_keys k m
  tmux_wait_any k "NUMBER  <ENTER>:"
  tmux_type k "$number"
  tmux_keys k Enter
  tmux_wait_any k "DATA ENTRY MENU"
  [ -n "$first" ] && keep k data-entry-menu
  tmux_keys k 1
  tmux_wait_any k "Type (a) values"
  for a in $spacings 0; do tmux_type k "$a"; tmux_keys k Enter; done
  tmux_wait_any k "Type  APP. RESISTIVITY"
  for r in $resistivities 0; do tmux_type k "$r"; tmux_keys k Enter; done
  tmux_wait_any k "C  to Continue"
  [ -n "$first" ] && keep k entry-table
  tmux_keys k c
  tmux_wait_any k "CURVE LOOKS OK ? (Y/N/<Esc>)"
  tmux_keys k y
  tmux_wait_any k "Save this Sounding ? (Y/N/<Esc>)"
  tmux_keys k y
  tmux_wait_any k "Modify sounding number"
  tmux_keys k n
  tmux_wait_any k "saved as:"
  tmux_keys k Space
  tmux_wait_any k "ENTER another sounding ? (Y/N/<Esc>)"
  tmux_keys k n
  tmux_wait_any k "LIST field data & DUMP GRAPHICS on printer ?"
  tmux_keys k "$print"
  if [ "$print" = y ]; then
    tmux_wait_any k "Make sure printer is on"
    tmux_keys k Enter
  fi
  tmux_wait_any k "Save DIGITIZED  curve ?"
  tmux_keys k y
  tmux_wait_any k "Modify sounding number"
  tmux_keys k n
  tmux_wait_any k "saved as:"
  tmux_keys k Space
  tmux_wait_any k "Do You wish to use any of the following options ? (Y/N)"
  [ -n "$first" ] && keep k options
  tmux_keys k n
  # The finished working screen stays up a moment before the plot: time enough to keep it.
  if [ -n "$first" ]; then
    tmux_wait_any k "RMS% TO FIELD CURVE =" 120
    keep k working
  fi
  tmux_wait_any k "SAVE LAYERING ? (Y/N/<Esc>)" 120
  tmux_keys k y
  tmux_wait_any k "saved as:"
  tmux_keys k Space
  tmux_wait_any k "LIST RESULTS & DUMP GRAPHICS on printer ?"
  tmux_keys k "$print"
  if [ "$print" = y ]; then
    tmux_wait_any k "Make sure printer is on"
    tmux_keys k Enter
  fi
  tmux_wait_any k "Do you wish to:"
  [ -n "$first" ] && keep k next-action
  return 0
}

# Three soundings along a line: a conductive layer under a resistive cover, thinning eastwards.
sounding 12 "1 2 3 5 8 12 20 30 50 80" "120 118 112 100 80 62 48 42 45 52" y first
tmux_keys k 1
sounding 13 "1 2 3 5 8 12 20 30 50 80" "130 126 115 92 70 55 47 46 52 62" n
tmux_keys k 1
sounding 14 "1 2 3 5 8 12 20 30 50 80" "140 131 112 84 63 52 50 54 63 75" n
tmux_keys k 6
tmux_wait_any k "Are you sure you want to QUIT ?"
tmux_keys k y
tmux_kill k

dumps=("$work"/printer-*.png)
[ ${#dumps[@]} -ge 2 ] || fail "KELTRA made ${#dumps[@]} screen dumps, not 2"
cp "${dumps[0]}" "$docs/pictures/field-curve.png"
cp "${dumps[1]}" "$docs/pictures/interpretation.png"
tr -d '\r' <"$work/printer.txt" | sed 's/[[:space:]]*$//' >"$work/screens/printer.txt"

# The README's picture: sounding 12 loaded and interpreted again in a real xterm (a VT340's sixel
# pictures) on a virtual X display, its window photographed at the results plot. The keys are
# sent at a pace, as a person types: xterm's screen cannot be read back as text.
xterm_picture() {
  local tool
  for tool in Xvfb xterm xdotool import; do
    command -v "$tool" >/dev/null 2>&1 || {
      echo "$tool is not installed: docs/pictures/xterm-results.png is left as it is"
      return 0
    }
  done
  mkfifo "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  local xvfb=$! number window="" i
  read -r -t 10 number <"$work/display" || { kill "$xvfb"; echo "Xvfb did not start"; return 1; }
  env -u TMUX DISPLAY=":$number" KELTRA_DRIVES="C=$work" KELTRA_PRINTER="$work/xterm-printer.txt" \
    LANG=C.UTF-8 xterm -ti vt340 -fa 'DejaVu Sans Mono' -fs 11 -geometry 80x25+0+0 -b 0 -bw 0 \
    -xrm 'XTerm*maxGraphicSize: 2000x2000' -e "$bin/keltra" &
  local xterm=$!
  for i in $(seq 100); do
    window="$(DISPLAY=":$number" xdotool search --onlyvisible --pid "$xterm" 2>/dev/null | head -1)" || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  sleep 2  # KELTRA has asked the terminal what it shows and is at its title
  x() { DISPLAY=":$number" "$@"; }
  press() { x xdotool key "$@"; sleep 0.5; }
  line() { x xdotool type --delay 30 "$1"; x xdotool key Return; sleep 0.5; }
  x xdotool mousemove 40 40  # the keys go to the window under the pointer
  press space; press c; press 2; line "North Valley"; line 12; press f  # load NORT12.FLD
  sleep 1; press y; sleep 1; press y; press n                         # the review, no listing
  sleep 2; press n; sleep 1; press n                                  # no DGT saved, no options
  sleep 6  # the interpretation, and its working screen's two seconds
  x import -window "$window" "$docs/pictures/xterm-results.png"
  kill "$xterm" "$xvfb" 2>/dev/null || true
  wait "$xterm" "$xvfb" 2>/dev/null || true
  echo "xterm: docs/pictures/xterm-results.png"
}
xterm_picture

# MORDAX over the survey area KELTRA saved.
printf '20 30 45 70 100\n' >"$work/contval.dat"
tmux_start m KELTRA_DRIVES="C=$work" KELTRA_PRINTER="$work/mordax-printer.txt" -- "$bin/mordax"
tmux_wait_any m "PRINTER OUTPUT? (Y/N)"
tmux_keys m n
tmux_wait_any m "type letter of DISK DRIVE"
tmux_keys m c
tmux_wait_any m "CHANGE DRIVE"
tmux_keys m Enter
tmux_wait_any m "NORT12.LYR"
keep m mordax-files
tmux_keys m Enter
tmux_wait_any m "DEPTH IN    CONTOUR"
keep m mordax-depths
tmux_kill m

# keltra-survey's section of the three soundings, and its table of the same survey interpreted
# again (a dry run: the LYR files KELTRA saved stay as they are).
if [ -x "$bin/keltra-survey" ]; then
  # As an 80-column terminal shows it, which the guide asks for.
  COLUMNS=80 "$bin/keltra-survey" interpret --dry-run -j 1 "$work/NORTHVAL" 2>/dev/null |
    sed 's/[[:space:]]*$//' >"$work/screens/survey-table.txt"
  "$bin/keltra-survey" section "$work/NORTHVAL" --force -o "$docs/pictures/section.png"
  echo "section: docs/pictures/section.png"
  # A profile with a fault, a gap and a sounding to check, made from exact curves.
  if [ -x "$bin/survey-fixture" ]; then
    "$bin/survey-fixture" --profile "$work/PROFILE"
    "$bin/keltra-survey" interpret -j 1 "$work/PROFILE" >/dev/null 2>&1 || true
    printf '30 60 100 200 400 700\n' >"$work/profile-contours.dat"
    "$bin/keltra-survey" section "$work/PROFILE" --positions "$work/PROFILE/profile.csv" \
      --contours "$work/profile-contours.dat" \
      --title "A profile with a fault, a gap and a sounding to check" \
      --force -o "$docs/pictures/section-profile.png"
    echo "section: docs/pictures/section-profile.png"
  fi
  # The report of the same survey, as headless chromium shows its top: header, figures, table
  # and the first panel.
  SOURCE_DATE_EPOCH="$(date -u -d 2026-12-31 +%s)" \
    "$bin/keltra-survey" report "$work/NORTHVAL" -o "$work/report.html" || true
  if command -v chromium >/dev/null 2>&1; then
    sandbox=()
    [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
    chromium --headless --disable-gpu --disable-quic --no-first-run \
      --disable-background-networking --disable-component-update --disable-sync \
      --user-data-dir="$work/chromium" "${sandbox[@]}" --window-size=1000,2160 \
      --screenshot="$docs/pictures/report.png" "file://$work/report.html" >/dev/null 2>&1
    echo "report: docs/pictures/report.png"
    # A line of 150 soundings with a fault, interpreted by the blocky method: the section and the
    # pseudosection at the page's width, where bars, numbers and labels must still read.
    if [ -x "$bin/survey-fixture" ]; then
      "$bin/survey-fixture" --line 150 "$work/LINE"
      "$bin/keltra-survey" interpret "$work/LINE" --method blocky --json "$work/line.json" \
        >/dev/null 2>&1 || true
      SOURCE_DATE_EPOCH="$(date -u -d 2026-12-31 +%s)" \
        "$bin/keltra-survey" report "$work/LINE" --json "$work/line.json" \
        --positions "$work/LINE/line.csv" --title "A line of 150 soundings with a fault" \
        -o "$work/line.html" 2>/dev/null || true
      chromium --headless --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$work/chromium" "${sandbox[@]}" --hide-scrollbars --window-size=1000,1300 \
        --screenshot="$docs/pictures/report-long-line.png" "file://$work/line.html" >/dev/null 2>&1
      echo "report: docs/pictures/report-long-line.png"
    fi
  else
    echo "chromium is not installed: the report's picture (docs/pictures/report.png) is left as it is"
  fi
else
  echo "keltra-survey is not built: the section picture (docs/pictures/section.png) is left as it is"
fi

# The screens into the guide, each between its marks, in a fenced block.
guide="$docs/GUIDE.md"
awk -v dir="$work/screens" '
  /^<!-- screen: [a-z-]+ -->$/ {
    print; name = $3; file = dir "/" name ".txt"
    print "```"
    while ((getline line < file) > 0) print line
    close(file)
    print "```"
    skipping = 1; next
  }
  /^<!-- end -->$/ { skipping = 0 }
  !skipping { print }
' "$guide" >"$work/GUIDE.md"
mv "$work/GUIDE.md" "$guide"
echo "pictures: docs/pictures/field-curve.png, docs/pictures/interpretation.png; screens in docs/GUIDE.md"
