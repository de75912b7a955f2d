// Screens: round icon buttons, wide label buttons, icons, stars, lock, level faces, panels and
// pop-ups (nine-slice friendly: flat middles, corners inside the borders), the logo.
#include <cmath>

#include "tools/artgen/Svg.h"

namespace artgen {

namespace {

// Icons as white shapes in a 100 by 100 box.
std::string icon(const std::string& name) {
    if (name == "Play") return "<path d='M34 20 L82 50 L34 80 Z' stroke-linejoin='round' stroke-width='10'/>";
    if (name == "Next")
        return "<path d='M22 24 L58 50 L22 76 Z M56 24 L92 50 L56 76 Z' stroke-linejoin='round' "
               "stroke-width='6'/>";
    if (name == "Skip")
        return "<path d='M16 24 L50 50 L16 76 Z M46 24 L80 50 L46 76 Z' stroke-linejoin='round' "
               "stroke-width='6'/>"
               "<rect x='80' y='22' width='10' height='56' rx='4'/>";
    if (name == "Hint")
        // A light bulb: the glass, its screw base and a filament left dark.
        return "<path d='M50 10 A28 28 0 0 1 66 61 Q62 65 62 72 H38 Q38 65 34 61 A28 28 0 0 1 50 10 Z' "
               "stroke-linejoin='round' stroke-width='4'/>"
               "<rect x='38' y='76' width='24' height='7' rx='3'/><rect x='41' y='86' width='18' height='6' "
               "rx='3'/>"
               "<path d='M42 46 L46 54 L50 46 L54 54 L58 46' fill='none' stroke='#000000' class='hole' "
               "stroke-width='5' stroke-linecap='round' stroke-linejoin='round'/>";
    if (name == "Globe")
        // A globe: the disc with its meridian and parallels left in the face colour.
        return "<circle cx='50' cy='50' r='36' stroke-width='4'/>"
               "<g fill='none' stroke='#000000' class='hole' stroke-width='5'>"
               "<ellipse cx='50' cy='50' rx='14' ry='34'/><path d='M16 50 H84 M22 32 H78 M22 68 H78'/></g>";
    if (name == "Back")
        return "<path d='M18 50 L50 20 V38 H80 V62 H50 V80 Z' stroke-linejoin='round' stroke-width='6'/>";
    if (name == "Left")
        return "<path d='M64 16 L30 50 L64 84' fill='none' stroke-width='16' stroke-linecap='round' "
               "stroke-linejoin='round'/>";
    if (name == "Right")
        return "<path d='M36 16 L70 50 L36 84' fill='none' stroke-width='16' stroke-linecap='round' "
               "stroke-linejoin='round'/>";
    if (name == "Replay")
        return "<path d='M76 56 A27 27 0 1 1 66 30' fill='none' stroke-width='13' stroke-linecap='round'/>"
               "<path d='M54 14 L82 22 L66 46 Z' stroke-linejoin='round' stroke-width='4'/>";
    if (name == "Home")
        return "<path d='M50 14 L90 50 H78 V84 H58 V62 H42 V84 H22 V50 H10 Z' stroke-linejoin='round' "
               "stroke-width='5'/>";
    if (name == "Rate")
        return "<polygon points='" + starPoints(50, 53, 42, 18) +
               "' stroke-linejoin='round' stroke-width='5'/>";
    if (name == "Close")
        return "<path d='M26 26 L74 74 M74 26 L26 74' fill='none' stroke-width='16' stroke-linecap='round'/>";
    if (name == "Tick")
        return "<path d='M20 52 L42 74 L82 28' fill='none' stroke-width='15' stroke-linecap='round' "
               "stroke-linejoin='round'/>";
    if (name == "Settings")
        return "<path d='" + gearPath(50, 50, 42, 32, 8) + "' stroke-linejoin='round' stroke-width='3'/>" +
               "<circle cx='50' cy='50' r='14' fill='#000000' class='hole'/>";
    if (name == "Levels") {
        std::string s;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                s += f("<rect x='%d' y='%d' width='22' height='22' rx='5'/>", 17 + c * 24, 17 + r * 24);
        return s;
    }
    if (name == "Shop")
        return "<path d='M20 38 H80 L74 84 H26 Z' stroke-linejoin='round' stroke-width='6'/>"
               "<path d='M36 42 V30 A14 14 0 0 1 64 30 V42' fill='none' stroke-width='8' "
               "stroke-linecap='round'/>";
    if (name == "Music")
        return "<path d='M40 22 L80 14 V66' fill='none' stroke-width='9' stroke-linejoin='round' "
               "stroke-linecap='round'/>"
               "<path d='M40 22 V74' fill='none' stroke-width='9' stroke-linecap='round'/>"
               "<ellipse cx='30' cy='76' rx='13' ry='10'/><ellipse cx='70' cy='68' rx='13' ry='10'/>";
    if (name == "Sound")
        return "<path d='M14 38 H32 L56 18 V82 L32 62 H14 Z' stroke-linejoin='round' stroke-width='5'/>"
               "<path d='M66 36 Q76 50 66 64 M76 26 Q92 50 76 74' fill='none' stroke-width='8' "
               "stroke-linecap='round'/>";
    if (name == "Plus")
        return "<path d='M50 22 V78 M22 50 H78' fill='none' stroke-width='16' stroke-linecap='round'/>";
    return "";
}

/// An icon in white with a soft dark drop, placed in (x, y, size).
std::string placedIcon(const std::string& name, double x, double y, double size,
                       const std::string& color = "#ffffff") {
    std::string shape = icon(name);
    std::string t = f("translate(%g %g) scale(%g)", x, y, size / 100);
    std::string drop =
        f("<g transform='translate(0 %g)'><g transform='%s' fill='#000000' stroke='#000000' "
          "opacity='0.25'>%s</g></g>",
          size * 0.04, t.c_str(), shape.c_str());
    std::string main = f("<g transform='%s' fill='%s' stroke='%s'>%s</g>", t.c_str(), color.c_str(),
                         color.c_str(), shape.c_str());
    return drop + main;
}

/// Punches the icons' holes: the settings icon draws a black disc, the hint's bulb a black filament,
/// and both are given the face colour.
std::string fixHole(std::string s, const std::string& color) {
    for (const std::string attr : {"fill", "stroke"}) {
        const std::string from = attr + "='#000000' class='hole'";
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at))
            s.replace(at, from.size(), attr + "='" + color + "'");
    }
    return s;
}

