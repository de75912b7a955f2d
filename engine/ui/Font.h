#pragma once
// Font: a TrueType font file that labels draw with (at any size). The default is DejaVu Sans from
// fonts-dejavu-core; others come from the built-in resources by path ("Fonts/Title" is
// assets/Resources/Fonts/Title.ttf). Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Engine;

struct Font {
    std::string name;
    std::filesystem::path file;

    /// The font of a built-in resource, or null (with a log line) when there is none.
    static std::shared_ptr<Font> load(Engine& engine, std::string_view resourcePath);
    /// DejaVu Sans.
    static std::shared_ptr<Font> defaultFont();
    /// The file of DejaVu Sans.
    static std::filesystem::path defaultFile();
};

}  // namespace engine
