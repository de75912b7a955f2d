#pragma once
// VideoEncoder: writes RGBA pictures as a video file with FFmpeg's libraries: H.264 in MP4 when
// the system's FFmpeg has an H.264 encoder, else MPEG-4 Part 2 in MP4; VP8 in WebM for ".webm".
// MP4 files get their index at the front, so that a player can start while downloading. The file
// appears only once finish() succeeds (written beside it, then renamed). Used by the tools that
// make demo videos and by tests that need a video of known pictures.
//
//   VideoEncoder enc;
//   if (!enc.open("clip.mp4", {.width = 320, .height = 180, .frameRate = 30}, &why)) ...
//   for (auto& picture : pictures) enc.addFrame(picture, &why);
//   enc.finish(&why);

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace engine {

class VideoEncoder {
  public:
    struct Options {
        int width = 0, height = 0;  // even numbers
        int frameRate = 30;
        /// Bits per second; 0 chooses by codec (H.264 by constant quality).
        std::int64_t bitRate = 0;
        /// "h264", "mpeg4" or "vp8"; empty chooses by the file's extension and what is installed.
        std::string codec;
    };

    VideoEncoder();
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    bool open(const std::filesystem::path& file, const Options& options, std::string* error);
    /// One picture of width x height RGBA bytes, rows from the top.
    bool addFrame(std::span<const std::uint8_t> rgba, std::string* error);
    /// Flushes the encoder, writes the file's index and puts the file in place.
    bool finish(std::string* error);
    /// The codec in use once open ("libx264", "mpeg4", "libvpx").
    std::string codecName() const;
    long long framesWritten() const { return frames_; }

  private:
    struct State;
    bool drain(bool flush, std::string* error);
    std::unique_ptr<State> s_;
    long long frames_ = 0;
};

}  // namespace engine
