#pragma once
// VideoFrame and VideoInfo: a decoded picture of a video and what the stream says about itself,
// shared by the decoder, its player and the video module that decodes.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// One decoded picture: RGBA bytes, 4 per pixel, rows from the top.
struct VideoFrame {
    double time = 0;      // seconds from the start of the first loop
    long long index = 0;  // frames decoded before this one, loops included
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

/// What the opened stream says about itself.
struct VideoInfo {
    int width = 0, height = 0;  // the stream's own picture size
    double frameRate = 0;       // frames per second (30 when the stream does not say)
    double duration = 0;        // seconds, 0 when unknown (live streams)
    std::string codec;          // the decoder's short name ("h264")
};

}  // namespace engine
