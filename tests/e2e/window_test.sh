#!/usr/bin/env bash
# End-to-end check of the real binary in a real window under Xvfb: the menu is drawn, a click on play starts
# a stage, the bot plays stages in the window, Escape returns to the menu, and the log and the stored
# progress say so. Screenshots are kept in $ISLE_ARTIFACTS (default: a folder beside the build).
set -euo pipefail

game="$1"
artifacts="${ISLE_ARTIFACTS:-$(dirname "$game")/e2e-artifacts}"
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/islestack-e2e-XXXXXX)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "e2e: $*" >&2; exit 1; }

# A display of our own, so the test never depends on the caller's.
display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 720x1280x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2

# 1. The menu shows: the window is there and its pixels are the game's, not a blank window.
"$game" --data-dir "$work/data" >"$work/game.log" 2>&1 &
game_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Islestack$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window appeared"
sleep 2
import -window "$window" "$artifacts/menu.png"
colours=$(convert "$artifacts/menu.png" -scale 54x96! -format '%k' info:)
[ "$colours" -gt 40 ] || fail "the menu screenshot has only $colours colours"
eval "$(xdotool getwindowgeometry --shell "$window")"

# 2. A click on play (the big button near the bottom) starts the first stage; a tap drops the object.
# The play button's centre is 520 canvas units above the bottom of the 1920-unit-high canvas.
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT * 1400 / 1920)) click 1
sleep 1.5
import -window "$window" "$artifacts/play.png"
changed=$(compare -metric AE -fuzz 10% "$artifacts/menu.png" "$artifacts/play.png" null: 2>&1 || true)
[ "${changed%.*}" -gt 20000 ] || fail "the click on play changed only $changed pixels"
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
sleep 2
import -window "$window" "$artifacts/dropped.png"

# 3. Escape goes back to the menu; then the window closes.
xdotool key --window "$window" Escape
sleep 1
import -window "$window" "$artifacts/back.png"
kill -TERM "$game_pid"
wait "$game_pid" || true
game_pid=""
grep -q "Setting progress to 0 / 0" "$work/data/islestack.log" || fail "the menu was not shown"
[ "$(grep -c 'Setting progress to 0 / 0' "$work/data/islestack.log")" -ge 2 ] || fail "Escape did not return to the menu"
grep -q '"name":"Show Menu"' "$work/data/analytics.jsonl" || fail "the menu was not reported"

# 4. The bot plays the first area and the next stage in the window; the stored progress moves on to area 1.
"$game" --data-dir "$work/data" --autoplay --stages 4 --screenshot "$artifacts/autoplay.png" \
  >"$work/autoplay.log" 2>&1 || fail "autoplay in the window failed: $(tail -5 "$work/autoplay.log")"
grep -q "Setting progress to 1 / 1" "$work/data/islestack.log" || fail "the bot did not reach area 1: $(tail -3 "$work/autoplay.log")"
cat "$work/autoplay.log" | grep "^area" > "$artifacts/autoplay.txt" || true
echo "e2e: passed; screenshots in $artifacts"
