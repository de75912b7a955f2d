#pragma once
// Small bundles made in the tests: archives with chosen entries, a PNG, sounds and manifests.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/OggFile.h"
#include "engine/audio/WavFile.h"
#include "engine/bundle/ZipArchive.h"
#include "engine/render/Texture.h"

namespace bundle_test {

using Entries = std::vector<std::pair<std::string, std::string>>;

/// An archive holding exactly these entries (names taken as they are, hostile ones included).
inline std::string zipOf(const Entries& entries) {
    engine::ZipWriter w;
    for (const auto& [name, bytes] : entries) EXPECT_TRUE(w.add(name, bytes)) << name;
    std::string error;
    std::string out = w.finish(&error);
    EXPECT_FALSE(out.empty()) << error;
    return out;
}

/// The archive with the inflated size of the entry `name` rewritten to `claimed` in its local
/// header and in the central directory, as a zip bomb that hides its size does.
inline std::string withClaimedSize(std::string zip, const std::string& name, std::uint32_t claimed) {
    auto u16 = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(zip[at]) |
                                   static_cast<unsigned char>(zip[at + 1]) << 8);
    };
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            zip[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    int patched = 0;
    for (size_t at = 0; at + 46 <= zip.size(); ++at) {
        if (zip.compare(at, 4, "PK\x03\x04") == 0 && zip.compare(at + 30, name.size(), name) == 0 &&
            u16(at + 26) == name.size()) {
            put32(at + 22, claimed);
            ++patched;
        } else if (zip.compare(at, 4, "PK\x01\x02") == 0 && zip.compare(at + 46, name.size(), name) == 0 &&
                   u16(at + 28) == name.size()) {
            put32(at + 24, claimed);
            ++patched;
        }
    }
    EXPECT_EQ(patched, 2) << "the entry " << name << " has a local header and a directory record";
    return zip;
}

/// The archive with every stored name `from` replaced by `to` (same length), for archives that
/// the writer refuses to make, such as one holding a name twice.
inline std::string withRenamed(std::string zip, const std::string& from, const std::string& to) {
    EXPECT_EQ(from.size(), to.size());
    int renamed = 0;
    for (size_t at = zip.find(from); at != std::string::npos; at = zip.find(from, at + 1), ++renamed)
        zip.replace(at, from.size(), to);
    EXPECT_EQ(renamed, 2) << from << " in its local header and its directory record";
    return zip;
}

/// A PNG of one colour.
inline std::string pngOf(int w, int h, engine::Color c) {
    auto t = engine::Texture::solid(w, h, c);
    std::string buffer(static_cast<size_t>(w * h * 4 + 4096), '\0');
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(IMG_SavePNG_RW(&t->surface(), rw, 0), 0) << IMG_GetError();
    buffer.resize(static_cast<size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    return buffer;
}

/// A tone of `seconds` at 22050 Hz, mono.
inline std::vector<float> tone(double seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * 22050));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * ((i / 25) % 2 ? 1.0f : -1.0f);
    return s;
}
inline std::string wavOf(double seconds) {
    return engine::encodeWav(tone(seconds), 1, 22050);
}
inline std::string oggOf(double seconds) {
    std::string error;
    auto out = engine::encodeOgg(tone(seconds), 1, 22050, 0.5f, &error);
    EXPECT_TRUE(out) << error;
    return out.value_or("");
}

/// A manifest's text.
inline std::string manifest(const std::string& name, const std::string& kind, const nlohmann::json& assets,
                            const nlohmann::json& scenes = nlohmann::json::array()) {
    return nlohmann::json{{"name", name}, {"kind", kind}, {"assets", assets}, {"scenes", scenes}}.dump();
}

/// An assets bundle with one asset of each type.
inline Entries assetsBundle() {
    return {{"manifest.json", manifest("demo", "assets",
                                       nlohmann::json::array({
                                           {{"name", "Logo"}, {"type", "texture"}, {"path", "img/logo.png"}},
                                           {{"name", "Greeting"}, {"type", "text"}, {"path", "hello.txt"}},
                                           {{"name", "Beep"}, {"type", "audio"}, {"path", "sfx/beep.wav"}},
                                           {{"name", "Song"}, {"type", "audio"}, {"path", "sfx/song.ogg"}},
                                           {{"name", "Blob"}, {"type", "bytes"}, {"path", "data.bin"}},
                                       }))},
            {"img/logo.png", pngOf(8, 4, engine::Color::red())},
            {"hello.txt", "Hello, bundle"},
            {"sfx/beep.wav", wavOf(0.5)},
            {"sfx/song.ogg", oggOf(1.0)},
            {"data.bin", std::string("\0\1\2\3", 4)}};
}

}  // namespace bundle_test
