// tessaro-bundle: builds and inspects asset bundles.
//   tessaro-bundle build DIR OUT.bundle   packs DIR/manifest.json and the files it names
//   tessaro-bundle list FILE              checks FILE as the game opens it and lists it
// Exit codes: 0 done, 1 a bundle the game would refuse, 2 bad arguments or unreadable files.

#include <CLI/CLI.hpp>
#include <iostream>

#include "engine/core/Config.h"
#include "tools/bundle/BundleTool.h"

int main(int argc, char** argv) {
    CLI::App app{"Builds asset bundles and checks them as the game opens them"};
    app.require_subcommand(1);
    std::string dir, out, file, settings;
    auto* build = app.add_subcommand("build", "Packs a folder's manifest.json and the files it names");
    build->add_option("dir", dir, "folder holding manifest.json")->required()->check(CLI::ExistingDirectory);
    build->add_option("out", out, "the bundle file to write")->required();
    auto* list =
        app.add_subcommand("list", "Opens a bundle as the game does and lists it; exit 1 when refused");
    list->add_option("file", file, "the bundle file")->required();
    app.add_option("--settings", settings, "settings file with the bundle limits (default: the game's)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    // The limits the game opens bundles under: its built-in settings, then the file given.
    engine::Config config;
    std::string error;
    config.mergeFile(TESSARO_SOURCE_ASSETS "/settings.json", true, &error);
    if (!settings.empty() && !config.mergeFile(settings, false, &error)) {
        std::cerr << "tessaro-bundle: " << error << "\n";
        return 2;
    }
    config.mergeEnvironment();
    const auto limits = engine::ArchiveLimits::fromConfig(config);
    if (*build) return tessaro::bundle::BuildBundle(dir, out, limits, std::cout, std::cerr);
    return tessaro::bundle::ListBundle(file, limits, std::cout, std::cerr);
}
