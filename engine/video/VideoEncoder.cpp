#include "engine/video/VideoEncoder.h"

#include <cerrno>
#include <mutex>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr int kErrorAgain = -EAGAIN;
constexpr int kErrorEof =
    -static_cast<int>(static_cast<unsigned>('E') | (static_cast<unsigned>('O') << 8) |
                      (static_cast<unsigned>('F') << 16) | (static_cast<unsigned>(' ') << 24));

std::string ffmpegError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, buf, sizeof buf) < 0) return "error " + std::to_string(code);
    return buf;
}

bool setError(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

struct VideoEncoder::State {
    fs::path file, partial;
    Options options;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;

    ~State() {
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
        std::error_code ec;
        if (!partial.empty()) fs::remove(partial, ec);  // never left behind unfinished
    }
};

VideoEncoder::VideoEncoder() = default;
VideoEncoder::~VideoEncoder() = default;

std::string VideoEncoder::codecName() const {
    return s_ && s_->codec && s_->codec->codec ? s_->codec->codec->name : "";
}

bool VideoEncoder::open(const fs::path& file, const Options& options, std::string* error) {
    s_.reset();
    frames_ = 0;
    // FFmpeg's own messages stay off stderr: failures are reported through `error`.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    if (options.width <= 0 || options.height <= 0 || options.width % 2 || options.height % 2)
        return setError(error, "the picture size must be positive even numbers");
    if (options.frameRate <= 0 || options.frameRate > 240)
        return setError(error, "the frame rate must be 1 to 240");
    auto s = std::make_unique<State>();
    s->file = file;
    s->partial = file;
    s->partial += ".part";
    s->options = options;

    const bool webm = file.extension() == ".webm";
    std::string want = options.codec;
    const AVCodec* encoder = nullptr;
    if (want.empty()) {
        encoder = webm ? avcodec_find_encoder_by_name("libvpx") : avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!encoder && !webm) encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    } else if (want == "h264") {
        encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    } else if (want == "mpeg4") {
        encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    } else if (want == "vp8") {
        encoder = avcodec_find_encoder_by_name("libvpx");
    }
    if (!encoder)
        return setError(error, "no encoder for \"" + (want.empty() ? std::string("video") : want) + "\"");

    int rc = avformat_alloc_output_context2(&s->format, nullptr, webm ? "webm" : "mp4", nullptr);
    if (rc < 0 || !s->format) return setError(error, "cannot make the container: " + ffmpegError(rc));
    s->stream = avformat_new_stream(s->format, nullptr);
    s->codec = avcodec_alloc_context3(encoder);
    s->frame = av_frame_alloc();
    s->packet = av_packet_alloc();
    if (!s->stream || !s->codec || !s->frame || !s->packet) return setError(error, "out of memory");

    AVCodecContext* c = s->codec;
    c->width = options.width;
    c->height = options.height;
    c->time_base = AVRational{1, options.frameRate};
    c->framerate = AVRational{options.frameRate, 1};
    c->gop_size = options.frameRate;  // a key frame every second
    c->max_b_frames = encoder->id == AV_CODEC_ID_MPEG4 ? 0 : c->max_b_frames;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->thread_count = 1;
    if (options.bitRate > 0) {
        c->bit_rate = options.bitRate;
    } else if (encoder->id == AV_CODEC_ID_H264) {
        av_opt_set(c->priv_data, "crf", "20", 0);
    } else {
        c->bit_rate = static_cast<std::int64_t>(options.width) * options.height * options.frameRate / 4;
    }
    if (encoder->id == AV_CODEC_ID_H264) {
        av_opt_set(c->priv_data, "preset", "medium", 0);
        av_opt_set(c->priv_data, "profile", "main", 0);
    }
    if (s->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(c, encoder, nullptr);
    if (rc < 0) return setError(error, "cannot open the encoder: " + ffmpegError(rc));
    rc = avcodec_parameters_from_context(s->stream->codecpar, c);
    if (rc < 0) return setError(error, "cannot describe the stream: " + ffmpegError(rc));
    s->stream->time_base = c->time_base;

    s->frame->format = c->pix_fmt;
    s->frame->width = c->width;
    s->frame->height = c->height;
    rc = av_frame_get_buffer(s->frame, 0);
    if (rc < 0) return setError(error, "out of memory: " + ffmpegError(rc));
    s->scale = sws_getContext(c->width, c->height, AV_PIX_FMT_RGBA, c->width, c->height, c->pix_fmt,
                              SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s->scale) return setError(error, "cannot convert pictures for the encoder");

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // The MP4 muxer reopens the file by this name to move its index to the front.
    av_freep(&s->format->url);
    s->format->url = av_strdup(s->partial.c_str());
    rc = avio_open(&s->format->pb, s->partial.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) return setError(error, "cannot write " + s->partial.string() + ": " + ffmpegError(rc));
    AVDictionary* opts = nullptr;
    if (!webm) av_dict_set(&opts, "movflags", "faststart", 0);
    rc = avformat_write_header(s->format, &opts);
    av_dict_free(&opts);
    if (rc < 0) return setError(error, "cannot write the header: " + ffmpegError(rc));
    s->headerWritten = true;
    s_ = std::move(s);
    return true;
}

bool VideoEncoder::drain(bool flush, std::string* error) {
    for (;;) {
        int rc = avcodec_receive_packet(s_->codec, s_->packet);
        if (rc == kErrorAgain || (flush && rc == kErrorEof)) return true;
        if (rc < 0) return setError(error, "cannot encode: " + ffmpegError(rc));
        // Every picture lasts one frame; without it the container cuts the last one short.
        if (s_->packet->duration <= 0) s_->packet->duration = 1;
        av_packet_rescale_ts(s_->packet, s_->codec->time_base, s_->stream->time_base);
        s_->packet->stream_index = s_->stream->index;
        rc = av_interleaved_write_frame(s_->format, s_->packet);
        if (rc < 0) return setError(error, "cannot write a frame: " + ffmpegError(rc));
    }
}

bool VideoEncoder::addFrame(std::span<const std::uint8_t> rgba, std::string* error) {
    if (!s_) return setError(error, "the encoder is not open");
    const std::size_t want = static_cast<std::size_t>(s_->options.width) * s_->options.height * 4;
    if (rgba.size() != want)
        return setError(error, "a picture must have " + std::to_string(want) + " bytes, not " +
                                   std::to_string(rgba.size()));
    int rc = av_frame_make_writable(s_->frame);
    if (rc < 0) return setError(error, "out of memory: " + ffmpegError(rc));
    const std::uint8_t* src[4] = {rgba.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {s_->options.width * 4, 0, 0, 0};
    sws_scale(s_->scale, src, srcStride, 0, s_->options.height, s_->frame->data, s_->frame->linesize);
    s_->frame->pts = frames_;
    rc = avcodec_send_frame(s_->codec, s_->frame);
    if (rc < 0) return setError(error, "cannot encode: " + ffmpegError(rc));
    ++frames_;
    return drain(false, error);
}

bool VideoEncoder::finish(std::string* error) {
    if (!s_) return setError(error, "the encoder is not open");
    int rc = avcodec_send_frame(s_->codec, nullptr);
    if (rc < 0) return setError(error, "cannot finish encoding: " + ffmpegError(rc));
    if (!drain(true, error)) return false;
    rc = av_write_trailer(s_->format);
    if (rc < 0) return setError(error, "cannot write the index: " + ffmpegError(rc));
    avio_closep(&s_->format->pb);
    std::error_code ec;
    fs::rename(s_->partial, s_->file, ec);
    if (ec) return setError(error, "cannot put " + s_->file.string() + " in place: " + ec.message());
    s_->partial.clear();
    s_.reset();
    return true;
}

}  // namespace engine
