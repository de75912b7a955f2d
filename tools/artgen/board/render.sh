#!/bin/sh
# Draws the board's pictures (tiles and pieces) as SVG and rasterises them with rsvg-convert into
# assets/Resources/Sprites. Run again after changing a picture; the PNGs are kept in the tree so
# that the game needs no tools to run. One world unit is 128 pixels.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out="$root/assets/Resources/Sprites"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/Tiles" "$out/Pieces"

png() { # name.svg width height target.png
    rsvg-convert -w "$2" -h "$3" -o "$4" "$work/$1"
}

# A wall block: a rounded square with a lit top edge and a shaded bottom edge.
tile() { # name light base dark
    cat >"$work/$1.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 128 128">
  <rect x="0" y="0" width="128" height="128" fill="$4"/>
  <rect x="4" y="4" width="120" height="120" rx="14" fill="$3"/>
  <path d="M18 4 H110 A14 14 0 0 1 124 18 V30 H4 V18 A14 14 0 0 1 18 4 Z" fill="$2" opacity="0.75"/>
  <rect x="16" y="40" width="96" height="72" rx="10" fill="$2" opacity="0.18"/>
  <rect x="4" y="108" width="120" height="16" rx="8" fill="$4" opacity="0.55"/>
</svg>
SVG
    png "$1.svg" 128 128 "$out/Tiles/$1.png"
}

tile Tile_Blue   "#8fd3ff" "#2f86d6" "#174a7a"
tile Tile_Green  "#a8f0a0" "#3fae4a" "#1d5e25"
tile Tile_Orange "#ffd39a" "#f08a24" "#8a4710"
tile Tile_Purple "#dcb8ff" "#8a52d6" "#4a2580"
tile Tile_Red    "#ffb0a8" "#e0473a" "#7a1e17"
tile Tile_Stone  "#d9dde3" "#8d96a3" "#4b525c"

# The striker: a white disc with a blue ring (0.6 units across).
cat >"$work/Striker.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
  <circle cx="50" cy="50" r="48" fill="#1f5fae"/>
  <circle cx="50" cy="50" r="40" fill="#f5f7fa"/>
  <circle cx="50" cy="50" r="24" fill="none" stroke="#1f5fae" stroke-width="5"/>
  <ellipse cx="38" cy="34" rx="14" ry="8" fill="#ffffff" opacity="0.8"/>
</svg>
SVG
png Striker.svg 77 77 "$out/Pieces/Striker.png"

# The coin: gold with a star (0.6 units across).
cat >"$work/Coin.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
  <circle cx="50" cy="50" r="48" fill="#b37400"/>
  <circle cx="50" cy="50" r="41" fill="#ffc21a"/>
  <circle cx="50" cy="50" r="33" fill="none" stroke="#e09a00" stroke-width="4"/>
  <path d="M50 24 L57 42 L76 42 L61 54 L67 73 L50 62 L33 73 L39 54 L24 42 L43 42 Z" fill="#fff3b0"/>
</svg>
SVG
png Coin.svg 77 77 "$out/Pieces/Coin.png"

# The pocket: a dark hole in a bright ring (0.9 units across).
cat >"$work/Pocket.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
  <defs>
    <radialGradient id="hole" cx="50%" cy="45%" r="55%">
      <stop offset="0" stop-color="#000000"/>
      <stop offset="0.8" stop-color="#1a1d24"/>
      <stop offset="1" stop-color="#3a3f4a"/>
    </radialGradient>
  </defs>
  <circle cx="50" cy="50" r="49" fill="#ffd84a"/>
  <circle cx="50" cy="50" r="43" fill="url(#hole)"/>
</svg>
SVG
png Pocket.svg 115 115 "$out/Pieces/Pocket.png"

# The moving obstacle: a striped bar, 1.5 by 0.4 units.
cat >"$work/Obstacle.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 150 40">
  <defs>
    <clipPath id="bar"><rect x="1" y="1" width="148" height="38" rx="10"/></clipPath>
  </defs>
  <rect x="1" y="1" width="148" height="38" rx="10" fill="#2b2f36"/>
  <g clip-path="url(#bar)" fill="#ffcc00">
    <path d="M0 40 L20 0 H34 L14 40 Z"/><path d="M28 40 L48 0 H62 L42 40 Z"/>
    <path d="M56 40 L76 0 H90 L70 40 Z"/><path d="M84 40 L104 0 H118 L98 40 Z"/>
    <path d="M112 40 L132 0 H146 L126 40 Z"/><path d="M140 40 L160 0 H174 L154 40 Z"/>
  </g>
  <rect x="1" y="1" width="148" height="38" rx="10" fill="none" stroke="#111318" stroke-width="3"/>
</svg>
SVG
png Obstacle.svg 192 51 "$out/Pieces/Obstacle.png"

echo "pictures written to $out"
