#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <charconv>

#include "engine/platform/Platform.h"
#include "engine/platform/SystemLanguage.h"

namespace tessaro::app {

std::string versionLine() {
    return std::string(engine::Platform::kProductName) + " " + engine::Platform::buildVersion();
}

std::optional<Options> parseCommandLine(int argc, char** argv, std::string& error, std::string& helpText) {
    Options o;
    CLI::App cli{"Tessaro: aim, shoot, pot the coin.", "tessaro"};
    std::string size, scene, level;
    int frames = 0, edit = 0;
    cli.set_version_flag("--version", versionLine(), "Print the name and version, then quit");
    cli.add_flag("--headless", o.headless, "Run without a display or sound device, on a simulated clock");
    cli.add_option("--data-dir", o.dataDir, "Folder for stored settings, caches and the log");
    cli.add_option("--assets-dir", o.assetsDir, "Folder of the built-in assets")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--settings", o.settingsFile, "Settings file (JSON) merged over the defaults")
        ->check(CLI::ExistingFile);
    auto* sceneOpt = cli.add_option("--scene", scene, "Scene to open first (default: the home screen)");
    auto* levelOpt = cli.add_option("--level", level, "Level to play, from 1 to the number of levels");
    auto* framesOpt = cli.add_option("--frames", frames, "Run this many frames, then quit")
                          ->check(CLI::Range(0, 100000000));
    cli.add_option("--screenshot", o.screenshot, "Save the last frame as a PNG file");
    cli.add_option("--script", o.script, "Run an automation script (JSON array of steps)");
    auto* editOpt =
        cli.add_option("--edit", edit, "Open the level editor on level N")->check(CLI::Range(1, 100000));
    cli.add_option("--language", o.language,
                   "Device language for the plugin's texts (English, French, German, ...), "
                   "overriding the setting system_language");
    cli.add_flag("--fullscreen", o.fullscreen, "Play full screen");
    cli.add_flag("--verbose", o.verbose,
                 "Show every log line on the terminal (else only warnings and errors; the log file in the "
                 "data folder keeps every line)");
    cli.add_option("--size", size, "Window size as WxH, for example 540x960");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        helpText = cli.help();
        return std::nullopt;
    } catch (const CLI::CallForVersion& v) {
        helpText = std::string(v.what()) + "\n";
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return std::nullopt;
    }
    if (*sceneOpt) o.scene = scene;
    if (*levelOpt) {
        // Read here rather than by the parser, so that every bad value gets the same clear line;
        // the game checks the range.
        long long n = 0;
        auto [end, ec] = std::from_chars(level.data(), level.data() + level.size(), n);
        if (level.empty() || ec != std::errc() || end != level.data() + level.size()) {
            error = "--level needs a level number, not '" + level + "'";
            return std::nullopt;
        }
        o.level = n;
    }
    if (*framesOpt) o.frames = frames;
    if (*editOpt) o.edit = edit;
    if (!size.empty()) {
        auto number = [](std::string_view s, int& out) {
            if (s.empty() || s.size() > 5) return false;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
            return ec == std::errc() && end == s.data() + s.size();
        };
        size_t x = size.find('x');
        if (x == std::string::npos || !number(std::string_view(size).substr(0, x), o.width) ||
            !number(std::string_view(size).substr(x + 1), o.height)) {
            error = "--size: expected WxH, for example 540x960, not '" + size + "'";
            return std::nullopt;
        }
        if (o.width < 100 || o.height < 100) {
            error = "--size: the window must be at least 100x100";
            return std::nullopt;
        }
    }
    if (!o.language.empty()) {
        // Any case is accepted; the engine's own spelling is kept ("french" -> "French").
        auto lower = [](std::string_view s) {
            std::string out;
            for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return out;
        };
        std::string canonical;
        for (int i = 0; i < static_cast<int>(engine::SystemLanguage::Unknown); ++i) {
            const char* name = engine::languageName(static_cast<engine::SystemLanguage>(i));
            if (lower(name) == lower(o.language)) canonical = name;
        }
        if (canonical.empty()) {
            error =
                "--language: '" + o.language + "' names no language (English, French, German, Spanish, ...)";
            return std::nullopt;
        }
        o.language = canonical;
    }
    if (!o.script.empty() && o.edit) {
        error = "--script and --edit cannot be used together";
        return std::nullopt;
    }
    if (o.scene && o.edit) {
        error = "--scene and --edit cannot be used together (the editor has its own scene)";
        return std::nullopt;
    }
    if (!o.screenshot.empty() && o.screenshot.extension() != ".png") {
        error = "--screenshot: the file name must end in .png";
        return std::nullopt;
    }
    return o;
}

}  // namespace tessaro::app
