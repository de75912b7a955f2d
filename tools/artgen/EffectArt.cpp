// Effects (confetti, shock wave, spark, glow, success and failure) and the app icon.
#include <cmath>

#include "tools/artgen/Svg.h"

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string confetti(int n) {
    const char* fills[6] = {"#ff4d5e", "#ffd23f", "#35c759", "#2f8cff", "#ff6fb5", "#9b5cff"};
    std::string c = fills[n - 1], d = shade(c, -0.3);
    switch (n) {
        case 1:
            return f(
                "<rect x='6' y='4' width='20' height='40' rx='3' fill='%s'/><rect x='6' y='4' width='8' "
                "height='40' rx='3' fill='%s'/>",
                c.c_str(), d.c_str());
        case 2:
            return f(
                "<circle cx='16' cy='24' r='13' fill='%s'/><circle cx='12' cy='20' r='4' fill='#ffffff' "
                "opacity='0.6'/>",
                c.c_str());
        case 3:
            return f("<path d='M16 4 L30 42 H2 Z' fill='%s' stroke='%s' stroke-width='2'/>", c.c_str(),
                     d.c_str());
        case 4:
            return f(
                "<path d='M6 6 Q26 14 8 24 Q-2 32 24 42' stroke='%s' stroke-width='7' fill='none' "
                "stroke-linecap='round'/>",
                c.c_str());
        case 5:
            return "<polygon points='" + starPoints(16, 24, 15, 6.5) + f("' fill='%s'/>", c.c_str());
        default:
            return f(
                "<rect x='4' y='14' width='24' height='20' rx='3' fill='%s' transform='rotate(20 16 24)'/>",
                c.c_str());
    }
}

std::string shockWave() {
    return "<defs>" +
           radial("sw", 0.5, 0.5, 0.5,
                  {{0.55, "#ffffff", 0}, {0.8, "#ffffff", 0.9}, {0.9, "#bfe8ff", 0.5}, {1, "#ffffff", 0}}) +
           "</defs><circle cx='64' cy='64' r='64' fill='url(#sw)'/>";
}

std::string spark() {
    return "<defs>" + radial("sg", 0.5, 0.5, 0.5, {{0, "#ffffff", 0.9}, {1, "#fff3a0", 0}}) + "</defs>" +
           "<circle cx='32' cy='32' r='30' fill='url(#sg)'/>" + "<polygon points='" +
           starPoints(32, 32, 30, 5, 4, -90) + "' fill='#ffffff'/>";
}

std::string glow() {
    return "<defs>" +
           radial("g", 0.5, 0.5, 0.5, {{0, "#ffffff", 1}, {0.35, "#ffffff", 0.5}, {1, "#ffffff", 0}}) +
           "</defs><circle cx='128' cy='128' r='128' fill='url(#g)'/>";
}

std::string rays(double cx, double cy, double r0, double r1, int count, const std::string& color,
                 double opacity) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        double a = 2 * kPi * i / count, w = kPi / count * 0.55;
        s += f("<path d='M%.1f %.1f L%.1f %.1f L%.1f %.1f Z' fill='%s' opacity='%g'/>",
               cx + r0 * std::cos(a - w), cy + r0 * std::sin(a - w), cx + r1 * std::cos(a),
               cy + r1 * std::sin(a), cx + r0 * std::cos(a + w), cy + r0 * std::sin(a + w), color.c_str(),
               opacity);
    }
    return s;
}

