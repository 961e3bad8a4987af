#!/usr/bin/env bash
# Draws the skin's images (our own simple art) with ImageMagick into <out>/form and
# <out>/public. Usage: make_art.sh <out folder>. The build runs it; nothing here is text,
# so no font is needed.
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out/form" "$out/public"
f=$out/form
p=$out/public
# No time stamps in the files, so the same script gives the same bytes.
im() { convert "$@"; }
strip=(-strip -define png:exclude-chunks=date,time)

blue_a='#2A6AD8'; blue_b='#5EA8F6'; ink='#2F7FE0'

# Main window background: a blue band with soft circles over a white footer.
im -size 660x280 gradient:"$blue_a"-"$blue_b" -rotate -90 -resize 660x280\! \
   -fill 'rgba(255,255,255,0.10)' -draw 'circle 560,60 660,120' -draw 'circle 90,240 190,320' \
   -fill 'rgba(255,255,255,0.16)' -draw 'circle 470,200 500,230' -draw 'circle 150,70 165,85' \
   -fill 'rgba(255,255,255,0.92)' -draw 'roundrectangle 285,95 375,165 18,18' \
   -fill 'rgba(255,255,255,0.92)' -draw 'polygon 305,164 305,188 328,164' \
   -fill "$blue_a" -draw 'circle 307,130 314,130' -draw 'circle 330,130 337,130' -draw 'circle 353,130 360,130' \
   \( -size 660x140 xc:white \) -append "${strip[@]}" PNG24:"$f/bk_default.png"

# Slides of the progress page: three colour themes with simple shapes.
slide() {  # name colour_a colour_b shape
  im -size 420x660 gradient:"$2"-"$3" -rotate 90 \
     -fill 'rgba(255,255,255,0.12)' -draw "$4" \
     -fill 'rgba(255,255,255,0.85)' -draw 'roundrectangle 250,110 410,230 16,16' \
     -fill 'rgba(0,0,0,0.10)' -draw 'roundrectangle 270,130 390,142 6,6' -draw 'roundrectangle 270,155 360,167 6,6' \
     -draw 'roundrectangle 270,180 380,192 6,6' "${strip[@]}" PNG24:"$f/$1"
}
slide 1.png '#2A6AD8' '#45B0E8' 'circle 120,80 220,140'
slide 2.png '#1F8F7A' '#5CC9A7' 'circle 560,320 660,400'
slide 3.png '#6A4FD0' '#A58AF0' 'circle 80,330 150,400'

# The uninstaller's main window.
im -size 660x300 gradient:'#4D6A8C'-'#8FA8C6' -rotate -90 -resize 660x300\! \
   -fill 'rgba(255,255,255,0.10)' -draw 'circle 100,60 200,120' -draw 'circle 580,260 680,330' \
   -fill 'rgba(255,255,255,0.90)' -draw 'roundrectangle 280,95 380,175 18,18' \
   -fill '#4D6A8C' -draw 'roundrectangle 305,120 355,130 4,4' -draw 'roundrectangle 315,135 345,165 4,4' \
   \( -size 660x120 xc:white \) -append "${strip[@]}" PNG24:"$f/quit.png"

# Message box card: white with a thin border.
im -size 456x207 xc:none -fill white -stroke '#C9D3E3' -strokewidth 1 \
   -draw 'roundrectangle 0,0 455,206 6,6' "${strip[@]}" PNG32:"$f/toast.png"

# Icons.
im -size 32x32 xc:none -fill '#F5A623' -draw 'circle 16,16 16,1' \
   -fill white -draw 'roundrectangle 14,7 18,20 2,2' -draw 'circle 16,24.5 16,22.5' \
   "${strip[@]}" PNG32:"$f/ico_warning.png"
im -size 24x24 xc:none -fill '#2DB36F' -draw 'circle 12,12 12,1' \
   -stroke white -strokewidth 2.5 -fill none -draw 'polyline 6.5,12.5 10.5,16.5 17.5,8.5' \
   "${strip[@]}" PNG32:"$f/icon_agree.png"

# Buttons: the large blue one, and the small blue and white ones of the message boxes.
im -size 160x40 xc:none -fill "$ink" -draw 'roundrectangle 0,0 159,39 6,6' "${strip[@]}" PNG32:"$f/btn_bk.png"
im -size 88x32 xc:none -fill "$ink" -draw 'roundrectangle 0,0 87,31 4,4' "${strip[@]}" PNG32:"$f/btn_bk_blue.png"
im -size 88x32 xc:none -fill white -stroke "$ink" -strokewidth 1 -draw 'roundrectangle 0.5,0.5 87.5,31.5 4,4' \
   "${strip[@]}" PNG32:"$f/btn_bk_white.png"

# Progress bar: track and fill.
im -size 416x10 xc:none -fill '#E1E7F0' -draw 'roundrectangle 0,0 415,9 5,5' "${strip[@]}" PNG32:"$f/progress_bk.png"
im -size 416x10 xc:none -fill "$ink" -draw 'roundrectangle 0,0 415,9 5,5' "${strip[@]}" PNG32:"$f/progress_img.png"

# Close buttons (shared).
cross() {  # file background colour
  im -size 24x24 xc:none -fill "$3" -draw 'roundrectangle 0,0 23,23 4,4' \
     -stroke "$2" -strokewidth 1.6 -draw 'line 7,7 17,17' -draw 'line 17,7 7,17' \
     "${strip[@]}" PNG32:"$p/$1"
}
cross close_normal.png 'rgba(255,255,255,0.95)' 'rgba(0,0,0,0.0)'
cross close_hover.png 'white' '#E5484D'
cross btn_wnd_gray_close.png '#8A94A6' 'rgba(0,0,0,0.0)'
