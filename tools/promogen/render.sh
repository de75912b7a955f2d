#!/bin/sh
# Draws the cross-promotion demo content of the studio dev server: the promoted apps' corner
# thumbnails and strip icons (SVG rasterised with rsvg-convert) and their promo videos (frames
# drawn as SVG, rasterised, then encoded by tools/videoenc). Writes into assets/dev-server/moreapps
# and assets/dev-server/VideoMoreapps/videos; the results are kept in the tree so that the dev
# server needs no tools. Run again after changing a picture:
#
#   tools/promogen/render.sh [VIDEOENC]      (default: build/release, else build/dev)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
site="$root/assets/dev-server"
videoenc="${1:-}"
if [ -z "$videoenc" ]; then
    for b in release dev; do
        if [ -x "$root/build/$b/tools/videoenc/videoenc" ]; then videoenc="$root/build/$b/tools/videoenc/videoenc"; break; fi
    done
fi
[ -x "$videoenc" ] || { echo "render.sh: build tools/videoenc first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$site/moreapps/thumbs" "$site/moreapps/icons" "$site/VideoMoreapps/videos" "$root/assets/Resources/Sprites/MoreApps"

# The picture of each app on a 256 x 256 canvas, without its background.
emblem() {
    case "$1" in
    marblerush) cat <<'SVG'
  <path d="M-10 190 C 60 120, 120 250, 190 170 S 270 120, 270 120" fill="none" stroke="#7a2a12" stroke-width="34" stroke-linecap="round"/>
  <path d="M-10 190 C 60 120, 120 250, 190 170 S 270 120, 270 120" fill="none" stroke="#ffd9a0" stroke-width="10" stroke-linecap="round" opacity="0.7"/>
  <circle cx="118" cy="128" r="52" fill="url(#marble)"/>
  <ellipse cx="100" cy="104" rx="18" ry="12" fill="#ffffff" opacity="0.85"/>
  <path d="M150 70 l12 -22 M172 92 l22 -10 M160 78 l20 -16" stroke="#fff3c4" stroke-width="7" stroke-linecap="round"/>
SVG
    ;;
    skystacker) cat <<'SVG'
  <ellipse cx="60" cy="70" rx="40" ry="16" fill="#ffffff" opacity="0.8"/>
  <ellipse cx="200" cy="54" rx="34" ry="13" fill="#ffffff" opacity="0.7"/>
  <rect x="58" y="200" width="140" height="34" rx="6" fill="#e8505b"/>
  <rect x="74" y="162" width="112" height="34" rx="6" fill="#f9d56e"/>
  <rect x="86" y="124" width="92" height="34" rx="6" fill="#14b1ab"/>
  <rect x="100" y="86" width="70" height="34" rx="6" fill="#f3ecc2"/>
  <rect x="112" y="40" width="52" height="34" rx="6" fill="#e8505b" transform="rotate(-8 138 57)"/>
SVG
    ;;
    orbithop) cat <<'SVG'
  <circle cx="40" cy="40" r="3" fill="#fff"/><circle cx="210" cy="30" r="2.5" fill="#fff"/>
  <circle cx="224" cy="210" r="3" fill="#fff"/><circle cx="30" cy="200" r="2" fill="#fff"/>
  <ellipse cx="128" cy="136" rx="104" ry="38" fill="none" stroke="#9fd8ff" stroke-width="8" opacity="0.6" transform="rotate(-18 128 136)"/>
  <circle cx="128" cy="136" r="58" fill="url(#planet)"/>
  <path d="M88 112 q40 -18 80 4" stroke="#ffffff" stroke-width="6" fill="none" opacity="0.35"/>
  <circle cx="214" cy="92" r="20" fill="#ffd23f"/>
  <circle cx="208" cy="86" r="6" fill="#fff7d1"/>
SVG
    ;;
    pixelgarden) cat <<'SVG'
  <rect x="0" y="196" width="256" height="60" fill="#3d8b37"/>
  <rect x="120" y="120" width="16" height="80" fill="#2f6b2a"/>
  <rect x="136" y="150" width="32" height="16" fill="#4caf50"/><rect x="88" y="166" width="32" height="16" fill="#4caf50"/>
  <rect x="104" y="56" width="48" height="16" fill="#ff6f91"/><rect x="88" y="72" width="80" height="16" fill="#ff6f91"/>
  <rect x="88" y="88" width="80" height="16" fill="#ff6f91"/><rect x="104" y="104" width="48" height="16" fill="#ff6f91"/>
  <rect x="112" y="80" width="32" height="16" fill="#ffd23f"/>
