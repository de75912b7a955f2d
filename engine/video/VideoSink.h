#pragma once
// VideoSink: what the video module's decoding worker hands its work to. The decoder (VideoDecoder)
// implements it; the module (tessaro-video.so, FFmpeg) reads the stream and calls these from the
// decoder's worker thread. The interface is all the module knows of the engine, so the module links
// only FFmpeg and is opened on the first video (LoadableModule), never at start.

#include <string>

#include "engine/video/VideoFrame.h"

namespace engine {

class VideoSink {
  public:
    /// What the worker reads: the target (a path or an http/https address), the protocols FFmpeg
    /// may use for it, and the decoder's options that the reading needs.
    struct Source {
        std::string target;
        std::string protocols;
        bool loop = true;
        double openTimeoutSeconds = 10;
        double readTimeoutSeconds = 20;
        int maxSide = 4096;
    };

    /// True once the decoder is being destroyed: the worker ends as soon as it can.
    virtual bool stopped() const = 0;
    /// True when stopped, or when the read under way ran past its deadline.
    virtual bool interrupted() const = 0;
    /// The next read must make progress within `seconds` from now.
    virtual void setDeadline(double seconds) = 0;
    /// The stream's facts, once its header is read.
    virtual void opened(const VideoInfo& info) = 0;
    /// Hands over a decoded frame, waiting for room; false when asked to stop. The sink numbers
    /// the frames (`index`).
    virtual bool push(VideoFrame frame) = 0;
    /// True once a frame has been pushed.
    virtual bool hasFrame() const = 0;
    /// The size frames are converted to now; 0, 0 for the stream's own.
    virtual void outputSize(int& width, int& height) const = 0;
    /// The worker gives up, for this reason.
    virtual void fail(std::string why) = 0;
    /// The stream played to its end (no loop).
    virtual void ended() = 0;

    virtual ~VideoSink() = default;
};

/// The module's entry point: reads and decodes `source` into `sink` until the stream ends, fails or
/// the sink stops it. Runs on the decoder's worker thread.
using VideoDecodeFunction = void(VideoSink& sink, const VideoSink::Source& source);

/// The module file and its entry point's name.
inline constexpr const char* kVideoModuleFile = "tessaro-video.so";
inline constexpr const char* kVideoDecodeSymbol = "tessaro_decode_video";

}  // namespace engine
