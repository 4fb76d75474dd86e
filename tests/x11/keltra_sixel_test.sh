#!/usr/bin/env bash
# KELTRA in real terminals with pictures on a virtual X display: xterm as a VT340, and mlterm and
# kitty where they are installed. A short field sounding is typed at the keyboard, and screenshots
# of its plot must show every decade line of the grid where the 640 x 350 screen puts it, scaled
# to the picture the window holds:
# - xterm, 80 x 25 cells of 6 x 13: the page, over 24 rows, so nothing scrolls; the same after
#   Ctrl-Z and fg (KELTRA runs from a shell), and after Ctrl-L on a window cleared meanwhile;
# - the same window made 120 x 40 while the plot shows: the 4:3 screen as large as the window
#   allows, centred, and the next text screen's page centred in the window;
# - xterm with a 16-point font, whose page (about 1040 x 650 pixels) is beyond xterm's default
#   limit of 1000 x 1000 for one picture: the picture shrunk within the limit, not dropped; the
#   same within a limit of 700 x 700 set in xterm, which it answers; a limit of 300 x 300, too
#   small for legible letters: the plot in braille cells;
# - mlterm (sixel) and kitty (its own graphics, which may reach the last row) at 120 x 40; in
#   kitty the plot is back after Ctrl-Z and fg, the sounding is then digitized and interpreted,
#   and of every frame the window showed from the title screen to the results plot (but while
#   stopped) none may be all black.
# Skipped (status 77) where Xvfb, xterm, xdotool or ImageMagick is missing.
# Usage: keltra_sixel_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in Xvfb xterm xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (Debian: xvfb xterm xdotool imagemagick)"
done