SVG
    ;;
    esac
}

defs() { cat <<'SVG'
  <defs>
    <radialGradient id="marble" cx="0.35" cy="0.3" r="0.8"><stop offset="0" stop-color="#9ee7ff"/><stop offset="0.5" stop-color="#2a7de1"/><stop offset="1" stop-color="#0b2f78"/></radialGradient>
    <radialGradient id="planet" cx="0.35" cy="0.3" r="0.8"><stop offset="0" stop-color="#ffb36b"/><stop offset="0.6" stop-color="#e0523d"/><stop offset="1" stop-color="#7a1f3d"/></radialGradient>
    <linearGradient id="bg-marblerush" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffb347"/><stop offset="1" stop-color="#e8505b"/></linearGradient>
    <linearGradient id="bg-skystacker" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#6ec6ff"/><stop offset="1" stop-color="#2d6fd3"/></linearGradient>
    <linearGradient id="bg-orbithop" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2b1055"/><stop offset="1" stop-color="#0d0d2b"/></linearGradient>
    <linearGradient id="bg-pixelgarden" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#b8f1a8"/><stop offset="1" stop-color="#5fbf5a"/></linearGradient>
    <linearGradient id="band" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#000" stop-opacity="0"/><stop offset="1" stop-color="#000" stop-opacity="0.75"/></linearGradient>
  </defs>
SVG
}

# A strip icon: the app's picture in a rounded square.
icon() { # id
    {
        echo '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256">'
        defs
        echo "  <clipPath id=\"r\"><rect width=\"256\" height=\"256\" rx=\"56\"/></clipPath>"
        echo "  <g clip-path=\"url(#r)\"><rect width=\"256\" height=\"256\" fill=\"url(#bg-$1)\"/>"
        emblem "$1"
        echo '  </g>'
        echo '  <rect x="3" y="3" width="250" height="250" rx="54" fill="none" stroke="#ffffff" stroke-opacity="0.5" stroke-width="6"/>'
        echo '</svg>'
    } >"$work/icon-$1.svg"
    rsvg-convert -w 128 -h 128 -o "$site/moreapps/icons/$1.png" "$work/icon-$1.svg"
}

# A corner thumbnail: the picture, the app's name on a dark band, and a "PLAY" badge.
thumb() { # id "Name"
    {
        echo '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256">'
        defs
        echo "  <clipPath id=\"r\"><rect width=\"256\" height=\"256\" rx=\"40\"/></clipPath>"
        echo "  <g clip-path=\"url(#r)\"><rect width=\"256\" height=\"256\" fill=\"url(#bg-$1)\"/>"
        echo '  <g transform="translate(28 6) scale(0.78)">'
        emblem "$1"
        echo '  </g>'
        echo '  <rect y="176" width="256" height="80" fill="url(#band)"/>'
        echo "  <text x=\"128\" y=\"232\" text-anchor=\"middle\" font-family=\"DejaVu Sans\" font-weight=\"bold\" font-size=\"29\" fill=\"#ffffff\">$2</text>"
        echo '  </g>'
        echo '  <g transform="rotate(-12 206 40)"><rect x="160" y="20" width="92" height="38" rx="19" fill="#ffd23f" stroke="#7a4b00" stroke-width="3"/>'
        echo '  <text x="206" y="48" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="24" fill="#7a4b00">PLAY</text></g>'
        echo '  <rect x="3" y="3" width="250" height="250" rx="38" fill="none" stroke="#ffffff" stroke-width="6"/>'
        echo '</svg>'
    } >"$work/thumb-$1.svg"
    rsvg-convert -w 256 -h 256 -o "$site/moreapps/thumbs/$1.png" "$work/thumb-$1.svg"
}

