#!/usr/bin/env bash
# KELTRA in a real sixel terminal: xterm as a VT340 on a virtual X display. A short field sounding
# is typed at the keyboard, and a screenshot of its plot must show every decade line of the grid
# where the 640 x 350 screen puts it, scaled to the terminal's cells, with nothing scrolled.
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
cleanup() {
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
read -r -t 10 number <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$number"

# No internal border, so the terminal's text area starts at the window's top left.
mkdir "$work/drive"
cd "$work"
env -u TMUX KELTRA_DRIVES="C=$work/drive" KELTRA_PRINTER="$work/printer.txt" KELTRA_DISPLAY=E \
  LANG=C.UTF-8 xterm -ti vt340 -geometry 80x25+0+0 -b 0 -bw 0 -fn fixed \
  -e "$bin/keltra" 2>"$work/xterm.log" &
xterm_pid=$!

deadline=$((SECONDS + 60))
window=""
while [ -z "$window" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "no xterm window: $(cat "$work/xterm.log")"
  window="$(xdotool search --class xterm 2>/dev/null | head -1 || true)"
  sleep 0.1
done
shot() { import -window "$window" "$work/shot.png" 2>/dev/null; }

# The title screen (white on blue) shows once KELTRA has read the terminal's answers; keys typed
# before that would be taken for part of them.
until shot && [ "$(convert "$work/shot.png" -format '%[fx:mean.b-mean.r>0.3]' info:)" = 1 ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the title screen did not show"
  sleep 0.2
done

xdotool mousemove 40 40  # the keyboard goes to the window under the pointer
press() {
  xdotool key "$@"
  sleep 0.2
}
type_line() {
  xdotool type --delay 30 "$1"
  xdotool key Return
  sleep 0.2
}
press space
press c
press 1
type_line "North Valley"
press y
until [ -d "$work/drive/NORTHVAL" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the survey-area directory was not made"
  sleep 0.1
done
press f
type_line 12b
press 1
for value in 5 10 20 0 12.5 98 64.3 0; do type_line "$value"; done
press c

# The plot: 4 x decades over pixels 200..630 and 3 y decades over 45..300 of the 640 x 350 screen,
# shown over 80 x 24 cells (the 25th row of this 25-row terminal stays free so nothing scrolls).
result=""
check_grid() {
  shot || return 1
  result="$("$bin/find-grid" "$work/shot.png" 100)"
  local width height
  read -r _ width height <<<"$(sed -n 1p <<<"$result")"
  local cw=$((width / 80)) ch=$((height / 25))
  local vertical horizontal
  vertical="$(sed -n 's/^vertical//p' <<<"$result")"
  horizontal="$(sed -n 's/^horizontal//p' <<<"$result")"
  local want=() got
  for x in 200 307 415 522 630; do want+=($((x * 80 * cw / 640))); done
  read -r -a got <<<"$vertical"
  [ "${#got[@]}" -eq 5 ] || return 1
  for i in 0 1 2 3 4; do
    [ $((got[i] - want[i])) -ge -2 ] && [ $((got[i] - want[i])) -le 2 ] || return 1
  done
  want=()
  for y in 45 130 215 300; do want+=($((y * 24 * ch / 350))); done
  read -r -a got <<<"$horizontal"
  [ "${#got[@]}" -eq 4 ] || return 1
  for i in 0 1 2 3; do
    [ $((got[i] - want[i])) -ge -2 ] && [ $((got[i] - want[i])) -le 2 ] || return 1
  done
}
deadline=$((SECONDS + 20))
until check_grid; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    cp "$work/shot.png" "$bin/../x11-keltra-sixel-failed.png" 2>/dev/null || true
    fail "the grid is not all there (screenshot in $bin/../x11-keltra-sixel-failed.png): $result"
  fi
  sleep 0.3
done
cp "$work/shot.png" "$bin/../x11-keltra-sixel.png" 2>/dev/null || true
echo "keltra sixel terminal test passed: $(tr '\n' ' ' <<<"$result")"
