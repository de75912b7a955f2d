#pragma once
// Writing sound as an OGG Vorbis file (libvorbisenc): used by the sound generator for long sounds
// such as the music, which would be large as WAV, and by tests that need a real compressed file.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// The bytes of an OGG Vorbis file holding the interleaved samples (in [-1, 1]); `quality` is
/// Vorbis's variable-bit-rate quality from -0.1 (smallest) to 1 (best). The exact sample count is
/// kept, so a decoder gives back as many frames as were written. nullopt, with `error` set, for a
/// channel count, frequency or quality the encoder refuses.
std::optional<std::string> encodeOgg(const std::vector<float>& samples, int channels, int frequency,
                                     float quality = 0.5f, std::string* error = nullptr);
/// Writes that file atomically; false, with `error` set, when it cannot be encoded or written.
bool writeOgg(const std::filesystem::path& file, const std::vector<float>& samples, int channels,
              int frequency, float quality = 0.5f, std::string* error = nullptr);

}  // namespace engine
