#include "tools/artgen/Svg.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace artgen {

namespace {

struct Rgb {
    double r, g, b;
};

Rgb parse(const std::string& hex) {
    unsigned v = 0;
    std::sscanf(hex.c_str() + (hex[0] == '#' ? 1 : 0), "%6x", &v);
    return {static_cast<double>((v >> 16) & 255), static_cast<double>((v >> 8) & 255),
            static_cast<double>(v & 255)};
}

std::string hex(Rgb c) {
    auto clamp = [](double x) { return static_cast<int>(std::lround(x < 0 ? 0 : (x > 255 ? 255 : x))); };
    return f("#%02x%02x%02x", clamp(c.r), clamp(c.g), clamp(c.b));
}

constexpr double kPi = 3.14159265358979323846;

std::string stops(const std::vector<Stop>& list) {
    std::string s;
    for (const auto& st : list)
        s += f("<stop offset='%g' stop-color='%s' stop-opacity='%g'/>", st.offset, st.color.c_str(),
               st.opacity);
    return s;
}

}  // namespace

std::string f(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    return out;
}

std::string doc(double w, double h, const std::string& body, double viewW, double viewH) {
    if (viewW <= 0) viewW = w;
    if (viewH <= 0) viewH = h;
    return f("<svg xmlns='http://www.w3.org/2000/svg' width='%g' height='%g' viewBox='0 0 %g %g'>", w, h,
             viewW, viewH) +
           body + "</svg>\n";
}

std::string shade(const std::string& color, double amount) {
    Rgb c = parse(color);
    double t = std::fabs(amount);
    double target = amount > 0 ? 255 : 0;
    return hex({c.r + (target - c.r) * t, c.g + (target - c.g) * t, c.b + (target - c.b) * t});
}

std::string mix(const std::string& a, const std::string& b, double t) {
    Rgb x = parse(a), y = parse(b);
    return hex({x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t});
}

std::string linear(const std::string& id, double x1, double y1, double x2, double y2,
                   const std::vector<Stop>& list) {
    return f("<linearGradient id='%s' x1='%g' y1='%g' x2='%g' y2='%g' gradientUnits='objectBoundingBox'>",
             id.c_str(), x1, y1, x2, y2) +
           stops(list) + "</linearGradient>";
}

std::string radial(const std::string& id, double cx, double cy, double r, const std::vector<Stop>& list,
                   double fx, double fy) {
    if (fx < 0) fx = cx;
    if (fy < 0) fy = cy;
    return f("<radialGradient id='%s' cx='%g' cy='%g' r='%g' fx='%g' fy='%g'>", id.c_str(), cx, cy, r, fx,
             fy) +
           stops(list) + "</radialGradient>";
}

std::string blur(const std::string& id, double deviation) {
    return f(
        "<filter id='%s' x='-50%%' y='-50%%' width='200%%' height='200%%'><feGaussianBlur "
        "stdDeviation='%g'/></filter>",
        id.c_str(), deviation);
}

std::string starPoints(double cx, double cy, double outer, double inner, int points, double rotationDeg) {
    std::string s;
    for (int i = 0; i < points * 2; ++i) {
        double a = (rotationDeg + 180.0 * i / points) * kPi / 180;
        double r = i % 2 == 0 ? outer : inner;
        s += f("%.2f,%.2f ", cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return s;
}

std::string gearPath(double cx, double cy, double outer, double inner, int teeth) {
    std::string s;
    int steps = teeth * 4;
    for (int i = 0; i < steps; ++i) {
        // Each tooth: rise, top, fall, bottom; the top is slightly narrower than the gap.
        double a0 = 2 * kPi * i / steps;
        double r = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        double skew = (i % 4 == 1) ? 0.08 : (i % 4 == 2 ? -0.08 : 0);
        double a = a0 + skew * 2 * kPi / teeth;
        s += f("%s%.2f %.2f ", i == 0 ? "M" : "L", cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return s + "Z";
}

std::string glossyDisc(double cx, double cy, double r, const std::string& base, const std::string& id) {
    std::string defs =
        "<defs>" +
        linear(id + "f", 0, 0, 0, 1, {{0, shade(base, 0.35)}, {0.55, base}, {1, shade(base, -0.15)}}) +
        linear(id + "h", 0, 0, 0, 1, {{0, "#ffffff", 0.85}, {1, "#ffffff", 0.05}}) + "</defs>";
    return defs +
           f("<ellipse cx='%g' cy='%g' rx='%g' ry='%g' fill='#000000' opacity='0.18'/>", cx, cy + r * 0.12,
             r * 0.98, r * 0.96) +
           f("<circle cx='%g' cy='%g' r='%g' fill='%s'/>", cx, cy + r * 0.07, r * 0.93,
             shade(base, -0.4).c_str()) +
           f("<circle cx='%g' cy='%g' r='%g' fill='url(#%sf)'/>", cx, cy - r * 0.02, r * 0.9, id.c_str()) +
           f("<circle cx='%g' cy='%g' r='%g' fill='none' stroke='%s' stroke-width='%g' opacity='0.5'/>", cx,
             cy - r * 0.02, r * 0.86, shade(base, 0.5).c_str(), r * 0.05) +
           f("<ellipse cx='%g' cy='%g' rx='%g' ry='%g' fill='url(#%sh)'/>", cx, cy - r * 0.45, r * 0.6,
             r * 0.32, id.c_str());
}

std::string glossyBlock(double x, double y, double w, double h, double radius, const std::string& base,
                        const std::string& idPrefix) {
    double lip = h * 0.08;
    double inset = std::min(w * 0.06, h * 0.1);
    std::string id = idPrefix;
    std::string defs =
        "<defs>" +
        linear(id + "f", 0, 0, 0, 1, {{0, shade(base, 0.3)}, {0.5, base}, {1, shade(base, -0.1)}}) +
        linear(id + "h", 0, 0, 0, 1, {{0, "#ffffff", 0.7}, {1, "#ffffff", 0.0}}) + "</defs>";
    return defs +
           f("<rect x='%g' y='%g' width='%g' height='%g' rx='%g' fill='%s'/>", x, y + lip, w, h - lip, radius,
             shade(base, -0.42).c_str()) +
           f("<rect x='%g' y='%g' width='%g' height='%g' rx='%g' fill='url(#%sf)'/>", x, y, w, h - lip,
             radius, id.c_str()) +
           // The highlight keeps close to the sides so that a wide block's middle stays uniform.
           f("<rect x='%g' y='%g' width='%g' height='%g' rx='%g' fill='url(#%sh)'/>", x + inset, y + h * 0.05,
             w - 2 * inset, h * 0.36, radius * 0.7, id.c_str());
}

}  // namespace artgen
