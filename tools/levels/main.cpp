// tessaro-levels: checks the level file, or makes the game's levels.
//   tessaro-levels check [FILE] [--levels N]
//   tessaro-levels generate --out FILE [--levels N]

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "engine/core/AtomicFile.h"
#include "tools/levels/LevelCheck.h"
#include "tools/levels/LevelGenerator.h"

int main(int argc, char** argv) {
    using namespace tessaro::levels;
    CLI::App app{"Checks the level file, or makes the game's levels"};
    app.require_subcommand(1);
    CheckOptions options = CheckOptions::Game();

    std::string file = TESSARO_DEFAULT_LEVEL_FILE;
    auto* check =
        app.add_subcommand("check", "Reports every level's contents and problems; exit 1 on any problem");
    check->add_option("file", file, "The level file (default: the game's)");
    check->add_option("--levels", options.numberOfLevels, "How many levels the game plays")
        ->check(CLI::Range(1, 100000));

    std::string out;
    int count = options.numberOfLevels;
    auto* generate = app.add_subcommand("generate", "Writes a level file with the game's levels");
    generate->add_option("--out", out, "The file to write")->required();
    generate->add_option("--levels", count, "How many levels")->check(CLI::Range(1, 1000));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    if (*check) {
        std::string text;
        if (!engine::readFile(file, text)) {
            std::cerr << "tessaro-levels: cannot read " << file << "\n";
            return 2;
        }
        return CheckFile(text, options, std::cout);
    }
    auto root = GenerateLevelFile(count, options);
    std::string error;
    if (!engine::writeFileAtomically(out, tessaro::LevelFile::Compact(root), &error)) {
        std::cerr << "tessaro-levels: cannot write " << out << ": " << error << "\n";
        return 2;
    }
    std::cout << "wrote " << count << " levels to " << out << "\n";
    return 0;
}