for app in "marblerush:Marble Rush" "skystacker:Sky Stacker" "orbithop:Orbit Hop" "pixelgarden:Pixel Garden"; do
    id=${app%%:*}
    name=${app#*:}
    icon "$id"
    thumb "$id" "$name"
done

# The strip's panel (a built-in resource of the game, drawn white and tinted by the strip): a
# rounded bar with a soft rim, cut as nine slices of 24 pixels.
cat >"$work/panel.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 192 72">
  <rect x="1" y="1" width="190" height="70" rx="23" fill="#ffffff"/>
  <rect x="5" y="5" width="182" height="62" rx="19" fill="none" stroke="#000000" stroke-opacity="0.12" stroke-width="3"/>
</svg>
SVG
rsvg-convert -w 192 -h 72 -o "$root/assets/Resources/Sprites/MoreApps/panel_moreApps.png" "$work/panel.svg"

# A landing page per app: its store link (which the game leaves the web view for) and a "back" link
# (which closes the web view), plus a page that lists every app.
page() { # id "Name" "tagline" "feature" "feature" "feature"
    cat >"$site/moreapps/pages/$1.html" <<HTML
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>$2</title>
<style>
  body { margin: 0; font-family: "DejaVu Sans", sans-serif; background: #10162f; color: #ffffff; text-align: center; }
  header { padding: 28px 16px 8px; }
  img.icon { width: 128px; height: 128px; border-radius: 28px; box-shadow: 0 6px 18px #0008; }
  h1 { margin: 16px 0 4px; font-size: 30px; }
  p.tag { margin: 0 24px 18px; color: #b9c4ff; }
  ul { list-style: none; padding: 0; margin: 0 0 24px; }
  li { margin: 8px 0; }
  a.store { display: inline-block; padding: 14px 28px; border-radius: 30px; background: #34c759; color: #fff; font-weight: bold; text-decoration: none; font-size: 20px; }
  nav { margin: 28px 0; }
  nav a { color: #ffd23f; margin: 0 14px; }
</style>
</head>
<body>
<header><img class="icon" src="../icons/$1.png" alt="$2"></header>
<h1>$2</h1>
<p class="tag">$3</p>
<ul><li>$4</li><li>$5</li><li>$6</li></ul>
<a class="store" href="https://play.google.com/store/apps/details?id=com.tobrel.$1&amp;referrer=utm_source%3DTessaro%26utm_medium%3Dweb">Get it on Google Play</a>
<nav><a href="index.html">More games</a><a href="back.html">Back to Tessaro</a></nav>
</body>
</html>
HTML
}
page marblerush "Marble Rush" "Roll, jump and race down the wildest marble tracks." "120 hand-made tracks" "Loops, ramps and secret shortcuts" "Race your friends' best times"
page skystacker "Sky Stacker" "Stack the blocks as high as the clouds." "One-tap stacking" "Daily towers to beat" "Relaxing music and sounds"
page orbithop "Orbit Hop" "Hop from orbit to orbit and collect the stars." "Simple one-tap control" "Forty worlds to explore" "New ships to unlock"
page pixelgarden "Pixel Garden" "Grow a pixel-art garden, one flower at a time." "Dozens of plants to discover" "Calm, no timers" "Share your garden"
cat >"$site/moreapps/pages/index.html" <<'HTML'
<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1"><title>More games</title>
<style>body { margin: 0; font-family: "DejaVu Sans", sans-serif; background: #10162f; color: #fff; text-align: center; }
a { display: block; color: #ffd23f; font-size: 22px; margin: 18px; } h1 { padding-top: 28px; }</style></head>
<body>
<h1>More games from Tobrel</h1>
<a href="marblerush.html">Marble Rush</a>
<a href="skystacker.html">Sky Stacker</a>
<a href="orbithop.html">Orbit Hop</a>
<a href="pixelgarden.html">Pixel Garden</a>
<a href="back.html">Back to Tessaro</a>
</body>
</html>
HTML
cat >"$site/moreapps/pages/back.html" <<'HTML'
<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Back to the game</title></head>
<body><p>Returning to the game.</p></body></html>
HTML

# Promo videos: 480 x 270, 30 fps, 90 frames that loop without a seam. Each frame is one SVG whose
# moving parts are placed by awk from the frame's phase u in [0, 1).
frames=90
video() { # id
    mkdir -p "$work/$1"
    awk -v id="$1" -v n="$frames" -v dir="$work/$1" -f "$here/frames.awk"
    for f in "$work/$1"/*.svg; do
        rsvg-convert -w 480 -h 270 -o "${f%.svg}.png" "$f"
    done
    "$videoenc" --fps 30 --out "$site/VideoMoreapps/videos/$1.mp4" "$work/$1"/*.png
}
video orbithop
video marblerush