std::string roundButton(const std::string& iconName, const std::string& base, double size, bool slash = false,
                        bool adMark = false) {
    double c = size / 2, r = size / 2 * 0.96;
    std::string s = glossyDisc(c, c - size * 0.02, r, base, "b");
    double iconSize = size * (iconName == "Play" ? 0.5 : 0.48);
    std::string ic = placedIcon(iconName, c - iconSize / 2 + (iconName == "Play" ? size * 0.02 : 0),
                                c - iconSize / 2 - size * 0.03, iconSize);
    s += fixHole(fixHole(ic, shade(base, -0.1)), shade(base, -0.1));
    if (slash)
        s += f("<path d='M%g %g L%g %g' stroke='%s' stroke-width='%g' stroke-linecap='round'/>", size * 0.26,
               size * 0.24, size * 0.74, size * 0.7, "#ff3b4e", size * 0.07) +
             f("<path d='M%g %g L%g %g' stroke='#ffffff' stroke-width='%g' stroke-linecap='round' "
               "opacity='0.8'/>",
               size * 0.26, size * 0.24, size * 0.74, size * 0.7, size * 0.02);
    if (adMark) {
        // the ad mark: a small yellow badge with "AD" on the upper right
        double bx = size * 0.6, by = size * 0.04, bw = size * 0.38, bh = size * 0.24;
        s += f("<rect x='%g' y='%g' width='%g' height='%g' rx='%g' fill='#8a5a00'/>", bx, by + 3, bw, bh,
               bh / 2);
        s +=
            f("<rect x='%g' y='%g' width='%g' height='%g' rx='%g' fill='#ffd23f' stroke='#ffffff' "
              "stroke-width='3'/>",
              bx, by, bw, bh, bh / 2);
        s += f(
            "<text x='%g' y='%g' font-family='DejaVu Sans' font-weight='bold' font-size='%g' fill='#5a3a00' "
            "text-anchor='middle'>AD</text>",
            bx + bw / 2, by + bh * 0.75, bh * 0.7);
    }
    return s;
}

