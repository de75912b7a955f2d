// artgen: draws every picture of the game as SVG and rasterises it with rsvg-convert into
// assets/Resources/Sprites (by default). The pictures are the same on every run; a picture whose
// drawing did not change since the last run is not rasterised again.
//
//   artgen [--out DIR] [--work DIR] [--jobs N] [--sheet FILE.png] [--mockups DIR] [--list]

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tools/artgen/Mockups.h"
#include "tools/artgen/Rasteriser.h"
#include "tools/artgen/Svg.h"

namespace fs = std::filesystem;
using namespace artgen;

namespace {

Pictures allPictures() {
    Pictures p;
    boardPictures(p);
    piecePictures(p);
    skinPictures(p);
    aimPictures(p);
    uiPictures(p);
    effectPictures(p);
    iconPictures(p);
    return p;
}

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

/// A contact sheet: every picture, rasterised, laid out in a grid on the board's backdrop with its
/// name below it, so that the whole set can be judged together.
bool contactSheet(const Pictures& pictures, const fs::path& sprites, const fs::path& work,
                  const fs::path& png) {
    const int columns = 12, cell = 170, pad = 20;
    int rows = static_cast<int>((pictures.size() + columns - 1) / columns);
    int width = columns * cell + 2 * pad, height = rows * (cell + 26) + 2 * pad;
    std::string body = "<defs>" + linear("bg", 0, 0, 0, 1, {{0, "#2b7fd6"}, {1, "#163d86"}}) + "</defs>" +
                       f("<rect width='%d' height='%d' fill='url(#bg)'/>", width, height);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        std::ifstream in(sprites / (p.path + ".png"), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        double x = pad + col * cell, y = pad + row * (cell + 26);
        double inner = cell - 16;
        double scale = std::min(inner / p.width, inner / p.height);
        if (scale > 2) scale = 2;
        double w = p.width * scale, h = p.height * scale;
        body += f("<rect x='%g' y='%g' width='%d' height='%d' rx='10' fill='#ffffff' opacity='0.08'/>", x + 2,
                  y + 2, cell - 4, cell - 4);
        body += f("<image x='%g' y='%g' width='%g' height='%g' href='data:image/png;base64,",
                  x + (cell - w) / 2, y + (cell - h) / 2, w, h) +
                base64(bytes.str()) + "'/>";
        std::string label = p.path.substr(p.path.find('/') + 1);
        body +=
            f("<text x='%g' y='%g' font-family='DejaVu Sans' font-size='14' fill='#ffffff' "
              "text-anchor='middle'>%s</text>",
              x + cell / 2.0, y + cell + 14, label.c_str());
    }
    Rasteriser r(work, 1);
    std::string error;
    if (!r.one(doc(width, height, body), work / "contact-sheet.svg", png, width, height, error)) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Draws the game's pictures and rasterises them with rsvg-convert");
    std::string out = std::string(TESSARO_SOURCE_DIR) + "/assets/Resources/Sprites";
    std::string work = (fs::temp_directory_path() / "tessaro-artgen").string();
    std::string sheet, mockups;
    int jobs = 4;
    bool list = false;
    app.add_option("--out", out, "folder for the PNG files (the Sprites folder of the assets)");
    app.add_option("--work", work, "folder for the SVG sources (kept to skip unchanged pictures)");
    app.add_option("--jobs", jobs, "rasterisers running at once")->check(CLI::Range(1, 16));
    app.add_option("--sheet", sheet, "also write a contact sheet of every picture to this PNG");
    app.add_option("--mockups", mockups, "also write mock-ups of the screens (1080x1920) into this folder");
    app.add_flag("--list", list, "print the pictures (path and size) and stop");
    CLI11_PARSE(app, argc, argv);

    Pictures pictures = allPictures();
    std::set<std::string> seen;
    for (const auto& p : pictures) {
        if (!seen.insert(p.path).second) {
            std::fprintf(stderr, "artgen: two pictures named %s\n", p.path.c_str());
            return 2;
        }
    }
    if (list) {
        for (const auto& p : pictures) std::printf("Sprites/%s %dx%d\n", p.path.c_str(), p.width, p.height);
        return 0;
    }
    Rasteriser r(work, jobs);
    bool ok = r.run(pictures, out);
    std::printf("artgen: %d pictures written, %d unchanged, in %s\n", r.written(), r.skipped(), out.c_str());
    if (!ok) return 1;
    if (!sheet.empty() && !contactSheet(pictures, out, work, sheet)) return 1;
    if (!mockups.empty() && !writeMockups(out, work, mockups)) return 1;
    return 0;
}
