#pragma once
// VideoDecoder: opens a video (an http/https address, a file address "file:///path" or a plain
// path) with FFmpeg (in the video module, tessaro-video.so, opened on the first video) and decodes its first
// video stream on a worker thread of its own into a small bounded queue of RGBA frames, converted to the
// output size asked for. At the end of the stream it starts again from the beginning when looping, so frame
// times keep growing across loops. Sound tracks are left alone.
//
// The worker reads only the protocols of the address's kind (http/https with tcp/tls under them,
// or file), refuses pictures larger than kMaxSide (a later picture that names a size past
// kMaxSide x kMaxSide in its own header is skipped before it is made), and gives up on an input
// that stalls longer
// than the read time-out. Every failure ends the worker with a reason in error(), a missing video
// module too.
//
// Made, driven and destroyed on the main thread; the worker only fills the queue. The destructor
// stops the worker (interrupting a blocked read) and waits for it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/video/VideoFrame.h"
#include "engine/video/VideoSink.h"

namespace engine {

class VideoDecoder : private VideoSink {
  public:
    static constexpr int kMaxSide = 4096;

    struct Options {
        bool loop = true;
        std::size_t queueCapacity = 4;
        int outputWidth = 0, outputHeight = 0;  // 0: the stream's own size
        double openTimeoutSeconds = 10;         // opening the input and reading its header
        double readTimeoutSeconds = 20;         // any later read that makes no progress
    };

    enum class State { Opening, Decoding, Ended, Failed };

    VideoDecoder(std::string url, Options options);
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;
    ~VideoDecoder() override;

    const std::string& url() const { return url_; }
    State state() const { return state_.load(); }
    /// True once the first frame is decoded (and stays true), also when the stream ended since.
    bool prepared() const { return prepared_.load(); }
    /// Why the worker gave up; empty unless the state is Failed.
    std::string error() const;
    /// The stream's facts; valid once prepared.
    VideoInfo info() const;

    /// Waits until prepared or failed, at most `timeout`. True when prepared.
    bool waitPrepared(std::chrono::milliseconds timeout);
    /// Takes every queued frame whose time is at most `time` and returns the latest of them (the
    /// earlier ones are dropped). With a positive `wait` it first waits, at most that long, until
    /// the frame that follows `time` is queued or the stream is over, so that the answer does not
    /// depend on how fast the worker runs; `timedOut` (when given) tells that the wait ran out.
    std::optional<VideoFrame> takeUpTo(double time, std::chrono::milliseconds wait = {},
                                       bool* timedOut = nullptr);
    /// Frames decoded from now on are converted to this size (0, 0: the stream's own).
    void setOutputSize(int width, int height);
    /// Frames waiting in the queue.
    std::size_t queued() const;

  private:
    void run();
    // What the video module's worker calls (VideoSink).
    bool stopped() const override { return stop_.load(); }
    bool interrupted() const override;
    void setDeadline(double seconds) override;
    void opened(const VideoInfo& info) override;
    /// Puts a frame in the queue, waiting for room; false when asked to stop.
    bool push(VideoFrame frame) override;
    bool hasFrame() const override { return prepared_.load(); }
    void outputSize(int& width, int& height) const override;
    void fail(std::string why) override;
    void ended() override;

    std::string url_;
    Options options_;
    std::atomic<State> state_{State::Opening};
    std::atomic<bool> prepared_{false};
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> deadline_{0};  // steady-clock nanoseconds; a read past it is abandoned
    std::atomic<int> outWidth_{0}, outHeight_{0};
    long long decoded_ = 0;  // worker only

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<VideoFrame> queue_;
    std::string error_;
    VideoInfo info_;
    std::thread worker_;
};

}  // namespace engine
