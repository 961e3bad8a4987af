#!/usr/bin/env bash
# Draws the capture skin's images (our own simple art) with ImageMagick into
# <themes>/capture_image: the selection handle, the toolbar's icons in three states, the
# palette's brush blocks and colour swatches, and the blur tools' cursors. Usage: make_art.sh <themes folder>.
# No text is drawn (no font needed) and no time stamps are written, so the same script
# gives the same bytes.
set -euo pipefail
out=${1:?themes folder}/capture_image
mkdir -p "$out"
strip=(-strip -define png:exclude-chunks=date,time)
ink='#3A3A3A'
blue='#00AEFF'

canvas() {  # <file> <background: none|hot|sel> <draw commands...>
  local file=$1 bg=$2
  shift 2
  local base=(-size 32x32 xc:none)
  case $bg in
    hot) base+=(-fill '#E4E4E4' -draw 'roundrectangle 1,1 30,30 4,4') ;;
    sel) base+=(-fill '#CDEBFA' -stroke "$blue" -strokewidth 1 -draw 'roundrectangle 1,1 30,30 4,4' -stroke none) ;;
  esac
  convert "${base[@]}" "$@" "${strip[@]}" "PNG32:$out/$file"
}

icon() {  # <name> <draw commands...>: name.png, name_hot.png, name_sel.png
  local name=$1
  shift
  canvas "$name.png" none "$@"
  canvas "${name}_hot.png" hot "$@"
  canvas "${name}_sel.png" sel "$@"
}

outline=(-fill none -stroke "$ink" -strokewidth 2)
icon rectangle "${outline[@]}" -draw 'rectangle 8,10 24,22'
icon ellipse "${outline[@]}" -draw 'ellipse 16,16 9,7 0,360'
icon line "${outline[@]}" -draw 'line 8,24 24,8'
icon brush "${outline[@]}" -draw 'bezier 7,22 12,8 18,26 25,10'
icon arrow "${outline[@]}" -draw 'line 8,24 23,9' -fill "$ink" -draw 'polygon 25,7 16,10 22,16'
icon mosaic -fill "$ink" -draw 'rectangle 8,8 13,13' -draw 'rectangle 18,8 23,13' \
  -draw 'rectangle 13,13 18,18' -draw 'rectangle 8,18 13,23' -draw 'rectangle 18,18 23,23'
icon gauss -fill 'rgba(58,58,58,0.35)' -draw 'circle 16,16 16,6' -fill "$ink" -draw 'circle 16,16 16,11'
icon text -fill "$ink" -draw 'rectangle 9,8 23,11' -draw 'rectangle 14,8 17,24'
icon undo "${outline[@]}" -draw 'arc 9,9 25,25 180,360' -draw 'line 25,17 25,22' \
  -fill "$ink" -stroke none -draw 'polygon 5,17 13,17 9,23'
icon redo "${outline[@]}" -draw 'arc 7,9 23,25 180,360' -draw 'line 7,17 7,22' \
  -fill "$ink" -stroke none -draw 'polygon 19,17 27,17 23,23'
icon save "${outline[@]}" -draw 'rectangle 8,8 24,24' -fill "$ink" -stroke none -draw 'rectangle 12,8 20,13' \
  -draw 'rectangle 11,18 21,24'
icon cancel -fill none -stroke '#D83B01' -strokewidth 3 -draw 'line 9,9 23,23' -draw 'line 23,9 9,23'
icon send -fill none -stroke '#107C10' -strokewidth 3 -draw 'polyline 8,17 14,23 25,10'

# The selection's handle: a 9 x 10 white square with the frame's blue border.
convert -size 9x10 xc:none -fill white -stroke "$blue" -strokewidth 1 -draw 'rectangle 1,1 7,8' \
  "${strip[@]}" "PNG32:$out/point.png"

# The palette's brush blocks: dots of three sizes, plain and highlighted.
block() {  # <n> <radius>
  convert -size 18x18 xc:none -fill '#9A9A9A' -draw "circle 9,9 9,$((9 - $2))" "${strip[@]}" "PNG32:$out/brush_block_$1.png"
  convert -size 18x18 xc:none -fill '#CDEBFA' -draw 'roundrectangle 0,0 17,17 3,3' -fill "$blue" \
    -draw "circle 9,9 9,$((9 - $2))" "${strip[@]}" "PNG32:$out/brush_block_$1_hot.png"
}
block 1 1
block 2 3
block 3 5

# The colour swatches' state images, drawn over the swatch's square and under the chosen
# one's white frame: a grey outline on the square's edge (light while hot), and for the chosen
# swatch a dark ring just inside the frame.
swatch() {  # <file> <colour> <last pixel of the ring>
  convert -size 18x18 xc:none +antialias -fill none -stroke "$2" -strokewidth 1 -draw "rectangle 1,1 $3,$3" \
    "${strip[@]}" "PNG32:$out/$1"
}
swatch color_block.png '#8C8C8C' 16
swatch color_block_hot.png '#E6E6E6' 16
swatch color_block_sel.png '#1E1E1E' 15

# The blur tools' cursors: rings of the three stroke widths.
cursor() {  # <name> <size>
  local r=$(($2 / 2 - 1))
  convert -size "$2x$2" xc:none -fill none -stroke '#202020' -strokewidth 1 -draw "circle $(($2 / 2)),$(($2 / 2)) $(($2 / 2)),$(($2 / 2 - r))" \
    "${strip[@]}" "PNG32:$out/$1"
}
cursor blur_cur_small.png 10
cursor blur_cur_mid.png 20
cursor blur_cur_big.png 30