/// Success ("Lightining"): golden rays and electric bolts bursting out of a bright centre.
std::string success() {
    std::string s =
        "<defs>" + radial("c", 0.5, 0.5, 0.5, {{0, "#ffffff", 1}, {0.3, "#fff27a", 0.8}, {1, "#ffc21a", 0}}) +
        blur("b", 5) + "</defs>";
    s += rays(256, 256, 60, 250, 16, "#ffe66b", 0.55);
    s += "<circle cx='256' cy='256' r='170' fill='url(#c)'/>";
    // bolts
    for (int i = 0; i < 6; ++i) {
        double a = i * 60 + 15;
        std::string bolt = "M0 -60 L14 -120 L2 -122 L18 -200 L-12 -112 L2 -110 L-10 -60 Z";
        s +=
            f("<g transform='translate(256 256) rotate(%g)'><path d='%s' fill='#9fe8ff' filter='url(#b)'/>"
              "<path d='%s' fill='#ffffff' stroke='#5cc7ff' stroke-width='3' stroke-linejoin='round'/></g>",
              a, bolt.c_str(), bolt.c_str());
    }
    for (int i = 0; i < 8; ++i) {
        double a = 2 * kPi * i / 8 + 0.3, r = 150 + (i % 3) * 30;
        s += "<polygon points='" +
             starPoints(256 + r * std::cos(a), 256 + r * std::sin(a), 16 - i % 3 * 3, 4, 4, 0) +
             "' fill='#ffffff'/>";
    }
    return s;
}

/// Failure ("WrongPot"): a red burst with a white cross.
std::string failure() {
    std::string s =
        "<defs>" +
        radial("c", 0.5, 0.5, 0.5, {{0, "#ff8a8a", 0.9}, {0.5, "#ff3b4e", 0.5}, {1, "#ff3b4e", 0}}) +
        "</defs>";
    s += rays(256, 256, 70, 230, 12, "#ff6b6b", 0.45);
    s += "<circle cx='256' cy='256' r='200' fill='url(#c)'/>";
    s += "<circle cx='256' cy='262' r='98' fill='#8a1020'/>";
    s += "<circle cx='256' cy='256' r='96' fill='#ff3b4e' stroke='#ffffff' stroke-width='10'/>";
    s += "<path d='M214 214 L298 298 M298 214 L214 298' stroke='#ffffff' stroke-width='28' "
         "stroke-linecap='round'/>";
    return s;
}

std::string appIcon() {
    std::string s = "<defs>" + linear("bg", 0, 0, 0, 1, {{0, "#5bc8ff"}, {1, "#2a5fd6"}}) +
                    linear("st", 1, 0, 0, 1, {{0, "#ffffff", 0.9}, {1, "#ffffff", 0}}) + "</defs>";
    s += "<rect x='0' y='0' width='512' height='512' rx='112' fill='url(#bg)'/>";
    s +=
        "<path d='M0 400 L512 330 V400 Q512 512 400 512 H112 Q0 512 0 400 Z' fill='#1b3f9e' opacity='0.35'/>";
    // pocket top right, coin about to drop, striker with a streak bottom left
    s += "<svg x='262' y='56' width='200' height='200' viewBox='0 0 100 100'>" + pocketBody() + "</svg>";
    s += "<path d='M96 436 L196 336' stroke='url(#st)' stroke-width='70' stroke-linecap='round' "
         "opacity='0.8'/>";
    s += "<svg x='184' y='190' width='150' height='150' viewBox='0 0 100 100'>" + coinBody() + "</svg>";
    s += "<svg x='74' y='300' width='150' height='150' viewBox='0 0 100 100'>" + strikerBody(1) + "</svg>";
    return s;
}

}  // namespace

void effectPictures(Pictures& out) {
    for (int i = 1; i <= 6; ++i)
        out.push_back({"Effects/Confetti_" + std::to_string(i), 32, 48, doc(32, 48, confetti(i))});
    out.push_back({"Effects/ShockWave", 128, 128, doc(128, 128, shockWave())});
    out.push_back({"Effects/Spark", 64, 64, doc(64, 64, spark())});
    out.push_back({"Effects/Glow", 256, 256, doc(256, 256, glow())});
    out.push_back({"Effects/Success", 512, 512, doc(512, 512, success())});
    out.push_back({"Effects/Failure", 512, 512, doc(512, 512, failure())});
}

void iconPictures(Pictures& out) {
    for (int size : {16, 32, 48, 64, 128, 256, 512})
        out.push_back(
            {"Icon/AppIcon_" + std::to_string(size), size, size, doc(size, size, appIcon(), 512, 512)});
}

}  // namespace artgen
