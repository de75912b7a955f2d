#include "tools/artgen/Mockups.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tools/artgen/Rasteriser.h"
#include "tools/artgen/Svg.h"

namespace artgen {

namespace fs = std::filesystem;

namespace {

std::string base64(const std::string& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                     (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += table[(v >> 18) & 63], out += table[(v >> 12) & 63], out += table[(v >> 6) & 63],
            out += table[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += table[(v >> 18) & 63], out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

/// Builds one screen out of pictures; each picture's bytes are embedded once, as a symbol.
class Screen {
  public:
    explicit Screen(fs::path sprites) : sprites_(std::move(sprites)) {}

    /// A picture into (x, y, w, h), optionally rotated about its centre.
    void put(const std::string& path, double x, double y, double w, double h, double rotate = 0,
             double opacity = 1) {
        std::string id = use(path);
        body_ +=
            f("<g opacity='%g' transform='rotate(%g %g %g)'><svg x='%g' y='%g' width='%g' height='%g' "
              "viewBox='0 0 %d %d' preserveAspectRatio='none'><use href='#%s'/></svg></g>",
              opacity, rotate, x + w / 2, y + h / 2, x, y, w, h, sizes_[path].first, sizes_[path].second,
              id.c_str());
    }
    /// A picture drawn nine-sliced into (x, y, w, h) with borders left, bottom, right, top.
    void sliced(const std::string& path, double x, double y, double w, double h, int l, int b, int r, int t) {
        std::string id = use(path);
        int pw = sizes_[path].first, ph = sizes_[path].second;
        const int sx[3] = {0, l, pw - r}, sw[3] = {l, pw - l - r, r};
        const int sy[3] = {0, t, ph - b}, sh[3] = {t, ph - t - b, b};
        const double dx[3] = {x, x + l, x + w - r},
                     dw[3] = {static_cast<double>(l), w - l - r, static_cast<double>(r)};
        const double dy[3] = {y, y + t, y + h - b},
                     dh[3] = {static_cast<double>(t), h - t - b, static_cast<double>(b)};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                if (sw[i] <= 0 || sh[j] <= 0 || dw[i] <= 0 || dh[j] <= 0) continue;
                body_ +=
                    f("<svg x='%g' y='%g' width='%g' height='%g' viewBox='%d %d %d %d' "
                      "preserveAspectRatio='none'><use href='#%s'/></svg>",
                      dx[i], dy[j], dw[i], dh[j], sx[i], sy[j], sw[i], sh[j], id.c_str());
            }
    }
    /// A label in DejaVu Sans Bold, white with a dark outline, centred on (x, y).
    void text(const std::string& s, double x, double y, double size, const std::string& color = "#ffffff") {
        body_ +=
            f("<text x='%g' y='%g' font-family='DejaVu Sans' font-weight='bold' font-size='%g' "
              "text-anchor='middle' fill='%s' stroke='#0f2a5c' stroke-width='%g' stroke-linejoin='round' "
              "paint-order='stroke'>%s</text>",
              x, y + size * 0.35, size, color.c_str(), size * 0.16, s.c_str());
    }
    /// Everything put until end() is transformed (an SVG transform list).
    void begin(const std::string& transform) { body_ += "<g transform='" + transform + "'>"; }
    void end() { body_ += "</g>"; }
    std::string svg() const { return doc(1080, 1920, "<defs>" + defs_ + "</defs>" + body_); }

  private:
    std::string use(const std::string& path) {
        auto it = ids_.find(path);
        if (it != ids_.end()) return it->second;
        std::ifstream in(sprites_ / (path + ".png"), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string png = bytes.str();
        // The PNG header holds the size at bytes 16..23.
        auto be = [&](size_t at) {
            return png.size() >= at + 4 ? (static_cast<unsigned char>(png[at]) << 24) |
                                              (static_cast<unsigned char>(png[at + 1]) << 16) |
                                              (static_cast<unsigned char>(png[at + 2]) << 8) |
                                              static_cast<unsigned char>(png[at + 3])
                                        : 0;
        };
        sizes_[path] = {be(16), be(20)};
        std::string id = f("p%zu", ids_.size());
        defs_ += f("<image id='%s' width='%d' height='%d' href='data:image/png;base64,", id.c_str(), be(16),
                   be(20)) +
                 base64(png) + "'/>";
        ids_[path] = id;
        return id;
    }

    fs::path sprites_;
    std::map<std::string, std::string> ids_;
    std::map<std::string, std::pair<int, int>> sizes_;
    std::string defs_, body_;
};

constexpr double kCell = 113;  // pixels per world unit at the usual camera size
constexpr double kLeft = 32, kTop = 300;

void tile(Screen& s, const std::string& name, int col, int row) {
    s.put("Tiles/" + name, kLeft + col * kCell, kTop + row * kCell, kCell, kCell);
}

void board(Screen& s) {
    s.put("Board/Background", 0, 0, 1080, 1920);
    for (int c = 0; c < 9; ++c) tile(s, "Tile_Stone", c, 0), tile(s, "Tile_Stone", c, 11);
    for (int r = 1; r < 11; ++r) tile(s, "Tile_Stone", 0, r), tile(s, "Tile_Stone", 8, r);
    for (int c = 1; c < 4; ++c) tile(s, "Tile_Orange", c, 4);
    tile(s, "Tile_Red", 3, 3);
    for (int c = 5; c < 8; ++c) tile(s, "Tile_Green", c, 7);
    tile(s, "Tile_Wood", 5, 6);
    tile(s, "Tile_Ice", 1, 8), tile(s, "Tile_Ice", 2, 8);
    tile(s, "Tile_Purple", 6, 2), tile(s, "Tile_Blue", 6, 3);
    auto at = [](double col, double row) { return std::pair{kLeft + col * kCell, kTop + row * kCell}; };
    auto [px, py] = at(3.2, 1.4);
    s.put("Pieces/PocketCircle_3", px - 0.6 * kCell, py - 0.6 * kCell, 1.2 * kCell, 1.2 * kCell);
    s.put("Pieces/PocketRing", px - 0.6 * kCell, py - 0.6 * kCell, 1.2 * kCell, 1.2 * kCell, 20);
    s.put("Pieces/Pocket", px - 0.45 * kCell, py - 0.45 * kCell, 0.9 * kCell, 0.9 * kCell);
    auto [ox, oy] = at(4.2, 5.5);
    s.put("Pieces/Obstacle_Right", ox - 0.75 * kCell, oy - 0.2 * kCell, 1.5 * kCell, 0.4 * kCell);
    auto [lx, ly] = at(2.3, 6.6);
    s.put("Pieces/Obstacle_Left", lx - 0.75 * kCell, ly - 0.2 * kCell, 1.5 * kCell, 0.4 * kCell, 30);
    auto [sx, sy] = at(6.5, 5.2);
    s.put("Pieces/SpeedPad", sx - 0.5 * kCell, sy - 0.5 * kCell, kCell, kCell, -90);
    auto [cx, cy] = at(4.6, 3.0);
    s.put("Pieces/Shadow", cx - 0.4 * kCell, cy - 0.32 * kCell, 0.8 * kCell, 0.8 * kCell);
    s.put("Pieces/Coin", cx - 0.3 * kCell, cy - 0.3 * kCell, 0.6 * kCell, 0.6 * kCell);
}

void hud(Screen& s, bool play) {
    s.put("UI/Button_Back", 30, 70, 150, 150);
    s.sliced("UI/Pill", 210, 100, 300, 96, 48, 48, 48, 48);
    s.text(play ? "Moves: 1" : "Level 12", 360, 146, 44);
    s.sliced("UI/Pill", 540, 100, 240, 96, 48, 48, 48, 48);
    s.put("UI/Icon_Coin", 548, 104, 88, 88);
    s.text("42", 700, 146, 46, "#ffe27a");
    if (play) {
        s.put("UI/Button_Replay", 790, 70, 130, 130);
        s.put("UI/Button_Skip", 925, 70, 130, 130);
    }
}

std::string playScreen(const fs::path& sprites) {
    Screen s(sprites);
    board(s);
    hud(s, true);
    // The striker, aimed: the arrow shows the drag (down-right), the shot goes the
    // other way.
    double sx = kLeft + 4.2 * kCell, sy = kTop + 9.4 * kCell;
    s.put("Pieces/Shadow", sx - 0.4 * kCell, sy - 0.32 * kCell, 0.8 * kCell, 0.8 * kCell);
    s.put("Strikers/Striker 2", sx - 0.3 * kCell, sy - 0.3 * kCell, 0.6 * kCell, 0.6 * kCell);
    double len = 3 * kCell * 0.75, thick = 0.75 * kCell * 0.75;
    s.begin(f("rotate(35 %g %g)", sx, sy));
    s.put("Aim/ArrowFill", sx + 0.35 * kCell, sy - thick / 2, len * 0.6, thick);
    s.put("Aim/Arrow", sx + 0.35 * kCell, sy - thick / 2, len, thick);
    for (int i = 0; i < 4; ++i)
        s.put("Aim/Mark_" + std::to_string(i + 1), sx + 0.4 * kCell + len * (0.12 * i), sy + thick * 0.55, 30,
              30);
    s.end();
    s.put("Aim/HandPressed", sx + 1.3 * kCell, sy + 0.35 * kCell, 160, 200);
    // a contact burst on the wall
    s.put("Effects/ShockWave", kLeft + 7.55 * kCell, kTop + 5.9 * kCell, 0.9 * kCell, 0.9 * kCell);
    s.put("Effects/Spark", kLeft + 7.8 * kCell, kTop + 6.1 * kCell, 0.45 * kCell, 0.45 * kCell);
    // the banner's place at the bottom
    s.sliced("UI/Pill", 140, 1730, 800, 96, 48, 48, 48, 48);
    s.text("Drag anywhere to aim", 540, 1776, 46);
    return s.svg();
}

std::string completeScreen(const fs::path& sprites) {
    Screen s(sprites);
    board(s);
    s.put("UI/Dim", 0, 0, 1080, 1920);
    s.put("Effects/Glow", 140, 250, 800, 800, 0, 0.6);
    s.sliced("UI/Popup", 110, 420, 860, 1120, 100, 100, 100, 120);
    s.sliced("UI/Ribbon", 160, 360, 760, 150, 150, 0, 150, 0);
    s.text("Level 12", 540, 425, 64);
    const bool filled[3] = {true, true, false};
    const double starX[3] = {250, 440, 650}, starY[3] = {640, 580, 640}, starS[3] = {180, 200, 180};
    for (int i = 0; i < 3; ++i)
        s.put(filled[i] ? "UI/Star_Filled" : "UI/Star_Empty", starX[i], starY[i], starS[i], starS[i],
              (i - 1) * 12.0);
    s.text("Two shots!", 540, 900, 60, "#2f7de0");
    s.sliced("UI/Pill", 390, 970, 300, 96, 48, 48, 48, 48);
    s.put("UI/Icon_Coin", 398, 974, 88, 88);
    s.text("+2", 560, 1018, 50, "#ffe27a");
    s.sliced("UI/Button_Green", 240, 1110, 600, 150, 64, 64, 64, 64);
    s.put("UI/Icon_Next", 300, 1140, 80, 80);
    s.text("Next", 560, 1175, 64);
    s.put("UI/Button_Home", 250, 1300, 160, 160);
    s.put("UI/Button_Replay", 460, 1300, 160, 160);
    s.put("UI/Button_Skip", 670, 1300, 160, 160);
    const double confetti[][4] = {{120, 300, 1, 20},  {300, 200, 2, -30}, {520, 250, 3, 45},
                                  {760, 180, 4, 10},  {930, 330, 5, -20}, {200, 520, 6, 60},
                                  {880, 560, 1, -50}, {60, 760, 3, 15},   {1000, 820, 2, 80},
                                  {640, 150, 6, -70}, {420, 120, 5, 30},  {980, 140, 4, -15}};
    for (const auto& c : confetti)
        s.put("Effects/Confetti_" + std::to_string(static_cast<int>(c[2])), c[0], c[1], 40, 60, c[3]);
    return s.svg();
}

std::string homeScreen(const fs::path& sprites) {
    Screen s(sprites);
    s.put("UI/Background", 0, 0, 1080, 1920);
    s.sliced("UI/Pill", 760, 60, 280, 96, 48, 48, 48, 48);
    s.put("UI/Icon_Coin", 768, 64, 88, 88);
    s.text("42", 930, 106, 46, "#ffe27a");
    s.put("UI/Button_Settings", 40, 50, 150, 150);
    s.put("UI/Logo", 140, 400, 800, 320);
    s.put("Effects/Glow", 290, 780, 500, 500, 0, 0.45);
    s.put("UI/Button_Play", 360, 850, 360, 360);
    s.put("UI/Button_Levels", 170, 1320, 180, 180);
    s.put("UI/Button_Shop", 450, 1320, 180, 180);
    s.put("UI/Button_Rate", 730, 1320, 180, 180);
    s.text("Levels", 260, 1540, 40);
    s.text("Shop", 540, 1540, 40);
    s.text("Rate", 820, 1540, 40);
    s.put("UI/Button_MusicOn", 40, 230, 130, 130);
    s.put("UI/Button_SoundOff", 40, 380, 130, 130);
    return s.svg();
}

std::string levelsScreen(const fs::path& sprites) {
    Screen s(sprites);
    s.put("UI/Background", 0, 0, 1080, 1920);
    s.put("UI/Button_Back", 40, 50, 150, 150);
    s.sliced("UI/Ribbon", 250, 60, 580, 150, 150, 0, 150, 0);
    s.text("Levels", 540, 120, 60);
    for (int i = 0; i < 20; ++i) {
        int col = i % 4, row = i / 4;
        double x = 95 + col * 230, y = 300 + row * 260;
        bool open = i < 9;
        s.put(open ? "UI/LevelIcon" : "UI/LevelIcon_Locked", x, y, 200, 200);
        if (open) {
            s.text(std::to_string(i + 1), x + 100, y + 80, 72);
            int stars = i < 8 ? 1 + (i * 7) % 3 : 0;
            for (int k = 0; k < 3; ++k)
                s.put(k < stars ? "UI/Star_Filled" : "UI/Star_Empty", x + 22 + k * 54, y + 132, 50, 50);
        } else {
            s.put("UI/Lock", x + 62, y + 36, 76, 88);
        }
    }
    s.sliced("UI/Pill", 120, 1730, 840, 96, 48, 48, 48, 48);
    s.text("Complete a level to open the next", 540, 1776, 40);
    return s.svg();
}

}  // namespace

bool writeMockups(const fs::path& sprites, const fs::path& work, const fs::path& dir) {
    const std::pair<const char*, std::string> screens[] = {
        {"mock-play", playScreen(sprites)},
        {"mock-complete", completeScreen(sprites)},
        {"mock-home", homeScreen(sprites)},
        {"mock-levels", levelsScreen(sprites)},
    };
    Rasteriser r(work, 1);
    for (const auto& [name, svg] : screens) {
        std::string error;
        if (!r.one(svg, work / (std::string(name) + ".svg"), dir / (std::string(name) + ".png"), 1080, 1920,
                   error)) {
            std::fprintf(stderr, "artgen: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace artgen
