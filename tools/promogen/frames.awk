# Writes the SVG frames of one promo video (see render.sh): id, n (frames) and dir come from -v.
function mod(a, b) { return a - b * int(a / b) + (a < 0 && a != b * int(a / b) ? b : 0) }
function smooth(t) { return 0.5 - 0.5 * cos(2 * pi * t) }
function text(x, y, size, anchor, fill, s, extra) {
    return sprintf("<text x=\"%.1f\" y=\"%.1f\" font-family=\"DejaVu Sans\" font-weight=\"bold\" font-size=\"%d\" text-anchor=\"%s\" fill=\"%s\" %s>%s</text>\n", x, y, size, anchor, fill, extra, s)
}
function orbit(u,    s, k, x, y, th, r, bx, by, behind, op, tu) {
    s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 480 270\">\n"
    s = s "<defs><linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"#2b1055\"/><stop offset=\"1\" stop-color=\"#0d0d2b\"/></linearGradient>"
    s = s "<radialGradient id=\"planet\" cx=\"0.35\" cy=\"0.3\" r=\"0.8\"><stop offset=\"0\" stop-color=\"#ffb36b\"/><stop offset=\"0.6\" stop-color=\"#e0523d\"/><stop offset=\"1\" stop-color=\"#7a1f3d\"/></radialGradient></defs>\n"
    s = s "<rect width=\"480\" height=\"270\" fill=\"url(#sky)\"/>\n"
    for (k = 0; k < 40; k++) {
        x = mod(k * 137 + 23, 480); y = mod(k * 89 + 11, 270)
        op = 0.3 + 0.7 * smooth(2 * u + k * 0.13)
        s = s sprintf("<circle cx=\"%d\" cy=\"%d\" r=\"%.1f\" fill=\"#ffffff\" opacity=\"%.2f\"/>\n", x, y, 1 + (k % 3) * 0.6, op)
    }
    s = s "<ellipse cx=\"240\" cy=\"150\" rx=\"150\" ry=\"46\" fill=\"none\" stroke=\"#9fd8ff\" stroke-width=\"3\" opacity=\"0.35\"/>\n"
    s = s "<ellipse cx=\"240\" cy=\"150\" rx=\"108\" ry=\"33\" fill=\"none\" stroke=\"#9fd8ff\" stroke-width=\"3\" opacity=\"0.35\"/>\n"
    th = 2 * pi * 2 * u
    behind = sin(th) < 0
    body = ""
    for (k = 8; k >= 0; k--) {
        tu = u - k * 0.006
        th = 2 * pi * 2 * tu
        r = 108 + 42 * smooth(4 * tu)
        bx = 240 + r * cos(th); by = 150 + r * 0.305 * sin(th)
        if (k > 0) body = body sprintf("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"#ffd23f\" opacity=\"%.2f\"/>\n", bx, by, 12 - k, 0.5 - k * 0.05)
        else body = body sprintf("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"13\" fill=\"#ffd23f\"/><circle cx=\"%.1f\" cy=\"%.1f\" r=\"4\" fill=\"#fff7d1\"/>\n", bx, by, bx - 4, by - 4)
    }
    planet = "<circle cx=\"240\" cy=\"150\" r=\"56\" fill=\"url(#planet)\"/><path d=\"M202 128 q38 -16 76 4\" stroke=\"#ffffff\" stroke-width=\"5\" fill=\"none\" opacity=\"0.3\"/>\n"
    s = s (behind ? body planet : planet body)
    s = s text(18, 38, 26, "start", "#ffffff", "ORBIT HOP", "")
    s = s text(462, 38, 22, "end", "#ffd23f", "SCORE " (120 + 10 * int(u * 12)), "")
    s = s text(240, 252, 18, "middle", "#ffffff", "Tap to hop between orbits!", sprintf("opacity=\"%.2f\"", 0.55 + 0.45 * smooth(3 * u)))
    return s "</svg>\n"
}
function track(x, u) { return 190 + 26 * sin(2 * pi * (x / 240 + 2 * u)) }
function marble(u,    s, x, pts, k, cx, cy, a) {
    s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 480 270\">\n"
    s = s "<defs><linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"#ffb347\"/><stop offset=\"1\" stop-color=\"#e8505b\"/></linearGradient>"
    s = s "<radialGradient id=\"marble\" cx=\"0.35\" cy=\"0.3\" r=\"0.8\"><stop offset=\"0\" stop-color=\"#9ee7ff\"/><stop offset=\"0.5\" stop-color=\"#2a7de1\"/><stop offset=\"1\" stop-color=\"#0b2f78\"/></radialGradient></defs>\n"
    s = s "<rect width=\"480\" height=\"270\" fill=\"url(#sky)\"/>\n"
    s = s "<circle cx=\"390\" cy=\"70\" r=\"34\" fill=\"#fff3c4\" opacity=\"0.8\"/>\n"
    pts = ""
    for (x = -20; x <= 500; x += 10) pts = pts sprintf("%d,%.1f ", x, 150 + 22 * sin(2 * pi * (x / 480 + u)))
    s = s "<polygon points=\"-20,270 " pts "500,270\" fill=\"#c2416b\" opacity=\"0.55\"/>\n"
    pts = ""
    for (x = -20; x <= 500; x += 8) pts = pts sprintf("%d,%.1f ", x, track(x, u))
    s = s "<polyline points=\"" pts "\" fill=\"none\" stroke=\"#7a2a12\" stroke-width=\"26\" stroke-linecap=\"round\"/>\n"
    s = s "<polyline points=\"" pts "\" fill=\"none\" stroke=\"#ffd9a0\" stroke-width=\"6\" opacity=\"0.7\"/>\n"
    for (k = 0; k < 4; k++) {
        x = mod(k * 120 - u * 960, 480)
        s = s sprintf("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"11\" fill=\"#ffd23f\" stroke=\"#b77900\" stroke-width=\"3\"/>\n", x, track(x, u) - 58)
    }
    cx = 150; cy = track(cx, u) - 33
    a = -u * 360 * 4
    s = s sprintf("<g transform=\"translate(%.1f %.1f)\"><circle r=\"24\" fill=\"url(#marble)\"/>", cx, cy)
    s = s sprintf("<path d=\"M-22 0 H22\" stroke=\"#ffffff\" stroke-width=\"4\" opacity=\"0.45\" transform=\"rotate(%.1f)\"/>", a)
    s = s "<ellipse cx=\"-8\" cy=\"-9\" rx=\"8\" ry=\"5\" fill=\"#ffffff\" opacity=\"0.85\"/></g>\n"
    s = s text(18, 38, 26, "start", "#ffffff", "MARBLE RUSH", "")
    s = s text(462, 38, 22, "end", "#fff3c4", (40 + int(u * 8)) " COINS", "")
    s = s text(240, 252, 18, "middle", "#ffffff", "Swipe to roll faster!", sprintf("opacity=\"%.2f\"", 0.55 + 0.45 * smooth(3 * u)))
    return s "</svg>\n"
}
BEGIN {
    pi = atan2(0, -1)
    for (i = 0; i < n; i++) {
        u = i / n
        file = sprintf("%s/%04d.svg", dir, i)
        printf "%s", (id == "orbithop" ? orbit(u) : marble(u)) > file
        close(file)
    }
}
