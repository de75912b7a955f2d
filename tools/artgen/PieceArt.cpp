// The board's pieces: coin, default striker, pocket with its ring and circle frames, both kinds of
// moving obstacle, the speed pad and a soft shadow.
#include <cmath>

#include "tools/artgen/Svg.h"

namespace artgen {

std::string coinBody() {
    std::string s = "<defs>" +
                    radial("cf", 0.4, 0.35, 0.7, {{0, "#fff4a8"}, {0.5, "#ffc933"}, {1, "#f29d00"}}) +
                    linear("cr", 0, 0, 0, 1, {{0, "#ffe27a"}, {1, "#c27400"}}) + "</defs>";
    s += "<circle cx='50' cy='53' r='46' fill='#000000' opacity='0.2'/>";
    s += "<circle cx='50' cy='50' r='47' fill='#a85d00'/>";
    s += "<circle cx='50' cy='49' r='44' fill='url(#cr)'/>";
    s += "<circle cx='50' cy='49' r='36' fill='url(#cf)'/>";
    s += "<circle cx='50' cy='49' r='36' fill='none' stroke='#d88a00' stroke-width='3'/>";
    // rim notches
    for (int i = 0; i < 24; ++i) {
        double a = i * 3.14159265 / 12;
        s += f("<circle cx='%.2f' cy='%.2f' r='1.8' fill='#fff1b0' opacity='0.8'/>", 50 + 40 * std::cos(a),
               49 + 40 * std::sin(a));
    }
    s += "<polygon points='" + starPoints(50, 51, 22, 9.5) + "' fill='#c97a00'/>";
    s += "<polygon points='" + starPoints(50, 49, 22, 9.5) + "' fill='#fff7cc'/>";
    s += "<ellipse cx='38' cy='28' rx='14' ry='7' fill='#ffffff' opacity='0.65' transform='rotate(-25 38 "
         "28)'/>";
    return s;
}

std::string pocketBody() {
    std::string s = "<defs>" +
                    radial("ph", 0.5, 0.42, 0.6, {{0, "#000000"}, {0.7, "#0c1022"}, {1, "#2a3566"}}) +
                    linear("pr", 0, 0, 0, 1, {{0, "#fff08a"}, {0.5, "#ffc21a"}, {1, "#e08600"}}) + "</defs>";
    s += "<circle cx='50' cy='50' r='49' fill='#8a4f00'/>";
    s += "<circle cx='50' cy='49' r='47' fill='url(#pr)'/>";
    s += "<circle cx='50' cy='50' r='38' fill='#6b3c00'/>";
    s += "<circle cx='50' cy='51' r='36' fill='url(#ph)'/>";
    s += "<path d='M22 36 A32 32 0 0 1 60 16' stroke='#ffffff' stroke-width='4' fill='none' opacity='0.7' "
         "stroke-linecap='round'/>";
    return s;
}

namespace {

std::string pocketRing() {
    std::string s;
    // A dashed ring of bright arcs, meant to turn slowly around the pocket.
    s += "<circle cx='77' cy='77' r='70' fill='none' stroke='#fff3a0' stroke-width='7' "
         "stroke-dasharray='22 14' stroke-linecap='round' opacity='0.9'/>";
    s += "<circle cx='77' cy='77' r='62' fill='none' stroke='#ffffff' stroke-width='2' opacity='0.35'/>";
    return s;
}

std::string pocketCircle(int frame, int frames) {
    double t = static_cast<double>(frame - 1) / (frames - 1);
    double r = 56 + t * 19;
    double opacity = 0.9 * (1 - t) + 0.05;
    double width = 9 - t * 6;
    return "<defs>" + blur("g", 2.5) + "</defs>" +
           f("<circle cx='77' cy='77' r='%g' fill='none' stroke='#ffe66b' stroke-width='%g' opacity='%g' "
             "filter='url(#g)'/>",
             r, width + 4, opacity * 0.6) +
           f("<circle cx='77' cy='77' r='%g' fill='none' stroke='#ffffff' stroke-width='%g' opacity='%g'/>",
             r, width * 0.5, opacity);
}

/// A moving bar, 150 by 40 in its view box: rounded, striped, with a dark edge and bolts at the ends.
std::string obstacle(const std::string& stripe, const std::string& ground, const std::string& edge) {
    std::string s =
        "<defs><clipPath id='bar'><rect x='2' y='2' width='146' height='33' rx='12'/></clipPath>" +
        linear("sh", 0, 0, 0, 1, {{0, "#ffffff", 0.45}, {0.5, "#ffffff", 0}, {1, "#000000", 0.2}}) +
        "</defs>";
    s += f("<rect x='2' y='6' width='146' height='33' rx='12' fill='%s'/>", shade(edge, -0.3).c_str());
    s += f("<rect x='2' y='2' width='146' height='33' rx='12' fill='%s'/>", ground.c_str());
    s += f("<g clip-path='url(#bar)' fill='%s'>", stripe.c_str());
    for (int x = -20; x < 170; x += 26)
        s += f("<path d='M%d 40 L%d 0 H%d L%d 40 Z'/>", x, x + 18, x + 31, x + 13);
    s += "</g>";
    s += "<rect x='2' y='2' width='146' height='33' rx='12' fill='url(#sh)'/>";
    s += f("<rect x='2' y='2' width='146' height='33' rx='12' fill='none' stroke='%s' stroke-width='3'/>",
           edge.c_str());
    for (double x : {16.0, 134.0})
        s +=
            f("<circle cx='%g' cy='18.5' r='7' fill='%s'/><circle cx='%g' cy='17.5' r='3.5' fill='#f2f4f7'/>",
              x, edge.c_str(), x - 0.5);
    return s;
}

/// A speed pad: a flat puddle of sticky honey on the board that slows what crosses it. It lies in
/// the floor (no raised edge, no shadow, the board faintly through it), with a wavy rim, slow
/// ripples and a gloss, so that it never reads as one more wall, beside any wall style.
std::string speedPad() {
    std::string s = "<defs>" +
                    radial("hy", 0.45, 0.4, 0.65, {{0, "#ffd86b"}, {0.6, "#f5a623"}, {1, "#d9800a"}}) +
                    "</defs>";
    // The puddle's outline: a closed wave around the cell's middle, almost to its edges.
    std::string rim;
    const int points = 16;
    for (int i = 0; i <= points; ++i) {
        double a = i * 2 * 3.14159265 / points;
        double r = 58 + 4 * std::sin(3 * a) + 2 * std::cos(5 * a);
        rim += f("%s%.2f %.2f ", i == 0 ? "M" : "L", 64 + r * std::cos(a), 64 + r * std::sin(a));
    }
    rim += "Z";
    s += "<path d='" + rim +
         "' fill='#8a4a00' opacity='0.55' transform='translate(64 64) scale(1.04) translate(-64 -64)'/>";
    s += "<path d='" + rim + "' fill='url(#hy)' opacity='0.92'/>";
    // Ripples: slow rings around the middle, as on something thick.
    for (double r : {18.0, 32.0, 45.0})
        s +=
            f("<ellipse cx='64' cy='66' rx='%g' ry='%g' fill='none' stroke='#c76e00' stroke-width='3' "
              "opacity='0.35'/>",
              r, r * 0.86);
    // The gloss, and a few bubbles caught in it.
    s += "<path d='M30 40 Q44 22 70 22' stroke='#fff6d0' stroke-width='7' stroke-linecap='round' fill='none' "
         "opacity='0.75'/>";
    s += "<ellipse cx='88' cy='34' rx='7' ry='4' fill='#fff6d0' opacity='0.6'/>";
    const double bubbles[][3] = {{44, 84, 4.5}, {86, 92, 3.5}, {94, 62, 5}, {60, 100, 2.5}};
    for (const auto& b : bubbles)
        s +=
            f("<circle cx='%g' cy='%g' r='%g' fill='#fff1c1' opacity='0.5'/>"
              "<circle cx='%g' cy='%g' r='%g' fill='#ffffff' opacity='0.8'/>",
              b[0], b[1], b[2], b[0] - b[2] * 0.35, b[1] - b[2] * 0.35, b[2] * 0.35);
    return s;
}

}  // namespace

void piecePictures(Pictures& out) {
    out.push_back({"Pieces/Striker", 77, 77, doc(77, 77, strikerBody(1), 100, 100)});
    out.push_back({"Pieces/Coin", 77, 77, doc(77, 77, coinBody(), 100, 100)});
    out.push_back({"Pieces/Pocket", 115, 115, doc(115, 115, pocketBody(), 100, 100)});
    out.push_back({"Pieces/PocketRing", 154, 154, doc(154, 154, pocketRing())});
    const int frames = 8;
    for (int i = 1; i <= frames; ++i)
        out.push_back(
            {"Pieces/PocketCircle_" + std::to_string(i), 154, 154, doc(154, 154, pocketCircle(i, frames))});
    std::string right = obstacle("#ffd23f", "#2b2f3a", "#151821");
    out.push_back({"Pieces/Obstacle", 192, 51, doc(192, 51, right, 150, 40)});
    out.push_back({"Pieces/Obstacle_Right", 192, 51, doc(192, 51, right, 150, 40)});
    out.push_back(
        {"Pieces/Obstacle_Left", 192, 51, doc(192, 51, obstacle("#ffffff", "#ff4f9a", "#8a1748"), 150, 40)});
    out.push_back({"Pieces/SpeedPad", 128, 128, doc(128, 128, speedPad())});
    out.push_back({"Pieces/Shadow", 96, 96,
                   doc(96, 96,
                       "<defs>" + radial("s", 0.5, 0.5, 0.5, {{0, "#000000", 0.45}, {1, "#000000", 0}}) +
                           "</defs><circle cx='48' cy='48' r='48' fill='url(#s)'/>")});
}

}  // namespace artgen
