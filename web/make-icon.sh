#!/usr/bin/env bash
# Draws the home-screen icon (an island with three stacked crates) at the size asked: make-icon.sh SIZE OUT.png
set -euo pipefail
size=$1 out=$2
convert -size 512x512 gradient:'#7ec8e3-#d8f1fa' \
  -fill '#8a5a35' -draw 'polygon 96,352 416,352 368,416 304,456 208,456 144,416' \
  -fill '#5cb85c' -draw 'roundrectangle 96,336 416,360 10,10' \
  -stroke '#7a4f26' -strokewidth 8 \
  -fill '#c98b4a' -draw 'roundrectangle 186,256 326,336 8,8' \
  -fill '#e0a35e' -draw 'roundrectangle 206,176 306,256 8,8' \
  -fill '#f2c27c' -draw 'roundrectangle 226,106 286,176 8,8' \
  -resize "${size}x${size}" "$out"
