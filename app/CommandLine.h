#pragma once
// The command line of the tessaro executable.

#include <filesystem>
#include <optional>
#include <string>

namespace tessaro::app {

struct Options {
    bool headless = false;
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    std::filesystem::path settingsFile;
    std::optional<std::string> scene;  // none: the scene of build index 0
    std::optional<long long> level;    // the selected level before the first scene loads (the
                                       // game checks its range)
    std::optional<int> frames;         // run this many frames, then stop
    std::filesystem::path screenshot;  // save the last frame as PNG
    std::filesystem::path script;      // automation script
    std::optional<int> edit;           // open the level editor on this level
    std::string language;              // the device language ("French"); empty: the system's
    bool fullscreen = false;
    bool verbose = false;       // the terminal shows every log line, not only warnings and errors
    int width = 0, height = 0;  // window size; 0: chosen from the display
};

/// The line `--version` prints: the product name and the build's version.
std::string versionLine();

/// Parses the arguments. On a bad or missing value returns nothing and puts one clear line in
/// `error`; `--help` and `--version` return nothing with the text to print in `helpText` and an
/// empty error.
std::optional<Options> parseCommandLine(int argc, char** argv, std::string& error, std::string& helpText);

}  // namespace tessaro::app
