// Aiming: the arrow, its filler, the seven power marks and the hand that teaches the drag.
#include "tools/artgen/Svg.h"

namespace artgen {

namespace {

// The arrow's outline in its 384 by 96 box: shaft from the left edge, head at the right.
const char* kArrowPath = "M10 26 H262 V6 L378 48 L262 90 V70 H10 Q4 70 4 64 V32 Q4 26 10 26 Z";

std::string arrow() {
    // A dark rim under a white outline, so the arrow reads on light and dark boards alike.
    return f("<path d='%s' fill='#0b1a3a' opacity='0.3' transform='translate(0 4)'/>", kArrowPath) +
           f("<path d='%s' fill='none' stroke='#0f2a5c' stroke-width='9' stroke-linejoin='round' "
             "opacity='0.7'/>",
             kArrowPath) +
           f("<path d='%s' fill='#ffffff' fill-opacity='0.22' stroke='#ffffff' stroke-width='5' "
             "stroke-linejoin='round'/>",
             kArrowPath);
}

std::string arrowFill() {
    return "<defs>" +
           linear("af", 0, 0, 1, 0, {{0, "#3ddc5a"}, {0.45, "#ffd23f"}, {0.75, "#ff9f1a"}, {1, "#ff3b3b"}}) +
           linear("ah", 0, 0, 0, 1, {{0, "#ffffff", 0.55}, {0.5, "#ffffff", 0}}) + "</defs>" +
           "<g transform='translate(6 6) scale(0.97 0.875)'>" +
           f("<path d='%s' fill='url(#af)'/>", kArrowPath) + f("<path d='%s' fill='url(#ah)'/>", kArrowPath) +
           "</g>";
}

std::string mark(int i) {
    const char* colorsByStep[7] = {"#3ddc5a", "#8ee04a", "#d4e23d", "#ffd23f",
                                   "#ffab2e", "#ff7a2a", "#ff3b3b"};
    std::string c = colorsByStep[i - 1];
    return "<defs>" + radial("mg", 0.5, 0.5, 0.5, {{0.5, c, 0.7}, {1, c, 0}}) + "</defs>" +
           "<circle cx='20' cy='20' r='20' fill='url(#mg)'/>" +
           f("<circle cx='20' cy='20' r='12' fill='%s' stroke='#ffffff' stroke-width='3'/>", c.c_str()) +
           "<circle cx='16' cy='16' r='4' fill='#ffffff' opacity='0.8'/>";
}

/// A cartoon glove pointing up; `pressed` bends it a little and adds a touch ring at the fingertip.
std::string hand(bool pressed) {
    std::string s;
    if (pressed)
        s += "<circle cx='48' cy='20' r='18' fill='none' stroke='#ffffff' stroke-width='5' opacity='0.8'/>"
             "<circle cx='48' cy='20' r='30' fill='none' stroke='#ffffff' stroke-width='3' opacity='0.4'/>";
    s += pressed ? "<g transform='translate(0 10) rotate(-6 80 160)'>" : "<g>";
    const char* outline = "#1b2a4a";
    // palm and fingers, drawn with an outline first and the glove on top
    std::string shapes =
        "<rect x='36' y='10' width='26' height='100' rx='13'/>"  // index finger
        "<rect x='58' y='70' width='24' height='56' rx='12'/>"   // middle
        "<rect x='78' y='80' width='22' height='50' rx='11'/>"   // ring
        "<rect x='96' y='92' width='20' height='42' rx='10'/>"   // little
        "<path d='M36 96 C20 92 10 104 16 116 L38 150 C46 170 64 182 88 182 C110 182 124 168 122 144 V112 "
        "H36 Z'/>"                                               // palm and thumb
        "<rect x='30' y='176' width='94' height='20' rx='8'/>";  // cuff
    s += f("<g fill='%s' stroke='%s' stroke-width='10' stroke-linejoin='round'>%s</g>", outline, outline,
           shapes.c_str());
    s += f("<g fill='#ffffff'>%s</g>", shapes.c_str());
    s += "<rect x='30' y='176' width='94' height='20' rx='8' fill='#2f8cff'/>";
    s += "<path d='M62 118 V100 M82 122 V108 M100 128 V116' stroke='#c9d3e3' stroke-width='4' "
         "stroke-linecap='round'/>";
    s += "<rect x='42' y='18' width='8' height='30' rx='4' fill='#eef3fa'/>";
    s += "</g>";
    return s;
}

}  // namespace

void aimPictures(Pictures& out) {
    out.push_back({"Aim/Arrow", 384, 96, doc(384, 96, arrow())});
    out.push_back({"Aim/ArrowFill", 384, 96, doc(384, 96, arrowFill())});
    for (int i = 1; i <= 7; ++i)
        out.push_back({"Aim/Mark_" + std::to_string(i), 40, 40, doc(40, 40, mark(i))});
    out.push_back({"Aim/Hand", 160, 200, doc(160, 200, hand(false), 140, 200)});
    out.push_back({"Aim/HandPressed", 160, 200, doc(160, 200, hand(true), 140, 200)});
    // The hint's release pulse: a bright ring with a soft glow, grown and faded around the striker.
    out.push_back({"Aim/Pulse", 160, 160,
                   doc(160, 160,
                       "<defs>" + blur("pg", 4) +
                           "</defs><circle cx='80' cy='80' r='62' fill='none' stroke='#fff27a' "
                           "stroke-width='14' opacity='0.7' filter='url(#pg)'/><circle cx='80' cy='80' "
                           "r='62' fill='none' stroke='#ffffff' stroke-width='6'/>")});
}

}  // namespace artgen
