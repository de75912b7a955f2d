#include "engine/video/VideoDecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/web/Address.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// FFmpeg's own constants are macros built with C casts; the same values spelled for C++.
constexpr std::int64_t kNoTimestamp = std::numeric_limits<std::int64_t>::min();
constexpr int errorTag(char a, char b, char c, char d) {
    return -static_cast<int>(static_cast<unsigned>(a) | (static_cast<unsigned>(b) << 8) |
                             (static_cast<unsigned>(c) << 16) | (static_cast<unsigned>(d) << 24));
}
constexpr int kErrorEof = errorTag('E', 'O', 'F', ' ');
constexpr int kErrorAgain = -EAGAIN;

/// Decoder answers about one picture that the stream plays on after: damaged data, or a
/// picture whose header names a size past the limit (refused with EINVAL before it is made).
bool skippable(int rc) {
    return rc == AVERROR_INVALIDDATA || rc == -EINVAL;
}

// The containers the player reads; anything else (a picture, a web page, text) is not a video.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,ogg,avi,mpegts,flv";

std::string ffmpegError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, buf, sizeof buf) < 0) return "error " + std::to_string(code);
    return buf;
}

std::int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct DictFreer {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

}  // namespace

struct VideoDecoder::Input {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    std::unique_ptr<SwsContext, ScaleFreer> scale;
    std::unique_ptr<AVFrame, FrameFreer> frame{av_frame_alloc()};
    std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
    int stream = -1;
    AVRational timeBase{1, 1};
    std::int64_t startPts = kNoTimestamp;
    double frameDuration = 1.0 / 30;
    // Times across loops: the offset of the current loop and the end of the last frame seen.
    double loopOffset = 0;
    double lastTime = -1;
    long long framesThisLoop = 0;
};

void VideoDecoder::quietLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

VideoDecoder::VideoDecoder(std::string url, Options options) : url_(std::move(url)), options_(options) {
    quietLibraryLog();
    options_.queueCapacity = std::max<std::size_t>(options_.queueCapacity, 1);
    outWidth_ = std::clamp(options_.outputWidth, 0, kMaxSide);
    outHeight_ = std::clamp(options_.outputHeight, 0, kMaxSide);
    worker_ = std::thread([this] { run(); });
}

VideoDecoder::~VideoDecoder() {
    {
        // Under the lock: a worker between its wait's check and its sleep would miss the wake-up.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::string VideoDecoder::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

VideoInfo VideoDecoder::info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

std::size_t VideoDecoder::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void VideoDecoder::setOutputSize(int width, int height) {
    outWidth_ = std::clamp(width, 0, kMaxSide);
    outHeight_ = std::clamp(height, 0, kMaxSide);
}

bool VideoDecoder::interrupted() const {
    return stop_.load() || nowNanos() > deadline_.load();
}

void VideoDecoder::fail(std::string why) {
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(why);
        state_ = State::Failed;
    }
    changed_.notify_all();
}

bool VideoDecoder::waitPrepared(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return prepared_.load() || state_.load() != State::Opening; });
    return prepared_.load();
}

std::optional<VideoFrame> VideoDecoder::takeUpTo(double time, std::chrono::milliseconds wait,
                                                 bool* timedOut) {
    if (timedOut) *timedOut = false;
    const auto deadline = Clock::now() + wait;
    std::optional<VideoFrame> best;
    std::unique_lock lock(mutex_);
    for (;;) {
        bool took = false;
        while (!queue_.empty() && queue_.front().time <= time) {
            best = std::move(queue_.front());
            queue_.pop_front();
            took = true;
        }
        if (took) changed_.notify_all();  // room for the worker
        if (!queue_.empty() || wait.count() <= 0) break;
        const State s = state_.load();
        if (s == State::Ended || s == State::Failed) break;
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: the frame may have arrived just as the wait ended.
            while (!queue_.empty() && queue_.front().time <= time) {
                best = std::move(queue_.front());
                queue_.pop_front();
            }
            changed_.notify_all();
            if (queue_.empty() && state_.load() != State::Ended && state_.load() != State::Failed && timedOut)
                *timedOut = true;
            break;
        }
    }
    return best;
}

bool VideoDecoder::push(VideoFrame frame) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stop_.load() || queue_.size() < options_.queueCapacity; });
    if (stop_) return false;
    queue_.push_back(std::move(frame));
    if (!prepared_.exchange(true)) state_ = State::Decoding;
    lock.unlock();
    changed_.notify_all();
    return true;
}

namespace {

/// The path a file address names ("file:///a/b" and "file://a/b" as the web requests read them).
std::string pathOfFileAddress(const std::string& url) {
    return url.substr(std::strlen("file://"));
}

}  // namespace

