#!/usr/bin/env bash
# End-to-end check of the real binary in a real window under Xvfb: the menu is drawn, a click on play starts
# a stage, Space drops the object, Escape returns to the menu, the shop says why an unaffordable upgrade does
# nothing, a landscape window and a full screen keep their corners, a hidden window pauses and comes back at
# the same game time, SIGTERM quits cleanly, the bot plays stages in the window, and the log and the stored
# progress say so.
# Screenshots are kept in $ISLE_ARTIFACTS (default: a folder beside the build).
set -euo pipefail

game="$1"
artifacts="${ISLE_ARTIFACTS:-$(dirname "$game")/e2e-artifacts}"
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/islestack-e2e-XXXXXX)
xvfb_pid=""
game_pid=""
wide_pid=""
cleanup() {
  [ -n "$wide_pid" ] && kill "$wide_pid" 2>/dev/null || true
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
# A busy machine (a CI runner building beside us) can take many seconds to start a display and a window.
for _ in $(seq 300); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2

# 1. The menu shows: the window is there and its pixels are the game's, not a blank window.
"$game" --data-dir "$work/data" >"$work/game.log" 2>&1 &
game_pid=$!
window=""
for _ in $(seq 600); do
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
# Space drops the object as a tap does: the hint near the bottom goes with the first drop.
hint_band="${WIDTH}x$((HEIGHT * 150 / 1920))+0+$((HEIGHT * 1325 / 1920))"
convert "$artifacts/play.png" -crop "$hint_band" +repage "$work/hint-before.png"
xdotool key --window "$window" space
sleep 0.6
import -window "$window" "$artifacts/space.png"
convert "$artifacts/space.png" -crop "$hint_band" +repage "$work/hint-after.png"
changed=$(compare -metric AE -fuzz 10% "$work/hint-before.png" "$work/hint-after.png" null: 2>&1 || true)
[ "${changed%.*}" -gt 300 ] || fail "Space did not drop the object: the hint stayed ($changed pixels changed)"
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
sleep 2
import -window "$window" "$artifacts/dropped.png"

# 3. Escape goes back to the menu; then the window closes.
xdotool key --window "$window" Escape
sleep 1
import -window "$window" "$artifacts/back.png"
# Whether the stage was still in play or already completed by the two drops, the menu's play button is back.
play_band="${WIDTH}x$((HEIGHT * 150 / 1920))+0+$((HEIGHT * 1325 / 1920))"
convert "$artifacts/menu.png" -crop "$play_band" +repage "$work/play-before.png"
convert "$artifacts/back.png" -crop "$play_band" +repage "$work/play-after.png"
changed=$(compare -metric AE -fuzz 10% "$work/play-before.png" "$work/play-after.png" null: 2>&1 || true)
[ "${changed%.*}" -lt $((WIDTH * HEIGHT * 150 / 1920 / 10)) ] || fail "Escape did not return to the menu ($changed pixels differ)"

# 3a. In the shop, a click on the upgrade that the coins do not reach says why nothing happens.
s1920() { echo $(( $1 * HEIGHT / 1920 )); }  # canvas units to window pixels: the portrait canvas is 1920 high
xdotool mousemove --window "$window" $((WIDTH / 2 - $(s1920 220))) $((HEIGHT - $(s1920 300))) click 1
sleep 1.5
import -window "$window" "$artifacts/shop.png"
refusal_band="${WIDTH}x$(s1920 120)+0+$((HEIGHT - $(s1920 840)))"
convert "$artifacts/shop.png" -crop "$refusal_band" +repage "$work/refusal-before.png"
xdotool mousemove --window "$window" $((WIDTH / 2 - $(s1920 190))) $((HEIGHT - $(s1920 360))) click 1
sleep 0.4
import -window "$window" "$artifacts/shop-refused.png"
convert "$artifacts/shop-refused.png" -crop "$refusal_band" +repage "$work/refusal-after.png"
changed=$(compare -metric AE -fuzz 10% "$work/refusal-before.png" "$work/refusal-after.png" null: 2>&1 || true)
[ "${changed%.*}" -gt 500 ] || fail "a click on the unaffordable upgrade said nothing ($changed pixels changed)"
xdotool key --window "$window" Escape
sleep 1

# 3b. A landscape window lays the screens out for its own shape: the coin counter stays in its corner.
xdotool windowsize "$window" 960 540
sleep 1.5
xdotool key --window "$window" F12
sleep 1
shot="$work/data/screenshot-000.png"
[ -f "$shot" ] || fail "F12 saved no screenshot"
cp "$shot" "$artifacts/landscape.png"
[ "$(identify -format '%wx%h' "$shot")" = "960x540" ] || fail "the landscape screenshot is $(identify -format '%wx%h' "$shot")"
gold=$(convert "$shot" -crop 260x150+700+0 +repage -fx '(r>0.8&&g>0.6&&b<0.4)?1:0' -format '%[fx:mean]' info:)
awk -v g="$gold" 'BEGIN { exit !(g > 0.003) }' || fail "no coin counter in the landscape window's top right corner"

# 3c. Hidden, the game stops; shown and focused again, it goes on from the game time where it stopped.
xdotool windowunmap "$window"
sleep 1.5
xdotool windowmap "$window"
sleep 0.3
xdotool windowfocus "$window"
sleep 1
# A SIGTERM (a desktop session ending) quits as a close of the window does: the log is written out to its
# last line, and the exit status tells that a signal cut the run short.
kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
grep -q "Quitting on SIGTERM" "$work/data/islestack.log" || fail "SIGTERM did not quit the game cleanly (status $status)"
[ "$status" -eq 143 ] || fail "the game quit on SIGTERM with status $status"
grep -q "Setting progress to 0 / 0" "$work/data/islestack.log" || fail "the menu was not shown"
grep -q '"name":"Show Menu"' "$work/data/analytics.jsonl" || fail "the menu was not reported"
paused=$(grep -o 'Paused at [0-9.]* s' "$work/data/islestack.log" | tail -1 | cut -d' ' -f3)
resumed=$(grep -o 'Resumed at [0-9.]* s' "$work/data/islestack.log" | tail -1 | cut -d' ' -f3)
[ -n "$paused" ] || fail "the hidden window did not pause"
[ "$paused" = "$resumed" ] || fail "the game time moved while the window was away: paused at $paused, resumed at $resumed"

# 3d. Full screen on a landscape display: the window takes the whole screen and the game is drawn over all
# of it, the coin counter in its top right corner.
wide=":$((500 + RANDOM % 400))"
Xvfb "$wide" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb-wide.log" 2>&1 &
wide_pid=$!
for _ in $(seq 300); do DISPLAY="$wide" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY="$wide" "$game" --data-dir "$work/wide" --fullscreen --frames 90 --screenshot "$artifacts/fullscreen.png" \
  >"$work/wide.log" 2>&1 || true
kill "$wide_pid" 2>/dev/null || true
wide_pid=""
[ -f "$artifacts/fullscreen.png" ] || fail "full screen saved no screenshot: $(tail -3 "$work/wide.log")"
[ "$(identify -format '%wx%h' "$artifacts/fullscreen.png")" = "1280x720" ] || fail "full screen drew $(identify -format '%wx%h' "$artifacts/fullscreen.png")"
gold=$(convert "$artifacts/fullscreen.png" -crop 300x160+980+0 +repage -fx '(r>0.8&&g>0.6&&b<0.4)?1:0' -format '%[fx:mean]' info:)
awk -v g="$gold" 'BEGIN { exit !(g > 0.003) }' || fail "no coin counter in the full screen's top right corner"

# 4. The bot plays the first area and the next stage in the window; the stored progress moves on to area 1.
"$game" --data-dir "$work/data" --autoplay --stages 4 --screenshot "$artifacts/autoplay.png" \
  >"$work/autoplay.log" 2>&1 || fail "autoplay in the window failed: $(tail -5 "$work/autoplay.log")"
grep -q "Setting progress to 1 / 1" "$work/data/islestack.log" || fail "the bot did not reach area 1: $(tail -3 "$work/autoplay.log")"
cat "$work/autoplay.log" | grep "^area" > "$artifacts/autoplay.txt" || true
echo "e2e: passed; screenshots in $artifacts"
