#pragma once
// Small helpers for writing the game's pictures as SVG text: number formatting, colours, gradients
// and the shapes that many pictures share (stars, gears, glossy discs and blocks). Every picture of
// the game is drawn from these, so that they share one palette and one way of lighting.

#include <string>
#include <utility>
#include <vector>

namespace artgen {

/// One picture to rasterise: its resource path under Sprites/ without extension ("UI/Lock"), its
/// size in pixels and its SVG document.
struct Picture {
    std::string path;
    int width = 0;
    int height = 0;
    std::string svg;
};
using Pictures = std::vector<Picture>;

/// printf into a std::string.
std::string f(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// A whole SVG document of `w` by `h` pixels; the view box is the same size unless given.
std::string doc(double w, double h, const std::string& body, double viewW = 0, double viewH = 0);

/// A colour as "#rrggbb", mixed toward white (amount > 0) or black (amount < 0) by |amount|.
std::string shade(const std::string& hex, double amount);
/// The colour between a and b at t (0: a, 1: b).
std::string mix(const std::string& a, const std::string& b, double t);

/// A gradient stop list: (offset, colour, opacity).
struct Stop {
    double offset;
    std::string color;
    double opacity = 1;
};
std::string linear(const std::string& id, double x1, double y1, double x2, double y2,
                   const std::vector<Stop>& stops);
std::string radial(const std::string& id, double cx, double cy, double r, const std::vector<Stop>& stops,
                   double fx = -1, double fy = -1);
/// A Gaussian blur filter with the given deviation (in user units).
std::string blur(const std::string& id, double deviation);

/// Points of a regular star (points tips) as an SVG polygon points list.
std::string starPoints(double cx, double cy, double outer, double inner, int points = 5,
                       double rotationDeg = -90);
/// A gear outline path centred at (cx, cy).
std::string gearPath(double cx, double cy, double outer, double inner, int teeth);

/// A glossy disc: soft shadow, darker lip below, gradient face and a highlight; `base` is the mid
/// colour. Centre (cx, cy), radius r.
std::string glossyDisc(double cx, double cy, double r, const std::string& base, const std::string& id);
/// A glossy rounded block filling (x, y, w, h) with a lip at the bottom.
std::string glossyBlock(double x, double y, double w, double h, double radius, const std::string& base,
                        const std::string& idPrefix);

/// The game's palette.
namespace colors {
inline const std::string blue = "#2f8cff";
inline const std::string green = "#35c759";
inline const std::string orange = "#ff9f1a";
inline const std::string red = "#ff4d5e";
inline const std::string purple = "#9b5cff";
inline const std::string yellow = "#ffd23f";
inline const std::string pink = "#ff6fb5";
inline const std::string teal = "#1fc8c8";
inline const std::string grey = "#9aa3b2";
inline const std::string navy = "#1b2a4a";
inline const std::string gold = "#ffc21a";
inline const std::string cream = "#fff6e5";
}  // namespace colors

// The groups of pictures, one function per kind.
void boardPictures(Pictures& out);
void piecePictures(Pictures& out);
void skinPictures(Pictures& out);
void aimPictures(Pictures& out);
void uiPictures(Pictures& out);
void effectPictures(Pictures& out);
void iconPictures(Pictures& out);

/// SVG body elements (no document) of shared drawings, in a 100 by 100 box.
std::string coinBody();
std::string strikerBody(int skin);  // skin 1..6
std::string pocketBody();

}  // namespace artgen