std::string wideButton(const std::string& base) {
    // 400 by 150; corners fit inside the 64 px slice borders.
    return "<rect x='4' y='14' width='392' height='132' rx='56' fill='#000000' opacity='0.18'/>" +
           glossyBlock(4, 4, 392, 138, 56, base, "w") +
           f("<rect x='4' y='4' width='392' height='127' rx='56' fill='none' stroke='%s' stroke-width='3' "
             "opacity='0.6'/>",
             shade(base, 0.5).c_str());
}

std::string star(bool filled) {
    std::string pts = starPoints(64, 68, 58, 27);
    if (!filled)
        return f("<polygon points='%s' fill='#0f2a5c' fill-opacity='0.55' stroke='#8fb3ff' stroke-width='6' "
                 "stroke-linejoin='round'/>",
                 pts.c_str()) +
               f("<polygon points='%s' fill='#000000' opacity='0.15' transform='translate(0 3)'/>",
                 starPoints(64, 68, 40, 18).c_str());
    return "<defs>" + linear("sf", 0, 0, 0, 1, {{0, "#fff27a"}, {0.55, "#ffc21a"}, {1, "#ff9500"}}) +
           "</defs>" +
           f("<polygon points='%s' fill='#b35c00' transform='translate(0 5)' stroke='#b35c00' "
             "stroke-width='8' "
             "stroke-linejoin='round'/>",
             pts.c_str()) +
           f("<polygon points='%s' fill='url(#sf)' stroke='#e07800' stroke-width='6' "
             "stroke-linejoin='round'/>",
             pts.c_str()) +
           "<path d='M40 50 L56 48 L64 26' stroke='#ffffff' stroke-width='6' fill='none' "
           "stroke-linecap='round' "
           "stroke-linejoin='round' opacity='0.75'/>";
}

std::string lock() {
    return "<defs>" + linear("lk", 0, 0, 0, 1, {{0, "#ffe27a"}, {1, "#f0a500"}}) + "</defs>" +
           "<path d='M26 50 V34 A22 22 0 0 1 70 34 V50' fill='none' stroke='#7a8494' stroke-width='13'/>"
           "<path d='M26 50 V34 A22 22 0 0 1 70 34 V50' fill='none' stroke='#d8dee8' stroke-width='6'/>"
           "<rect x='8' y='46' width='80' height='60' rx='14' fill='#a86a00'/>"
           "<rect x='8' y='44' width='80' height='58' rx='14' fill='url(#lk)'/>"
           "<rect x='14' y='48' width='68' height='14' rx='7' fill='#ffffff' opacity='0.35'/>"
           "<circle cx='48' cy='70' r='9' fill='#6b4300'/><rect x='44' y='72' width='8' height='18' rx='3' "
           "fill='#6b4300'/>";
}

std::string levelFace(bool locked) {
    std::string base = locked ? "#7d8aa3" : "#36a3ff";
    return "<rect x='6' y='14' width='168' height='162' rx='34' fill='#000000' opacity='0.2'/>" +
           glossyBlock(6, 6, 168, 164, 34, base, "l") +
           f("<rect x='6' y='6' width='168' height='151' rx='34' fill='none' stroke='%s' stroke-width='4' "
             "opacity='0.7'/>",
             shade(base, 0.55).c_str());
}

std::string panel() {
    // 240 by 240, slice 80: shadow, border and a flat cream middle.
    return "<rect x='6' y='12' width='228' height='224' rx='48' fill='#000000' opacity='0.2'/>"
           "<rect x='6' y='6' width='228' height='224' rx='48' fill='#e8b76a'/>"
           "<rect x='14' y='14' width='212' height='206' rx='40' fill='#fff6e5'/>"
           "<rect x='22' y='20' width='196' height='16' rx='8' fill='#ffffff' opacity='0.8'/>";
}

