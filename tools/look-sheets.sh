#!/usr/bin/env bash
# Puts the pictures of the screens tool onto a few contact sheets for docs/look/:
#   tools/look-sheets.sh SCREENS_DIR PREFIX     (e.g. build/release/screens out; tools/look-sheets.sh out after)
# writes docs/look/PREFIX-screens.png, -gift.png, -shapes.png, -reward.png (the area's end frame by frame),
# -perfect.png (a streak of centred drops), -purchase.png, -places.png (every environment at both qualities and in landscape) and -kinds-ENV.png.
# Needs ImageMagick.
set -euo pipefail
in="$1"
prefix="$2"
out="$(dirname "$0")/../docs/look"
mkdir -p "$out"
sheet() {  # sheet NAME TILE COLUMNS FILES...
  local name="$1" tile="$2" columns="$3"
  shift 3
  local files=()
  for f in "$@"; do [ -f "$in/$f.png" ] && files+=("$in/$f.png"); done
  [ "${#files[@]}" -gt 0 ] || return 0
  # A palette of 128 colours keeps the sheets small enough for the repository.
  montage "${files[@]}" -tile "${columns}x" -geometry "$tile+2+2" -background '#222' miff:- |
    convert - -dither FloydSteinberg -colors 128 "PNG8:$out/$prefix-$name.png"
  echo "$out/$prefix-$name.png"
}
sheet screens 180x320 6 menu-day play-day miss fall stage-end shop shop-picker shop-refused settings \
  menu-random menu-night menu-toxic paused
sheet gift 270x480 4 gift-presented gift-opening gift-reward gift-collect
sheet shapes 320x320 3 menu-landscape play-landscape menu-square play-square play-night play-toxic
frames() { [ -d "$in/$1" ] && (cd "$in" && ls "$1"/*.png | sed 's/\.png$//'); }
mapfile -t reward < <(frames reward)
sheet reward 180x320 9 "${reward[@]}"
mapfile -t perfect < <(frames perfect)
sheet perfect 180x320 10 "${perfect[@]}"
mapfile -t purchase < <(frames purchase)
sheet purchase 180x320 7 "${purchase[@]}" shop-refused shop-refused-later
sheet places 180x320 4 play-day play-random play-night play-toxic play-day-low play-random-low play-night-low \
  play-toxic-low
sheet landscape 320x180 2 landscape-day landscape-random landscape-night landscape-toxic menu-landscape
for env in day random night toxic; do
  mapfile -t kinds < <(cd "$in/kinds" && ls "$env"-*.png | sed 's/\.png$//' | sed 's|^|kinds/|')
  sheet "kinds-$env" 108x192 10 "${kinds[@]}"
done
