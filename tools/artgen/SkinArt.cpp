// The six striker skins and six trails, named as the shop items ("Striker 1".."Striker 6",
// "Trail 1".."Trail 6"), and their pictures for the carousel store (name_price).
#include <cmath>

#include "tools/artgen/Svg.h"

namespace artgen {

namespace {

struct Skin {
    std::string rim, faceLight, faceDark;
};

const Skin kSkins[6] = {
    {"#1f5fae", "#ffffff", "#dfe8f3"},  // classic
    {"#a3230f", "#ffb347", "#ff4d2e"},  // fire
    {"#1f7a34", "#8ff0a0", "#2fb54e"},  // leaf
    {"#2a1660", "#8a5cff", "#241a6e"},  // galaxy
    {"#0b5f8a", "#9ff0ff", "#1fa7e0"},  // ocean
    {"#15171f", "#ffe680", "#e0a500"},  // royal
};

std::string emblem(int skin) {
    switch (skin) {
        case 1:
            return "<circle cx='50' cy='50' r='22' fill='none' stroke='#2f7de0' stroke-width='5'/>"
                   "<circle cx='50' cy='50' r='7' fill='#2f7de0'/>";
        case 2:
            return "<path d='M50 20 C60 34 70 40 68 56 C66 70 57 78 50 78 C40 78 32 70 32 58 C32 48 38 44 42 "
                   "36 "
                   "C44 44 47 47 50 48 C52 40 50 30 50 20 Z' fill='#fff3b0'/>"
                   "<path d='M50 50 C56 58 60 62 58 68 C56 74 52 76 50 76 C46 76 42 72 42 67 C42 62 46 58 50 "
                   "50 Z' "
                   "fill='#ff7a1a'/>";
        case 3:
            return "<path d='M28 70 C28 44 46 28 74 26 C74 54 58 72 32 72 Z' fill='#ffffff'/>"
                   "<path d='M32 68 C44 56 54 46 66 34' stroke='#2fb54e' stroke-width='4' fill='none' "
                   "stroke-linecap='round'/>";
        case 4: {
            std::string s =
                "<ellipse cx='50' cy='50' rx='30' ry='10' fill='none' stroke='#ffd6ff' stroke-width='3' "
                "transform='rotate(-20 50 50)' opacity='0.9'/>"
                "<circle cx='50' cy='50' r='13' fill='#ff9ae6'/>";
            const double stars[][3] = {{30, 30, 4}, {70, 32, 3}, {66, 70, 4}, {32, 68, 2.5}, {50, 24, 2}};
            for (auto& st : stars)
                s += "<polygon points='" + starPoints(st[0], st[1], st[2] * 1.6, st[2] * 0.5, 4, 0) +
                     "' fill='#ffffff'/>";
            return s;
        }
        case 5:
            return "<path d='M22 48 C30 40 38 40 46 48 C54 56 62 56 70 48 C74 44 78 44 80 46' "
                   "stroke='#ffffff' "
                   "stroke-width='6' fill='none' stroke-linecap='round'/>"
                   "<path d='M24 62 C32 54 40 54 48 62 C56 70 64 70 72 62' stroke='#ffffff' stroke-width='5' "
                   "fill='none' stroke-linecap='round' opacity='0.7'/>"
                   "<circle cx='40' cy='32' r='4' fill='#ffffff' opacity='0.8'/>"
                   "<circle cx='58' cy='28' r='2.5' fill='#ffffff' opacity='0.8'/>";
        default:
            return "<path d='M28 64 L24 36 L38 48 L50 28 L62 48 L76 36 L72 64 Z' fill='#15171f'/>"
                   "<rect x='28' y='64' width='44' height='8' rx='3' fill='#15171f'/>"
                   "<circle cx='50' cy='50' r='4' fill='#ff4d5e'/>";
    }
}

/// A trail texture, 256 by 64: the head at the left (u = 0), fading to nothing at the tail, with a
/// soft edge across its width.
std::string trail(int n) {
    std::string s = "<defs>";
    s += linear("fade", 0, 0, 1, 0, {{0, "#ffffff", 1}, {0.75, "#ffffff", 0.45}, {1, "#ffffff", 0}});
    s += linear("edge", 0, 0, 0, 1,
                {{0, "#ffffff", 0}, {0.3, "#ffffff", 1}, {0.7, "#ffffff", 1}, {1, "#ffffff", 0}});
    s += "<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='256' height='64'>"
         "<rect width='256' height='64' fill='url(#fade)'/></mask>";
    s += "<mask id='e' maskUnits='userSpaceOnUse' x='0' y='0' width='256' height='64'>"
         "<rect width='256' height='64' fill='url(#edge)'/></mask>";
    std::string band;
    switch (n) {
        case 1:
            s += linear("c", 0, 0, 1, 0, {{0, "#ffffff"}, {1, "#8fd3ff"}});
            band = "<rect width='256' height='64' fill='url(#c)'/>";
            break;
        case 2:
            s += linear("c", 0, 0, 1, 0, {{0, "#fff3a0"}, {0.35, "#ff9f1a"}, {1, "#ff2e2e"}});
            band = "<rect width='256' height='64' fill='url(#c)'/>";
            for (int i = 0; i < 6; ++i)
                band +=
                    f("<path d='M%d 32 Q%d %d %d 32' stroke='#fff3b0' stroke-width='5' fill='none' "
                      "opacity='0.7'/>",
                      20 + i * 40, 40 + i * 40, i % 2 ? 14 : 50, 60 + i * 40);
            break;
        case 3:
            s += linear("c", 0, 0, 1, 0, {{0, "#d6ffb0"}, {1, "#2fb54e"}});
            band = "<rect width='256' height='64' fill='url(#c)'/>";
            for (int i = 0; i < 7; ++i)
                band +=
                    f("<ellipse cx='%d' cy='%d' rx='9' ry='4' fill='#ffffff' opacity='0.85' "
                      "transform='rotate(%d %d %d)'/>",
                      18 + i * 34, i % 2 ? 22 : 42, i % 2 ? 30 : -30, 18 + i * 34, i % 2 ? 22 : 42);
            break;
        case 4:
            // rainbow bands across the width
            {
                const char* bands[] = {"#ff4d5e", "#ff9f1a", "#ffd23f", "#35c759", "#2f8cff", "#9b5cff"};
                for (int i = 0; i < 6; ++i)
                    band += f("<rect x='0' y='%g' width='256' height='%g' fill='%s'/>", 8 + i * 8.0, 8.5,
                              bands[i]);
            }
            break;
        case 5:
            s += linear("c", 0, 0, 1, 0, {{0, "#e6fdff"}, {1, "#1fa7e0"}});
            band = "<rect width='256' height='64' fill='url(#c)'/>";
            for (int i = 0; i < 9; ++i)
                band += f("<circle cx='%d' cy='%d' r='%d' fill='none' stroke='#ffffff' stroke-width='2.5'/>",
                          14 + i * 27, i % 3 == 0 ? 24 : (i % 3 == 1 ? 40 : 30), 4 + i % 3 * 2);
            break;
        default:
            s += linear("c", 0, 0, 1, 0, {{0, "#fff6c2"}, {0.5, "#ffc21a"}, {1, "#b37400"}});
            band = "<rect width='256' height='64' fill='url(#c)'/>";
            for (int i = 0; i < 8; ++i)
                band += "<polygon points='" +
                        starPoints(16 + i * 31, i % 2 ? 22 : 42, 8 - i * 0.5, 2.5, 4, 0) +
                        "' fill='#ffffff'/>";
            break;
    }
    s += "</defs>";
    return s + "<g mask='url(#m)'><g mask='url(#e)'>" + band + "</g></g>";
}

/// A comet-shaped swoosh in a frame where the trail runs along +x from its tail (x = 0) to its head
/// (x = 200), in the colours of trail n.
std::string swooshBody(int n) {
    const char* comet = "M0 0 Q110 -8 200 -36 L200 36 Q110 8 0 0 Z";
    std::string s = "<defs><clipPath id='comet'><path d='" + std::string(comet) + "'/></clipPath>";
    std::string body;
    if (n == 4) {
        const char* bands[] = {"#ff4d5e", "#ff9f1a", "#ffd23f", "#35c759", "#2f8cff", "#9b5cff"};
        for (int i = 0; i < 6; ++i) {
            s += linear(f("b%d", i), 0, 0, 1, 0, {{0, bands[i], 0}, {0.5, bands[i], 0.7}, {1, bands[i], 1}});
            body += f("<rect x='0' y='%g' width='200' height='12' fill='url(#b%d)'/>", -36 + i * 12.0, i);
        }
    } else {
        const char* pairs[6][2] = {{"#8fd3ff", "#ffffff"}, {"#ff2e2e", "#ffd23f"}, {"#2fb54e", "#d6ffb0"}, {},
                                   {"#1fa7e0", "#e6fdff"}, {"#b37400", "#fff6c2"}};
        s += linear("c", 0, 0, 1, 0,
                    {{0, pairs[n - 1][0], 0}, {0.55, pairs[n - 1][0], 0.75}, {1, pairs[n - 1][1], 1}});
        body = "<rect x='0' y='-36' width='200' height='72' fill='url(#c)'/>";
        // the trail's own marks along it
        for (int k = 0; k < 5; ++k) {
            double x = 60 + k * 28, y = (k % 2 ? -6.0 : 6.0);
            if (n == 6 || n == 1)
                body +=
                    "<polygon points='" + starPoints(x, y, 6, 2, 4, 0) + "' fill='#ffffff' opacity='0.9'/>";
            else if (n == 5)
                body +=
                    f("<circle cx='%g' cy='%g' r='4' fill='none' stroke='#ffffff' stroke-width='2'/>", x, y);
            else if (n == 3)
                body += f("<ellipse cx='%g' cy='%g' rx='7' ry='3' fill='#ffffff' opacity='0.85'/>", x, y);
            else
                body += f("<circle cx='%g' cy='%g' r='3' fill='#fff3b0'/>", x, y);
        }
    }
    s += "</defs>";
    return s + "<g clip-path='url(#comet)'>" + body + "</g>";
}

const char* kPrices[6] = {"Free", "25", "50", "75", "100", "150"};

/// A carousel card: a light rounded card with a soft glow behind the item.
std::string card(const std::string& accent, const std::string& item) {
    return "<defs>" + linear("card", 0, 0, 0, 1, {{0, "#ffffff"}, {1, "#e4efff"}}) +
           radial("glow", 0.5, 0.5, 0.5, {{0, accent, 0.55}, {1, accent, 0}}) + "</defs>" +
           "<rect x='8' y='14' width='240' height='236' rx='36' fill='#000000' opacity='0.18'/>"
           "<rect x='8' y='8' width='240' height='236' rx='36' fill='url(#card)'/>"
           "<rect x='8' y='8' width='240' height='236' rx='36' fill='none' stroke='#b9cdf0' "
           "stroke-width='4'/>"
           "<circle cx='128' cy='126' r='104' fill='url(#glow)'/>" +
           item;
}

}  // namespace

std::string strikerBody(int skin) {
    const Skin& k = kSkins[(skin - 1) % 6];
    std::string id = f("s%d", skin);
    std::string s = "<defs>" + radial(id + "f", 0.4, 0.35, 0.75, {{0, k.faceLight}, {1, k.faceDark}}) +
                    linear(id + "r", 0, 0, 0, 1, {{0, shade(k.rim, 0.3)}, {1, shade(k.rim, -0.3)}}) +
                    "</defs>";
    s += "<circle cx='50' cy='53' r='46' fill='#000000' opacity='0.22'/>";
    s += f("<circle cx='50' cy='50' r='47' fill='%s'/>", shade(k.rim, -0.45).c_str());
    s += f("<circle cx='50' cy='49' r='45' fill='url(#%sr)'/>", id.c_str());
    if (skin == 6) s += "<circle cx='50' cy='49' r='41' fill='none' stroke='#ffd23f' stroke-width='3'/>";
    s += f("<circle cx='50' cy='49' r='37' fill='url(#%sf)'/>", id.c_str());
    s += emblem(skin);
    s += "<ellipse cx='37' cy='28' rx='15' ry='7' fill='#ffffff' opacity='0.6' transform='rotate(-25 37 "
         "28)'/>";
    return s;
}

void skinPictures(Pictures& out) {
    const char* accents[6] = {"#2f8cff", "#ff7a1a", "#35c759", "#9b5cff", "#1fc8c8", "#ffc21a"};
    for (int i = 1; i <= 6; ++i) {
        std::string n = std::to_string(i);
        out.push_back({"Strikers/Striker " + n, 77, 77, doc(77, 77, strikerBody(i), 100, 100)});
        out.push_back({"Trails/Trail " + n, 256, 64, doc(256, 64, trail(i))});
        std::string striker =
            "<svg x='48' y='46' width='160' height='160' viewBox='0 0 100 100'>" + strikerBody(i) + "</svg>";
        out.push_back({"Store/Striker" + n + "_" + kPrices[i - 1], 256, 256,
                       doc(256, 256, card(accents[i - 1], striker))});
        // A trail preview: the trail as a tapering swoosh behind a small classic striker.
        std::string head =
            "<svg x='151' y='43' width='76' height='76' viewBox='0 0 100 100'>" + strikerBody(1) + "</svg>";
        std::string swoosh = "<g transform='translate(40 214) rotate(-41.7)'>" + swooshBody(i) + "</g>";
        out.push_back({"Store/Trail" + n + "_" + kPrices[i - 1], 256, 256,
                       doc(256, 256, card(accents[i - 1], swoosh + head))});
    }
}

}  // namespace artgen
