#pragma once
// AudioClip: a piece of sound that audio sources play. Loaded from a WAV or OGG file of the built-in
// assets, from the bytes of a WAV or OGG file in memory (a downloaded bundle's sound), or made in
// code from samples. One clip may be shared by many sources. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
struct MixerClipData;

class AudioClip {
  public:
    /// Loads a built-in sound by resource path without extension ("Sounds/Shoot" is
    /// assets/Resources/Sounds/Shoot.wav or .ogg). The clip is named after the file. nullptr, with an
    /// error line in the engine log, when the file is missing or cannot be read. While the clip of
    /// that file is still held somewhere, the same clip is returned (no second decode).
    static std::shared_ptr<AudioClip> load(Engine& engine, std::string_view resourcePath);
    /// Loads a WAV or OGG file; an empty name takes the file's stem. nullptr (logged) on failure.
    static std::shared_ptr<AudioClip> loadFile(Engine& engine, const std::filesystem::path& file,
                                               std::string name = {});
    /// A clip from the bytes of a WAV or OGG file (told apart by their first bytes, not by a name).
    /// nullptr, with an error line naming the clip, when they are neither or cannot be read.
    static std::shared_ptr<AudioClip> fromBytes(Engine& engine, std::string name, std::string bytes);
    /// Whether fromBytes would take these bytes: empty when so, else the reason. Reads the format
    /// and length only; needs no engine (tools check bundles with it).
    /// `decodedBytes` (when given) receives what the sound takes once decoded, counted as 32-bit
    /// samples of its own rate and channels, so that a caller can bound it before decoding.
    static std::string checkBytes(std::string_view bytes, std::uint64_t* decodedBytes = nullptr);
    /// A clip made from interleaved samples in [-1, 1] (`channels` per frame, 1 or 2) at `frequency`
    /// frames per second. nullptr (logged) for a channel count or frequency out of range.
    static std::shared_ptr<AudioClip> fromSamples(Engine& engine, std::string name,
                                                  std::vector<float> samples, int channels, int frequency);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    const std::string& name() const { return name_; }
    /// Length in seconds.
    float length() const { return static_cast<float>(length_); }
    double exactLength() const { return length_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    /// The file the clip came from; empty for a clip made in code.
    const std::filesystem::path& file() const { return file_; }
    /// The samples of a clip made in code (interleaved); empty for a file clip.
    const std::vector<float>& samples() const { return samples_; }
    /// The encoded file of a clip made from bytes; empty otherwise.
    std::string_view encoded() const { return encoded_ ? std::string_view(*encoded_) : std::string_view(); }

  private:
    friend class MixerDevice;
    AudioClip() = default;

    std::string name_;
    double length_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
    std::filesystem::path file_;
    std::vector<float> samples_;
    std::shared_ptr<const std::string> encoded_;
    // The sound converted to the open mixer's format, made on first play with a device.
    std::unique_ptr<MixerClipData> mixer_;
};

}  // namespace engine
