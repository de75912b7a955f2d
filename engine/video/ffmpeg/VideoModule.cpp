// The video module (tessaro-video.so): reads a video with FFmpeg and decodes its first video stream
// into the decoder's sink. Opened by VideoDecoder on the first video, so that FFmpeg and its codecs
// are mapped only by a run that plays one. Links FFmpeg and nothing of the engine: everything it
// hands over goes through VideoSink.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

#include "engine/video/VideoSink.h"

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

struct Input {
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

bool decodeLoop(VideoSink& sink, const VideoSink::Source& source, Input& in) {
    AVFormatContext* fmt = in.format.get();
    AVCodecContext* codec = in.codec.get();
    bool draining = false;
    for (;;) {
        if (sink.stopped()) return false;
        // Hand the decoder one packet of our stream (or the end of the stream).
        if (!draining) {
            sink.setDeadline(source.readTimeoutSeconds);
            int rc = av_read_frame(fmt, in.packet.get());
            if (rc < 0 && fmt->pb && avio_feof(fmt->pb)) {
                // The input itself ran out: short of the length it announced, the stream broke
                // off (a server that closes early), which is no end to play again from.
                const std::int64_t size = avio_size(fmt->pb), at = avio_tell(fmt->pb);
                if (size > 0 && at >= 0 && at < size) {
                    sink.fail("the stream broke off after " + std::to_string(at) + " of " +
                              std::to_string(size) + " bytes");
                    return false;
                }
            }
            if (rc == kErrorEof || (rc < 0 && fmt->pb && avio_feof(fmt->pb))) {
                draining = true;
                avcodec_send_packet(codec, nullptr);
            } else if (rc < 0) {
                sink.fail(sink.stopped() ? "stopped" : "the stream broke off: " + ffmpegError(rc));
                return false;
            } else {
                if (in.packet->stream_index == in.stream) {
                    rc = avcodec_send_packet(codec, in.packet.get());
                    // A damaged packet, or a picture past the size limit, is skipped; the
                    // decoder picks up at the next good one.
                    if (rc < 0 && rc != kErrorAgain && !skippable(rc)) {
                        av_packet_unref(in.packet.get());
                        sink.fail("cannot decode: " + ffmpegError(rc));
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
                sink.fail("cannot decode: " + ffmpegError(rc));
                return false;
            }
            AVFrame* f = in.frame.get();
            if (f->width <= 0 || f->height <= 0 || f->width > source.maxSide || f->height > source.maxSide) {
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

            int ow = 0, oh = 0;
            sink.outputSize(ow, oh);
            if (ow <= 0 || oh <= 0) {
                ow = f->width;
                oh = f->height;
            }
            in.scale.reset(sws_getCachedContext(in.scale.release(), f->width, f->height,
                                                static_cast<AVPixelFormat>(f->format), ow, oh,
                                                AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
            if (!in.scale) {
                av_frame_unref(f);
                sink.fail("cannot convert its pictures");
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
            in.lastTime = t;
            ++in.framesThisLoop;
            if (!sink.push(std::move(out))) return false;
        }
    }
}

void decode(VideoSink& sink, const VideoSink::Source& source) {
    Input in;
    auto open = [&](Input& input) -> bool {
        input.codec.reset();
        input.format.reset();
        AVFormatContext* raw = avformat_alloc_context();
        if (!raw) {
            sink.fail("out of memory");
            return false;
        }
        raw->interrupt_callback.callback = [](void* self) -> int {
            return static_cast<VideoSink*>(self)->interrupted() ? 1 : 0;
        };
        raw->interrupt_callback.opaque = &sink;
        AVDictionary* rawOpts = nullptr;
        av_dict_set(&rawOpts, "protocol_whitelist", source.protocols.c_str(), 0);
        av_dict_set(&rawOpts, "format_whitelist", kFormats, 0);
        std::unique_ptr<AVDictionary, DictFreer> opts(rawOpts);
        sink.setDeadline(source.openTimeoutSeconds);
        AVDictionary* o = opts.release();
        int rc = avformat_open_input(&raw, source.target.c_str(), nullptr, &o);  // frees `raw` on failure
        opts.reset(o);
        if (rc < 0) {
            sink.fail(sink.stopped() ? "stopped" : "cannot open: " + ffmpegError(rc));
            return false;
        }
        input.format.reset(raw);
        rc = avformat_find_stream_info(raw, nullptr);
        if (rc < 0) {
            sink.fail("cannot read the stream: " + ffmpegError(rc));
            return false;
        }
        const AVCodec* decoder = nullptr;
        rc = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (rc < 0 || !decoder) {
            sink.fail(rc == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video" : "it holds no video");
            return false;
        }
        input.stream = rc;
        AVStream* st = raw->streams[input.stream];
        if (st->codecpar->width <= 0 || st->codecpar->height <= 0 || st->codecpar->width > source.maxSide ||
            st->codecpar->height > source.maxSide) {
            sink.fail("its picture size " + std::to_string(st->codecpar->width) + "x" +
                      std::to_string(st->codecpar->height) + " is not playable (at most " +
                      std::to_string(source.maxSide) + " a side)");
            return false;
        }
        input.codec.reset(avcodec_alloc_context3(decoder));
        if (!input.codec || avcodec_parameters_to_context(input.codec.get(), st->codecpar) < 0) {
            sink.fail("cannot set up its decoder");
            return false;
        }
        input.codec->thread_count = 1;  // one worker thread per video is enough for promo clips
        // A later picture may claim another size in its own header: the decoder refuses one past
        // the limit before it makes room for it, so a small file cannot ask for gigabytes.
        input.codec->max_pixels = static_cast<std::int64_t>(source.maxSide) * source.maxSide;
        rc = avcodec_open2(input.codec.get(), decoder, nullptr);
        if (rc < 0) {
            sink.fail("cannot open its decoder: " + ffmpegError(rc));
            return false;
        }
        input.timeBase = st->time_base;
        input.startPts = st->start_time;
        AVRational rate = av_guess_frame_rate(raw, st, nullptr);
        double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        if (!(fps > 0.5 && fps < 1000)) fps = 30;
        input.frameDuration = 1.0 / fps;
        VideoInfo info;
        info.width = st->codecpar->width;
        info.height = st->codecpar->height;
        info.frameRate = fps;
        info.duration = raw->duration > 0 ? static_cast<double>(raw->duration) / AV_TIME_BASE : 0;
        info.codec = decoder->name;
        sink.opened(info);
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
        if (!decodeLoop(sink, source, in)) return;  // failed or stopped
        if (!sink.hasFrame()) {
            sink.fail("it holds no picture that decodes");
            return;
        }
        if (!source.loop) break;
        sink.setDeadline(source.readTimeoutSeconds);
        if (in.framesThisLoop == 0) {
            // The start it went back to gave nothing: once more from a fresh open, then give up.
            if (reopened) {
                sink.fail("it gives no picture when played again from its start");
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
    sink.ended();
}

}  // namespace

}  // namespace engine

/// The module's entry point (VideoDecodeFunction). FFmpeg's own messages on stderr are silenced
/// once: the player reports failures itself.
extern "C" __attribute__((visibility("default"))) void tessaro_decode_video(
    engine::VideoSink& sink, const engine::VideoSink::Source& source) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    engine::decode(sink, source);
}
