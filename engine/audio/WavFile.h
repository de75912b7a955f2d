#pragma once
// Writing sound as a 16-bit PCM WAV file: used by the sound generator and to keep made-up sounds.

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

/// The bytes of a WAV file holding the interleaved samples (in [-1, 1], clipped) as 16-bit PCM.
std::string encodeWav(const std::vector<float>& samples, int channels, int frequency);
/// Writes that file atomically; false, with `error` set, when it cannot be written.
bool writeWav(const std::filesystem::path& file, const std::vector<float>& samples, int channels,
              int frequency, std::string* error = nullptr);

}  // namespace engine