work="$(mktemp -d)"
xvfb_pid="" xterm_pid=""
# Every frame the window shows, from start_watching on, one line each (watch-frames: milliseconds,
# lit and blue in thousandths).
watch_pid=""
start_watching() {
  "$bin/watch-frames" "$window" 120 >>"$work/frames.txt" &
  watch_pid=$!
}
stop_watching() {
  [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null || true
  [ -n "$watch_pid" ] && wait "$watch_pid" 2>/dev/null || true
  watch_pid=""
}
stop_xterm() {
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null || true
  [ -n "$xterm_pid" ] && wait "$xterm_pid" 2>/dev/null || true
  xterm_pid=""
}
cleanup() {
  stop_watching
  stop_xterm
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
read -r -t 10 number <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$number"
cd "$work"

window=""
shot() { import -window "$window" "$work/shot.png" 2>/dev/null; }
press() {
  xdotool key "$@"
  sleep 0.2
}
type_line() {
  xdotool type --delay 30 "$1"
  xdotool key Return
  sleep 0.2
}
keep_failed_shot() {
  cp "$work/shot.png" "$bin/../x11-keltra-sixel-failed.png" 2>/dev/null || true
  fail "$1 (screenshot in $bin/../x11-keltra-sixel-failed.png)"
}

# For a terminal that cannot reach the display: whether Xvfb still runs, else its last words.
x_server_state() {
  if kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb runs"
  else
    echo "Xvfb has ended: $(tail -n 5 "$work/xvfb.log")"
  fi
}

# start_keltra TERMINAL_COMMAND ...: the command, which runs KELTRA in a new terminal window of no
# border (so that the text area starts at the window's top left), on a fresh drive; waits for its
# title screen (white on blue), shown once KELTRA has read the terminal's answers (keys typed
# before would be taken for them).
start_keltra() {
  rm -rf "$work/drive"
  mkdir "$work/drive"
  env -u TMUX KELTRA_DRIVES="C=$work/drive" KELTRA_PRINTER="$work/printer.txt" KELTRA_DISPLAY=E \
    LANG=C.UTF-8 "$@" 2>"$work/xterm.log" &
  xterm_pid=$!
  local deadline=$((SECONDS + 60))
  window=""
  while [ -z "$window" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no $1 window: $(cat "$work/xterm.log") ($(x_server_state))"
    window="$(xdotool search --onlyvisible --pid "$xterm_pid" 2>/dev/null | head -1 || true)"
    sleep 0.1
  done
  until shot && [ "$(convert "$work/shot.png" -format '%[fx:mean.b-mean.r>0.15]' info:)" = 1 ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the title screen did not show"
    sleep 0.2
  done
  xdotool mousemove 40 40 # the keyboard goes to the window under the pointer
}

# From the title screen to the plot of a typed field sounding.
type_sounding() {
  press space
  press c
  press 1
  type_line "North Valley"
  press y
  local deadline=$((SECONDS + 20))
  until [ -d "$work/drive/NORTHVAL" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the survey-area directory was not made"
    sleep 0.1
  done
  press f
  type_line 12b
  press 1
  for value in 5 10 20 0 12.5 98 64.3 0; do type_line "$value"; done
  press c
}

# The picture a window of COLUMNS x ROWS cells of the screenshot's cell size holds: the 4:3
# screen as large as the rows (those above the last, for sixel) allow, never smaller than the
# page, within LIMIT x LIMIT with its shape kept, centred on whole cells. Sets x0 y0 pw ph
# (pixels) and cw ch.
picture_in() {
  local columns="$1" rows="$2" kind="$3" limit="$4" width height
  read -r width height <<<"$(identify -format '%w %h' "$work/shot.png")"
  cw=$((width / columns)) ch=$((height / rows))
  local ww=$((columns * cw)) wh=$((rows * ch))
  [ "$kind" = sixel ] && wh=$(((rows - 1) * ch))
  pw=$((wh * 4 / 3 < ww ? wh * 4 / 3 : ww))
  ph=$((pw * 3 / 4 < wh ? pw * 3 / 4 : wh))
  local page_w=$((80 * cw < ww ? 80 * cw : ww)) page_h=$((25 * ch < wh ? 25 * ch : wh))
  [ "$pw" -ge "$page_w" ] || pw=$page_w
  [ "$ph" -ge "$page_h" ] || ph=$page_h
  if [ "$pw" -gt "$limit" ] || [ "$ph" -gt "$limit" ]; then
    local sw=$((limit * 1000 / pw)) sh=$((limit * 1000 / ph)) s
    s=$((sw < sh ? sw : sh))
    pw=$((pw * s / 1000)) ph=$((ph * s / 1000))
  fi
  x0=$(((ww - pw) / 2 / cw * cw)) y0=$(((wh - ph) / 2 / ch * ch))
}

# The decade lines of the plot (4 x decades over pixels 200..630 and 3 y decades over 45..300 of
# the 640 x 350 screen) where the picture x0 y0 pw ph puts them, within 2 pixels.
result=""
grid_in_picture() {
  shot || return 1
  picture_in "$@"
  result="$("$bin/find-grid" "$work/shot.png" 100)"
  local want=() got i
  for x in 200 307 415 522 630; do want+=($((x0 + x * pw / 640))); done
  read -r -a got <<<"$(sed -n 's/^vertical//p' <<<"$result")"
  [ "${#got[@]}" -eq 5 ] || return 1
  for i in 0 1 2 3 4; do
    [ $((got[i] - want[i])) -ge -2 ] && [ $((got[i] - want[i])) -le 2 ] || return 1
  done
  want=()
  for y in 45 130 215 300; do want+=($((y0 + y * ph / 350))); done
  read -r -a got <<<"$(sed -n 's/^horizontal//p' <<<"$result")"
  [ "${#got[@]}" -eq 4 ] || return 1
  for i in 0 1 2 3; do
    [ $((got[i] - want[i])) -ge -2 ] && [ $((got[i] - want[i])) -le 2 ] || return 1
  done
}
# expect_grid COLUMNS ROWS KIND LIMIT LABEL
expect_grid() {
  local deadline=$((SECONDS + 20))
  until grid_in_picture "$1" "$2" "$3" "$4"; do
    [ "$SECONDS" -lt "$deadline" ] ||
      keep_failed_shot "$5: the grid is not where a picture of ${pw}x${ph} at $x0,$y0 has it: $result"
    sleep 0.3
  done
  echo "$5: grid of a ${pw}x${ph} picture at $x0,$y0 found: $(tr '\n' ' ' <<<"$result")"
}

# The 80 x 25 page, text white on blue, centred in a window of COLUMNS x ROWS cells.
page_centred() {
  shot || return 1
  local columns="$1" rows="$2" width height box
  read -r width height <<<"$(identify -format '%w %h' "$work/shot.png")"
  cw=$((width / columns)) ch=$((height / rows))
  box="$(convert "$work/shot.png" -fx 'b>0.5&&r<0.3&&g<0.3?1:0' -trim -format '%w %h %X %Y' info:)"
  local want
  want="$((80 * cw)) $((25 * ch)) +$(((columns - 80) / 2 * cw)) +$(((rows - 25) / 2 * ch))"
  result="blue page $box, wanted $want"
  [ "$box" = "$want" ]
}


# wait_for FILE WHAT: waits until KELTRA has written FILE.
wait_for() {
  local deadline=$((SECONDS + 20))
  until [ -f "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || keep_failed_shot "$2 was not saved"
    sleep 0.1
  done
}

# From the field plot of type_sounding on: the sounding saved, digitized and saved, interpreted
# with the default options; returns once the results plot shows (a frame without the blue of the
# working screen after one with it).
to_results_plot() {
  for key in y y n; do press "$key"; done # the curve is right; saved under its own number
  wait_for "$work/drive/NORTHVAL/NORT12B.FLD" "the field sounding"
  for key in space n n n y n; do press "$key"; done # no more, feet kept, no listing; digitized
  wait_for "$work/drive/NORTHVAL/NORT12B.DGT" "the digitized curve"
  press space
  sleep 1 # the options screen (blue) is up
  local mark
  mark="$(wc -l <"$work/frames.txt")"
  press n # the default options: the working screen, then the results
  local deadline=$((SECONDS + 30))
  until tail -n +"$((mark + 1))" "$work/frames.txt" | awk '$3 > 200 { blue = 1 }
      blue && $3 == 0 && $2 > 0 { found = 1 } END { exit !found }'; do
    [ "$SECONDS" -lt "$deadline" ] || { shot; keep_failed_shot "the results plot did not show"; }
    sleep 0.2
  done
  sleep 0.5
}

# No frame seen since start_watching was wholly black: between two screens the terminal never
# shows a frame that the PC did not (cells cleared before the picture came, say).
no_blank_frame() {
  stop_watching
  local blank
  blank="$(awk '$2 == 0 { print $1 " ms" }' "$work/frames.txt" | tr '\n' ' ')"
  [ -z "$blank" ] || fail "$1: an all-black frame at $blank($(wc -l <"$work/frames.txt") frames seen)"
  echo "$1: $(wc -l <"$work/frames.txt") frames, none of them blank"
}

xterm=(xterm -ti vt340 -geometry 80x25+0+0 -b 0 -bw 0)
# KELTRA started by an interactive shell (bash --noprofile --rcfile "$work/shell-rc" -i), so that
# Ctrl-Z stops it and fg resumes it.
printf '%s\n' "PS1='$ '" "PROMPT_COMMAND='unset PROMPT_COMMAND; $(printf '%q' "$bin/keltra")'" >"$work/shell-rc"
# suspend_and_resume COLUMNS ROWS KIND LIMIT TERMINAL: stopped on the plot with Ctrl-Z, the plot
# goes and the shell's screen shows; on fg the picture is sent again.
suspend_and_resume() {
  xdotool key ctrl+z
  local deadline=$((SECONDS + 20))
  while grid_in_picture "$1" "$2" "$3" "$4"; do
    [ "$SECONDS" -lt "$deadline" ] || keep_failed_shot "$5: Ctrl-Z did not stop KELTRA on its plot"
    sleep 0.3
  done
  type_line fg
  expect_grid "$1" "$2" "$3" "$4" "$5, the plot after Ctrl-Z and fg"
}
start_keltra "${xterm[@]}" -fn fixed -e bash --noprofile --rcfile "$work/shell-rc" -i
type_sounding
expect_grid 80 25 sixel 1000 "xterm, 80 x 25 cells of 6 x 13"
suspend_and_resume 80 25 sixel 1000 xterm
# Something else writes over the window (here: clears it, through KELTRA's own terminal); Ctrl-L
# brings the plot back.
keltra_pid="$(pgrep -P "$(pgrep -P "$xterm_pid" | head -1)" | head -1)"
printf '\033[2J' >"/proc/$keltra_pid/fd/1"
deadline=$((SECONDS + 20))
while grid_in_picture 80 25 sixel 1000; do
  [ "$SECONDS" -lt "$deadline" ] || keep_failed_shot "the window was not cleared"
  sleep 0.3
done
press ctrl+l
expect_grid 80 25 sixel 1000 "xterm, the plot after Ctrl-L"
# The window made larger while the plot shows.
xdotool windowsize "$window" $((120 * cw)) $((40 * ch))
expect_grid 120 40 sixel 1000 "xterm made 120 x 40"
cp "$work/shot.png" "$bin/../x11-keltra-sixel.png" 2>/dev/null || true
press n # the curve is not right: the edit menu, a text screen
deadline=$((SECONDS + 20))
until page_centred 120 40; do
  [ "$SECONDS" -lt "$deadline" ] || keep_failed_shot "the text page is not centred: $result"
  sleep 0.3
done
echo "xterm 120 x 40: $result"
stop_xterm

if fc-match -f '%{family}' Monospace >/dev/null 2>&1; then
  start_keltra "${xterm[@]}" -fa Monospace -fs 16 -e "$bin/keltra"
  type_sounding
  expect_grid 80 25 sixel 1000 "xterm, 16-point font"
  [ "$pw" -le 1000 ] && [ "$((80 * cw))" -gt 1000 ] ||
    fail "the 16-point page (${cw}x${ch} cells) does not exceed the limit, so this proves nothing"
  stop_xterm
  # A smaller limit set in xterm, which it tells when asked: the picture shrunk within it.
  start_keltra "${xterm[@]}" -fa Monospace -fs 16 -xrm 'XTerm*maxGraphicSize: 700x700' \
    -e "$bin/keltra"
  type_sounding
  expect_grid 80 25 sixel 700 "xterm, 16-point font, limit 700 x 700"
  stop_xterm
else
  echo "SKIP: no scalable font (Debian: fonts-dejavu-core): the 16-point case is not run"
fi

# A limit too small for legible letters: the plot in braille cells, its question among them as
# text, not a picture xterm drops (a black window).
start_keltra "${xterm[@]}" -fn fixed -xrm 'XTerm*maxGraphicSize: 300x300' -e "$bin/keltra"
type_sounding
deadline=$((SECONDS + 20))
until shot && [ "$(convert "$work/shot.png" -format '%[fx:mean>0.01]' info:)" = 1 ] &&
  [ -z "$("$bin/find-grid" "$work/shot.png" 100 | sed -n 's/^vertical//p' | tr -d ' ')" ]; do
  [ "$SECONDS" -lt "$deadline" ] || keep_failed_shot "no braille plot within a 300 x 300 limit"
  sleep 0.3
done
echo "xterm, limit 300 x 300: the plot in cells ($(convert "$work/shot.png" -format '%[fx:mean]' info:) lit)"
stop_xterm

# mlterm answers the limit query with a refusal: the 1000 x 1000 of a terminal that does not say.
if command -v mlterm >/dev/null 2>&1; then
  start_keltra mlterm --sbmod=none --border=0 -g 120x40+0+0 -e "$bin/keltra"
  type_sounding
  expect_grid 120 40 sixel 1000 "mlterm, 120 x 40"
  stop_xterm
else
  echo "SKIP: mlterm is not installed: its case is not run"
fi
if command -v kitty >/dev/null 2>&1; then
  start_keltra kitty -o initial_window_width=120c -o initial_window_height=40c \
    -o remember_window_size=no -o window_padding_width=0 \
    bash --noprofile --rcfile "$work/shell-rc" -i
  [ -x "$bin/watch-frames" ] && start_watching
  type_sounding
  expect_grid 120 40 kitty 16384 "kitty, 120 x 40"
  # Not watched while stopped: the shell's own screen may well be blank.
  stop_watching
  suspend_and_resume 120 40 kitty 16384 kitty
  if [ -x "$bin/watch-frames" ]; then
    start_watching
    to_results_plot
    no_blank_frame "kitty, from the title screen to the results plot (but while stopped)"
  else
    echo "SKIP: watch-frames was not built (Debian: libx11-dev): kitty's frames are not watched"
  fi
  stop_xterm
else
  echo "SKIP: kitty is not installed: its case is not run"
fi
echo "keltra terminal pictures test passed"
