// The board: its backdrop and the wall tiles that the level file names.
#include "tools/artgen/Svg.h"

namespace artgen {

namespace {

/// Backdrop: a deep blue-teal gradient with a soft diamond pattern and a vignette, dark enough that
/// the bright walls and pieces stand out.
std::string background(const std::string& top, const std::string& bottom, const std::string& idp) {
    std::string defs = "<defs>" + linear(idp + "g", 0, 0, 0, 1, {{0, top}, {1, bottom}}) +
                       radial(idp + "v", 0.5, 0.45, 0.75, {{0.55, "#000000", 0}, {1, "#000000", 0.35}}) +
                       "<pattern id='" + idp +
                       "p' width='120' height='120' patternUnits='userSpaceOnUse'>"
                       "<path d='M60 14 L106 60 L60 106 L14 60 Z' fill='#ffffff' opacity='0.045'/>"
                       "<circle cx='0' cy='0' r='7' fill='#ffffff' opacity='0.07'/>"
                       "<circle cx='120' cy='0' r='7' fill='#ffffff' opacity='0.07'/>"
                       "<circle cx='0' cy='120' r='7' fill='#ffffff' opacity='0.07'/>"
                       "<circle cx='120' cy='120' r='7' fill='#ffffff' opacity='0.07'/>"
                       "</pattern></defs>";
    return defs + f("<rect width='1080' height='1920' fill='url(#%sg)'/>", idp.c_str()) +
           f("<rect width='1080' height='1920' fill='url(#%sp)'/>", idp.c_str()) +
           f("<rect width='1080' height='1920' fill='url(#%sv)'/>", idp.c_str());
}

/// A glossy candy block: the style of the coloured walls.
std::string candyTile(const std::string& base) {
    return f("<rect width='128' height='128' fill='%s'/>", shade(base, -0.55).c_str()) +
           glossyBlock(3, 3, 122, 122, 18, base, "t") +
           f("<rect x='14' y='44' width='100' height='58' rx='12' fill='%s' opacity='0.25'/>",
             shade(base, 0.6).c_str()) +
           "<circle cx='22' cy='20' r='6' fill='#ffffff' opacity='0.9'/>";
}

std::string stoneTile() {
    const std::string base = "#9aa3b2";
    return f("<rect width='128' height='128' fill='%s'/>", shade(base, -0.55).c_str()) +
           glossyBlock(3, 3, 122, 122, 12, base, "t") +
           // cut lines and a few pits, drawn as darker grooves with a light edge below
           "<path d='M3 82 H46 L56 72 H125 M46 82 L40 125 M88 72 L96 3' stroke='#5d6573' stroke-width='5' "
           "fill='none' stroke-linecap='round'/>"
           "<path d='M3 86 H44 M44 86 L38 124' stroke='#d5dbe4' stroke-width='2' fill='none' opacity='0.6'/>"
           "<circle cx='28' cy='36' r='4' fill='#6d7584'/><circle cx='98' cy='92' r='5' fill='#6d7584'/>"
           "<circle cx='104' cy='26' r='3' fill='#6d7584'/>";
}

std::string brickTile() {
    std::string s = "<rect width='128' height='128' fill='#7a2e1f'/>";
    const char* fills[] = {"#e0653f", "#d35834", "#e8774f"};
    int k = 0;
    for (int row = 0; row < 4; ++row) {
        double y = row * 32 + 2;
        double offset = row % 2 == 0 ? 0 : -32;
        for (double x = offset; x < 128; x += 64) {
            double x0 = x + 2, x1 = x + 62;
            if (x0 < 2) x0 = 2;
            if (x1 > 126) x1 = 126;
            if (x1 - x0 < 4) continue;
            s += f("<rect x='%g' y='%g' width='%g' height='28' rx='5' fill='%s'/>", x0, y, x1 - x0,
                   fills[k++ % 3]);
            s += f("<rect x='%g' y='%g' width='%g' height='6' rx='3' fill='#ffffff' opacity='0.25'/>", x0 + 3,
                   y + 3, x1 - x0 - 6);
            s += f("<rect x='%g' y='%g' width='%g' height='5' rx='2' fill='#000000' opacity='0.18'/>", x0,
                   y + 23, x1 - x0);
        }
    }
    return s;
}

std::string woodTile() {
    std::string s = "<defs>" + linear("w", 0, 0, 0, 1, {{0, "#f4b35e"}, {1, "#d98c3a"}}) + "</defs>";
    s += "<rect width='128' height='128' fill='#6b3a12'/>";
    s += "<rect x='3' y='3' width='122' height='122' rx='10' fill='url(#w)'/>";
    // planks
    for (int i = 1; i < 4; ++i)
        s += f("<path d='M6 %d H122' stroke='#a8631f' stroke-width='3' opacity='0.7'/>", 3 + i * 30);
    // frame and brace
    s +=
        "<rect x='3' y='3' width='122' height='122' rx='10' fill='none' stroke='#8a4a17' stroke-width='12'/>";
    s += "<path d='M14 114 L114 14' stroke='#8a4a17' stroke-width='14' stroke-linecap='round'/>";
    s += "<path d='M14 110 L110 14' stroke='#f8c77f' stroke-width='3' opacity='0.6'/>";
    for (double x : {14.0, 114.0})
        for (double y : {14.0, 114.0}) s += f("<circle cx='%g' cy='%g' r='4' fill='#5a3210'/>", x, y);
    s += "<rect x='9' y='8' width='110' height='6' rx='3' fill='#ffffff' opacity='0.3'/>";
    return s;
}

std::string iceTile() {
    std::string s =
        "<defs>" + linear("i", 0, 0, 1, 1, {{0, "#e9fbff"}, {0.5, "#9fe6fb"}, {1, "#5cc7ee"}}) + "</defs>";
    s += "<rect width='128' height='128' fill='#2b7fae'/>";
    s += "<rect x='3' y='3' width='122' height='122' rx='14' fill='url(#i)'/>";
    s += "<path d='M18 40 L40 18 M18 70 L70 18 M60 110 L110 60' stroke='#ffffff' stroke-width='7' "
         "stroke-linecap='round' opacity='0.7'/>";
    s += "<path d='M80 100 L96 84' stroke='#ffffff' stroke-width='4' stroke-linecap='round' opacity='0.6'/>";
    s += "<rect x='3' y='3' width='122' height='122' rx='14' fill='none' stroke='#ffffff' stroke-width='3' "
         "opacity='0.8'/>";
    s += "<path d='M8 118 H120' stroke='#3d9fcf' stroke-width='6' stroke-linecap='round' opacity='0.6'/>";
    return s;
}

std::string metalTile() {
    std::string s =
        "<defs>" +
        linear("m", 0, 0, 1, 1, {{0, "#eef2f6"}, {0.45, "#b8c2cd"}, {0.55, "#d4dbe3"}, {1, "#8793a1"}}) +
        "</defs>";
    s += "<rect width='128' height='128' fill='#3e4752'/>";
    s += "<rect x='3' y='3' width='122' height='122' rx='8' fill='url(#m)'/>";
    s +=
        "<rect x='12' y='12' width='104' height='104' rx='6' fill='none' stroke='#7b8795' stroke-width='3'/>";
    for (double x : {20.0, 108.0})
        for (double y : {20.0, 108.0})
            s +=
                f("<circle cx='%g' cy='%g' r='6' fill='#6b7684'/><circle cx='%g' cy='%g' r='3' "
                  "fill='#f4f7fa'/>",
                  x, y, x - 1, y - 1);
    s += "<path d='M40 64 H88' stroke='#6b7684' stroke-width='6' stroke-linecap='round'/>";
    s += "<path d='M40 67 H88' stroke='#ffffff' stroke-width='2' opacity='0.6'/>";
    return s;
}

}  // namespace

void boardPictures(Pictures& out) {
    out.push_back({"Board/Background", 1080, 1920, doc(1080, 1920, background("#2b7fd6", "#163d86", "b"))});
    const std::pair<const char*, std::string> candy[] = {
        {"Tile_Red", colors::red},   {"Tile_Orange", colors::orange}, {"Tile_Purple", colors::purple},
        {"Tile_Blue", "#36a3ff"},    {"Tile_Green", colors::green},   {"Tile_Yellow", colors::yellow},
        {"Tile_Pink", colors::pink},
    };
    for (const auto& [name, base] : candy)
        out.push_back({std::string("Tiles/") + name, 128, 128, doc(128, 128, candyTile(base))});
    out.push_back({"Tiles/Tile_Stone", 128, 128, doc(128, 128, stoneTile())});
    out.push_back({"Tiles/Tile_Brick", 128, 128, doc(128, 128, brickTile())});
    out.push_back({"Tiles/Tile_Wood", 128, 128, doc(128, 128, woodTile())});
    out.push_back({"Tiles/Tile_Ice", 128, 128, doc(128, 128, iceTile())});
    out.push_back({"Tiles/Tile_Metal", 128, 128, doc(128, 128, metalTile())});
    // The menus' backdrop: the same family, lighter and warmer at the top.
    out.push_back({"UI/Background", 1080, 1920, doc(1080, 1920, background("#46b6ff", "#3a4fd0", "u"))});
}

}  // namespace artgen