void VideoDecoder::run() {
    const std::string scheme = addressScheme(url_);
    std::string target = url_;
    std::string protocols;
    if (scheme == "http" || scheme == "https") {
        protocols = "http,https,tcp,tls";
    } else if (scheme == "file") {
        target = pathOfFileAddress(url_);
        protocols = "file";
    } else if (scheme.empty() && !url_.empty()) {
        protocols = "file";  // a plain path
    } else {
        fail(url_.empty() ? "no address given" : "the address scheme \"" + scheme + "\" is not supported");
        return;
    }
    if (target.empty()) {
        fail("no address given");
        return;
    }

    Input in;
    auto open = [&](Input& input) -> bool {
        input.codec.reset();
        input.format.reset();
        AVFormatContext* raw = avformat_alloc_context();
        if (!raw) {
            fail("out of memory");
            return false;
        }
        raw->interrupt_callback.callback = [](void* self) -> int {
            return static_cast<VideoDecoder*>(self)->interrupted() ? 1 : 0;
        };
        raw->interrupt_callback.opaque = this;
        AVDictionary* rawOpts = nullptr;
        av_dict_set(&rawOpts, "protocol_whitelist", protocols.c_str(), 0);
        av_dict_set(&rawOpts, "format_whitelist", kFormats, 0);
        std::unique_ptr<AVDictionary, DictFreer> opts(rawOpts);
        deadline_ = nowNanos() + static_cast<std::int64_t>(options_.openTimeoutSeconds * 1e9);
        AVDictionary* o = opts.release();
        int rc = avformat_open_input(&raw, target.c_str(), nullptr, &o);  // frees `raw` on failure
        opts.reset(o);
        if (rc < 0) {
            fail(stop_ ? "stopped" : "cannot open: " + ffmpegError(rc));
            return false;
        }
        input.format.reset(raw);
        rc = avformat_find_stream_info(raw, nullptr);
        if (rc < 0) {
            fail("cannot read the stream: " + ffmpegError(rc));
            return false;
        }
        const AVCodec* decoder = nullptr;
        rc = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (rc < 0 || !decoder) {
            fail(rc == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video" : "it holds no video");
            return false;
        }
        input.stream = rc;
        AVStream* st = raw->streams[input.stream];
        if (st->codecpar->width <= 0 || st->codecpar->height <= 0 || st->codecpar->width > kMaxSide ||
            st->codecpar->height > kMaxSide) {
            fail("its picture size " + std::to_string(st->codecpar->width) + "x" +
                 std::to_string(st->codecpar->height) + " is not playable (at most " +
                 std::to_string(kMaxSide) + " a side)");
            return false;
        }
        input.codec.reset(avcodec_alloc_context3(decoder));
        if (!input.codec || avcodec_parameters_to_context(input.codec.get(), st->codecpar) < 0) {
            fail("cannot set up its decoder");
            return false;
        }
        input.codec->thread_count = 1;  // one worker thread per video is enough for promo clips
        // A later picture may claim another size in its own header: the decoder refuses one past
        // the limit before it makes room for it, so a small file cannot ask for gigabytes.
        input.codec->max_pixels = static_cast<std::int64_t>(kMaxSide) * kMaxSide;
        rc = avcodec_open2(input.codec.get(), decoder, nullptr);
        if (rc < 0) {
            fail("cannot open its decoder: " + ffmpegError(rc));
            return false;
        }
        input.timeBase = st->time_base;
        input.startPts = st->start_time;
        AVRational rate = av_guess_frame_rate(raw, st, nullptr);
        double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        if (!(fps > 0.5 && fps < 1000)) fps = 30;
        input.frameDuration = 1.0 / fps;
        std::lock_guard lock(mutex_);
        info_.width = st->codecpar->width;
        info_.height = st->codecpar->height;
        info_.frameRate = fps;
        info_.duration = raw->duration > 0 ? static_cast<double>(raw->duration) / AV_TIME_BASE : 0;
        info_.codec = decoder->name;
        return true;
    };

    if (!open(in)) return;
    // Starts the next loop from the beginning: by a seek where the input can seek, else (a server
    // without byte ranges) by opening the address again. The times go on either way.
    bool reopened = false;
    auto reopen = [&]() -> bool {
        const double offset = in.loopOffset, last = in.lastTime;
        if (!open(in)) return false;
        in.loopOffset = offset;
        in.lastTime = last;
        reopened = true;
        return true;
    };
    for (;;) {
        if (!decodeLoop(in)) return;  // failed or stopped
        if (!prepared_) {
            fail("it holds no picture that decodes");
            return;
        }
        if (!options_.loop) break;
        deadline_ = nowNanos() + static_cast<std::int64_t>(options_.readTimeoutSeconds * 1e9);
        if (in.framesThisLoop == 0) {
            // The start it went back to gave nothing: once more from a fresh open, then give up.
            if (reopened) {
                fail("it gives no picture when played again from its start");
                return;
            }
            if (!reopen()) return;
            continue;
        }
        // Next loop: times go on from the end of the last frame.
        in.loopOffset = in.lastTime + in.frameDuration;
        in.framesThisLoop = 0;
        const std::int64_t start = in.startPts == kNoTimestamp ? 0 : in.startPts;
        AVIOContext* pb = in.format->pb;
        const bool seekable = !pb || (pb->seekable & AVIO_SEEKABLE_NORMAL);
        avcodec_flush_buffers(in.codec.get());
        reopened = false;
        if (!seekable || av_seek_frame(in.format.get(), in.stream, start, AVSEEK_FLAG_BACKWARD) < 0)
            if (!reopen()) return;
    }
    {
        std::lock_guard lock(mutex_);
        state_ = State::Ended;
    }
    changed_.notify_all();
}

bool VideoDecoder::decodeLoop(Input& in) {
    AVFormatContext* fmt = in.format.get();
    AVCodecContext* codec = in.codec.get();
    bool draining = false;
    for (;;) {
        if (stop_) return false;
        // Hand the decoder one packet of our stream (or the end of the stream).
        if (!draining) {
            deadline_ = nowNanos() + static_cast<std::int64_t>(options_.readTimeoutSeconds * 1e9);
            int rc = av_read_frame(fmt, in.packet.get());
            if (rc < 0 && fmt->pb && avio_feof(fmt->pb)) {
                // The input itself ran out: short of the length it announced, the stream broke
                // off (a server that closes early), which is no end to play again from.
                const std::int64_t size = avio_size(fmt->pb), at = avio_tell(fmt->pb);
                if (size > 0 && at >= 0 && at < size) {
                    fail("the stream broke off after " + std::to_string(at) + " of " + std::to_string(size) +
                         " bytes");
                    return false;
                }
            }
            if (rc == kErrorEof || (rc < 0 && fmt->pb && avio_feof(fmt->pb))) {
                draining = true;
                avcodec_send_packet(codec, nullptr);
            } else if (rc < 0) {
                fail(stop_ ? "stopped" : "the stream broke off: " + ffmpegError(rc));
                return false;
            } else {
                if (in.packet->stream_index == in.stream) {
                    rc = avcodec_send_packet(codec, in.packet.get());
                    // A damaged packet, or a picture past the size limit, is skipped; the
                    // decoder picks up at the next good one.
                    if (rc < 0 && rc != kErrorAgain && !skippable(rc)) {
                        av_packet_unref(in.packet.get());
                        fail("cannot decode: " + ffmpegError(rc));
                        return false;
                    }
                }
                av_packet_unref(in.packet.get());
            }
        }
        // Take every picture the decoder has ready.
        for (;;) {
            int rc = avcodec_receive_frame(codec, in.frame.get());
            if (rc == kErrorAgain) break;
            if (rc == kErrorEof) return true;  // drained: this loop is over
            if (rc < 0) {
                if (skippable(rc)) break;
                fail("cannot decode: " + ffmpegError(rc));
                return false;
            }
            AVFrame* f = in.frame.get();
            if (f->width <= 0 || f->height <= 0 || f->width > kMaxSide || f->height > kMaxSide) {
                av_frame_unref(f);
                continue;
            }
            // The frame's time from its timestamp, kept rising even when the stream's are not.
            std::int64_t pts = f->best_effort_timestamp;
            double t;
            if (pts == kNoTimestamp) {
                t = in.lastTime < 0 ? 0 : in.lastTime + in.frameDuration;
            } else {
                if (in.startPts == kNoTimestamp) in.startPts = pts;
                t = in.loopOffset + static_cast<double>(pts - in.startPts) * av_q2d(in.timeBase);
            }
            if (in.lastTime >= 0 && t <= in.lastTime) t = in.lastTime + in.frameDuration;
            if (t < 0) t = 0;

            int ow = outWidth_.load(), oh = outHeight_.load();
            if (ow <= 0 || oh <= 0) {
                ow = f->width;
                oh = f->height;
            }
            in.scale.reset(sws_getCachedContext(in.scale.release(), f->width, f->height,
                                                static_cast<AVPixelFormat>(f->format), ow, oh,
                                                AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
            if (!in.scale) {
                av_frame_unref(f);
                fail("cannot convert its pictures");
                return false;
            }
            VideoFrame out;
            out.time = t;
            out.width = ow;
            out.height = oh;
            out.rgba.resize(static_cast<std::size_t>(ow) * static_cast<std::size_t>(oh) * 4);
            std::uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
            int dstStride[4] = {ow * 4, 0, 0, 0};
            sws_scale(in.scale.get(), f->data, f->linesize, 0, f->height, dst, dstStride);
            av_frame_unref(f);
            out.index = decoded_++;
            in.lastTime = t;
            ++in.framesThisLoop;
            if (!push(std::move(out))) return false;
        }
    }
}

}  // namespace engine