std::string popup() {
    // 300 by 300, slice 100 at the sides and bottom and 120 at the top: the header band fits the top.
    return "<defs><clipPath id='pc'><rect x='10' y='10' width='280' height='276' rx='56'/></clipPath>" +
           linear("ph", 0, 0, 0, 1, {{0, "#5bb8ff"}, {1, "#2f7de0"}}) + "</defs>" +
           "<rect x='10' y='18' width='280' height='276' rx='56' fill='#000000' opacity='0.25'/>"
           "<rect x='4' y='4' width='292' height='288' rx='62' fill='#ffffff'/>"
           "<rect x='10' y='10' width='280' height='276' rx='56' fill='#f4f8ff'/>"
           "<g clip-path='url(#pc)'><rect x='10' y='10' width='280' height='96' fill='url(#ph)'/>"
           "<rect x='10' y='100' width='280' height='6' fill='#1d5fb8' opacity='0.5'/>"
           "<rect x='30' y='20' width='240' height='22' rx='11' fill='#ffffff' opacity='0.3'/></g>";
}

std::string ribbon() {
    // 600 by 150, slice 150 left and right: folded ends stay, the middle stretches.
    return "<path d='M10 52 H120 V132 H10 L44 92 Z' fill='#b8233a'/>"
           "<path d='M590 52 H480 V132 H590 L556 92 Z' fill='#b8233a'/>"
           "<path d='M90 112 L130 132 V112 Z M510 112 L470 132 V112 Z' fill='#6e1020'/>"
           "<rect x='90' y='20' width='420' height='92' rx='16' fill='#ff4d5e'/>"
           "<rect x='90' y='20' width='420' height='30' rx='14' fill='#ff8a95' opacity='0.6'/>"
           "<rect x='90' y='96' width='420' height='16' fill='#d8304a'/>";
}

std::string pill() {
    return "<rect x='4' y='8' width='232' height='84' rx='42' fill='#000000' opacity='0.2'/>"
           "<rect x='4' y='4' width='232' height='84' rx='42' fill='#0f2a5c' fill-opacity='0.65' "
           "stroke='#ffffff' "
           "stroke-opacity='0.5' stroke-width='4'/>";
}

std::string slot(bool selected) {
    std::string border = selected ? "#35c759" : "#b9cdf0";
    return "<rect x='6' y='12' width='208' height='244' rx='40' fill='#000000' opacity='0.18'/>" +
           f("<rect x='6' y='6' width='208' height='244' rx='40' fill='#ffffff' stroke='%s' "
             "stroke-width='%d'/>",
             border.c_str(), selected ? 10 : 5) +
           "<rect x='20' y='18' width='180' height='14' rx='7' fill='#e8f0ff'/>";
}

std::string logo() {
    std::string s =
        "<defs>" + linear("lg", 0, 0, 0, 1, {{0, "#fff27a"}, {0.5, "#ffc21a"}, {1, "#ff8a00"}}) + "</defs>";
    const char* text = "Tessaro";
    // thick outline, then a darker drop, then the face
    s +=
        f("<text x='450' y='238' font-family='DejaVu Sans' font-weight='bold' font-size='180' "
          "text-anchor='middle' "
          "fill='#0f2a5c' stroke='#0f2a5c' stroke-width='34' stroke-linejoin='round'>%s</text>",
          text);
    s +=
        f("<text x='450' y='222' font-family='DejaVu Sans' font-weight='bold' font-size='180' "
          "text-anchor='middle' "
          "fill='#ffffff' stroke='#ffffff' stroke-width='18' stroke-linejoin='round'>%s</text>",
          text);
    s +=
        f("<text x='450' y='222' font-family='DejaVu Sans' font-weight='bold' font-size='180' "
          "text-anchor='middle' "
          "fill='url(#lg)' stroke='#e07000' stroke-width='3'>%s</text>",
          text);
    // the coin dropping into a pocket above the last letter
    s += "<svg x='760' y='20' width='110' height='110' viewBox='0 0 100 100'>" + coinBody() + "</svg>";
    s += "<path d='M690 90 Q720 40 770 60' stroke='#ffffff' stroke-width='8' fill='none' "
         "stroke-linecap='round' "
         "stroke-dasharray='2 16' opacity='0.9'/>";
    return s;
}

}  // namespace

