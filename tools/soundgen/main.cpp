// soundgen: synthesises the game's sound effects (16-bit mono WAV) and its music loop (stereo OGG
// Vorbis) into assets/Resources/Sounds by default. Nothing is recorded or downloaded; the output
// is the same on every run.
//
//   soundgen [--out DIR] [--music-wav]

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "engine/audio/OggFile.h"
#include "engine/audio/WavFile.h"
#include "tools/soundgen/Effects.h"
#include "tools/soundgen/Music.h"

namespace fs = std::filesystem;

namespace {

/// A resource path finds the first of Name.wav and Name.ogg, so a sound written in one format
/// removes a leftover of the other.
void removeOther(const fs::path& written) {
    fs::path other = written;
    other.replace_extension(written.extension() == ".wav" ? ".ogg" : ".wav");
    std::error_code ec;
    fs::remove(other, ec);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Synthesises the game's sound effects (WAV) and music loop (OGG)");
    std::string out = std::string(TESSARO_SOURCE_DIR) + "/assets/Resources/Sounds";
    bool musicWav = false;
    app.add_option("--out", out, "folder for the sound files");
    app.add_flag("--music-wav", musicWav, "also write the music as Music-loop.wav (to listen to or inspect)");
    CLI11_PARSE(app, argc, argv);

    std::error_code ec;
    fs::create_directories(out, ec);
    std::string error;
    for (const auto& [name, samples] : soundgen::effects()) {
        fs::path file = fs::path(out) / (name + ".wav");
        if (!engine::writeWav(file, samples, 1, soundgen::kRate, &error)) {
            std::fprintf(stderr, "soundgen: cannot write %s: %s\n", file.c_str(), error.c_str());
            return 2;
        }
        removeOther(file);
        std::printf("%s  %.2f s\n", file.c_str(), static_cast<double>(samples.size()) / soundgen::kRate);
    }
    soundgen::Samples loop = soundgen::music();
    fs::path file = fs::path(out) / "Music.ogg";
    if (!engine::writeOgg(file, loop, 2, soundgen::kRate, 0.4f, &error)) {
        std::fprintf(stderr, "soundgen: cannot write %s: %s\n", file.c_str(), error.c_str());
        return 2;
    }
    removeOther(file);
    std::printf("%s  %.2f s\n", file.c_str(), static_cast<double>(loop.size() / 2) / soundgen::kRate);
    if (musicWav) {
        fs::path wav = fs::path(out) / "Music-loop.wav";
        if (!engine::writeWav(wav, loop, 2, soundgen::kRate, &error)) {
            std::fprintf(stderr, "soundgen: cannot write %s: %s\n", wav.c_str(), error.c_str());
            return 2;
        }
    }
    return 0;
}
