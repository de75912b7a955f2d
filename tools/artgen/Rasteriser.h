#pragma once
// Rasteriser: turns the pictures' SVG documents into PNG files with rsvg-convert, several at a
// time. Each PNG is written beside its final name and renamed into place, so a reader never sees
// a half-written picture and two builds writing the same tree do not disturb each other. A picture
// whose SVG is unchanged since the last run (kept in the work folder) and whose PNG exists is
// skipped.

#include <filesystem>
#include <string>

#include "tools/artgen/Svg.h"

namespace artgen {

class Rasteriser {
  public:
    Rasteriser(std::filesystem::path work, int jobs) : work_(std::move(work)), jobs_(jobs < 1 ? 1 : jobs) {}

    /// Writes every picture as `out`/path.png. False (with a line on stderr per failure) when any
    /// picture could not be made.
    bool run(const Pictures& pictures, const std::filesystem::path& out);
    /// Rasterises one SVG document into `png` at the given size. False with a message on failure.
    bool one(const std::string& svg, const std::filesystem::path& svgFile, const std::filesystem::path& png,
             int width, int height, std::string& error);

    int written() const { return written_; }
    int skipped() const { return skipped_; }

  private:
    std::filesystem::path work_;
    int jobs_;
    int written_ = 0;
    int skipped_ = 0;
};

}  // namespace artgen