void uiPictures(Pictures& out) {
    struct Round {
        const char* name;
        const char* icon;
        std::string base;
        bool slash = false, ad = false;
    };
    const Round rounds[] = {
        {"Button_Shop", "Shop", colors::orange},
        {"Button_Settings", "Settings", "#5b7cff"},
        {"Button_MusicOn", "Music", colors::blue},
        {"Button_MusicOff", "Music", colors::grey, true},
        {"Button_SoundOn", "Sound", colors::blue},
        {"Button_SoundOff", "Sound", colors::grey, true},
        {"Button_Back", "Back", colors::blue},
        {"Button_Replay", "Replay", colors::orange},
        {"Button_Skip", "Skip", colors::purple, false, true},
        {"Button_Hint", "Hint", "#ffb320", false, true},
        {"Button_HintFree", "Hint", "#ffb320"},
        {"Button_Language", "Globe", colors::teal},
        {"Button_Next", "Next", colors::green},
        {"Button_Home", "Home", colors::blue},
        {"Button_Rate", "Rate", "#ffb320"},
        {"Button_Close", "Close", colors::red},
        {"Button_Levels", "Levels", colors::teal},
        {"Button_Left", "Left", colors::blue},
        {"Button_Right", "Right", colors::blue},
        {"Button_AddCoins", "Plus", "#ffb320"},
    };
    out.push_back({"UI/Button_Play", 360, 360, doc(360, 360, roundButton("Play", colors::green, 360))});
    for (const auto& r : rounds)
        out.push_back({std::string("UI/") + r.name, 180, 180,
                       doc(180, 180, roundButton(r.icon, r.base, 180, r.slash, r.ad))});
    const std::pair<const char*, std::string> wides[] = {{"Button_Green", colors::green},
                                                         {"Button_Orange", colors::orange},
                                                         {"Button_Blue", colors::blue},
                                                         {"Button_Red", colors::red}};
    for (const auto& [name, base] : wides)
        out.push_back({std::string("UI/") + name, 400, 150, doc(400, 150, wideButton(base))});
    out.push_back({"UI/Icon_Coin", 96, 96, doc(96, 96, coinBody(), 100, 100)});
    out.push_back({"UI/Icon_Ad", 72, 72,
                   doc(72, 72,
                       "<rect x='4' y='12' width='64' height='50' rx='12' fill='#8a5a00'/>"
                       "<rect x='4' y='8' width='64' height='50' rx='12' fill='#ffd23f' stroke='#ffffff' "
                       "stroke-width='4'/>"
                       "<path d='M22 20 L22 46 L30 40' fill='none'/>"
                       "<text x='36' y='44' font-family='DejaVu Sans' font-weight='bold' font-size='28' "
                       "fill='#5a3a00' text-anchor='middle'>AD</text>")});
    out.push_back({"UI/Icon_Tick", 96, 96,
                   doc(96, 96, glossyDisc(48, 48, 46, colors::green, "t") + placedIcon("Tick", 20, 18, 56))});
    for (const char* n : {"Play", "Replay", "Next", "Home", "Skip"})
        out.push_back({std::string("UI/Icon_") + n, 96, 96, doc(96, 96, placedIcon(n, 4, 2, 88))});
    out.push_back({"UI/Star_Empty", 128, 128, doc(128, 128, star(false))});
    out.push_back({"UI/Star_Filled", 128, 128, doc(128, 128, star(true))});
    out.push_back({"UI/Lock", 96, 110, doc(96, 110, lock())});
    out.push_back({"UI/LevelIcon", 180, 180, doc(180, 180, levelFace(false))});
    out.push_back({"UI/LevelIcon_Locked", 180, 180, doc(180, 180, levelFace(true))});
    out.push_back({"UI/Panel", 240, 240, doc(240, 240, panel())});
    out.push_back({"UI/Popup", 300, 300, doc(300, 300, popup())});
    out.push_back({"UI/Ribbon", 600, 150, doc(600, 150, ribbon())});
    out.push_back({"UI/Pill", 240, 96, doc(240, 96, pill())});
    out.push_back({"UI/Slot", 220, 260, doc(220, 260, slot(false))});
    out.push_back({"UI/Slot_Selected", 220, 260, doc(220, 260, slot(true))});
    out.push_back({"UI/Dim", 8, 8, doc(8, 8, "<rect width='8' height='8' fill='#06102a' opacity='0.62'/>")});
    out.push_back({"UI/Logo", 900, 360, doc(900, 360, logo())});
}

}  // namespace artgen
