#pragma once
// Small videos of known pictures for the video tests: frame i shows the bits of i as eight
// vertical bars (white for 1, black for 0, lowest bit on the left), which survive lossy encoding
// and scaling, so a test can read back which frame a texture or a screenshot shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/video/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace video_test {

constexpr int kBars = 8;

inline std::vector<std::uint8_t> barsPicture(int index, int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int bar = x * kBars / width;
            const std::uint8_t v = (index >> bar) & 1 ? 255 : 0;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return rgba;
}

/// The same picture with changing noise along its bottom quarter, so that a file holds far more
/// pictures than header (a cut through it keeps its header).
inline std::vector<std::uint8_t> noisyBarsPicture(int index, int width, int height) {
    auto rgba = barsPicture(index, width, height);
    std::uint32_t r = 2463534242u + static_cast<std::uint32_t>(index) * 7919u;
    for (int y = height * 3 / 4; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            r ^= r << 13;
            r ^= r >> 17;
            r ^= r << 5;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(r);
            p[1] = static_cast<std::uint8_t>(r >> 8);
            p[2] = static_cast<std::uint8_t>(r >> 16);
        }
    return rgba;
}

/// Writes `frames` pictures at `fps` (MPEG-4 at a high rate: nearly lossless at this size).
inline std::filesystem::path makeBarsVideo(const std::filesystem::path& file, int frames, int fps = 60,
                                           int width = 128, int height = 32) {
    engine::VideoEncoder enc;
    std::string why;
    EXPECT_TRUE(enc.open(
        file, {.width = width, .height = height, .frameRate = fps, .bitRate = 4'000'000, .codec = "mpeg4"},
        &why))
        << why;
    for (int i = 0; i < frames; ++i)
        EXPECT_TRUE(enc.addFrame(noisyBarsPicture(i, width, height), &why)) << why;
    EXPECT_TRUE(enc.finish(&why)) << why;
    return file;
}

/// An AVI of `frames` grey 320x240 JPEG pictures whose container says 320x240, except that the
/// picture at `liar` claims in its own header to be `width` x `height` (padded to a size that
/// makes the claim believable; its picture data stays that of a small picture).
inline std::filesystem::path makeJpegAviWithALyingFrame(const std::filesystem::path& file, int frames,
                                                        int liar, int width, int height) {
    const AVCodec* jpeg = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    EXPECT_TRUE(jpeg);
    AVCodecContext* c = avcodec_alloc_context3(jpeg);
    c->width = 320;
    c->height = 240;
    c->pix_fmt = AV_PIX_FMT_YUVJ420P;
    c->time_base = {1, 10};
    EXPECT_EQ(avcodec_open2(c, jpeg, nullptr), 0);
    AVFrame* f = av_frame_alloc();
    f->format = c->pix_fmt;
    f->width = c->width;
    f->height = c->height;
    EXPECT_EQ(av_frame_get_buffer(f, 0), 0);
    std::vector<std::string> pictures;
    AVPacket* pkt = av_packet_alloc();
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(av_frame_make_writable(f), 0);
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < (plane ? c->height / 2 : c->height); ++y)
                std::memset(f->data[plane] + y * f->linesize[plane], plane ? 128 : 40 + 20 * i,
                            static_cast<std::size_t>(plane ? c->width / 2 : c->width));
        f->pts = i;
        EXPECT_EQ(avcodec_send_frame(c, f), 0);
        while (avcodec_receive_packet(c, pkt) == 0) {
            pictures.emplace_back(reinterpret_cast<const char*>(pkt->data),
                                  static_cast<std::size_t>(pkt->size));
            av_packet_unref(pkt);
        }
    }
    avcodec_send_frame(c, nullptr);
    while (avcodec_receive_packet(c, pkt) == 0) {
        pictures.emplace_back(reinterpret_cast<const char*>(pkt->data), static_cast<std::size_t>(pkt->size));
        av_packet_unref(pkt);
    }
    EXPECT_EQ(pictures.size(), static_cast<std::size_t>(frames));
    // The lie: the frame header (SOF0: FF C0, length, precision, height, width) names another size.
    std::string& lying = pictures.at(static_cast<std::size_t>(liar));
    const auto sof = lying.find("\xff\xc0");
    EXPECT_NE(sof, std::string::npos);
    lying[sof + 5] = static_cast<char>(height >> 8);
    lying[sof + 6] = static_cast<char>(height & 0xFF);
    lying[sof + 7] = static_cast<char>(width >> 8);
    lying[sof + 8] = static_cast<char>(width & 0xFF);
    // JPEG decoders believe a large size only from a packet large enough to hold it: about one
    // byte per four 8x8 blocks.
    lying.append(
        static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>((height + 7) / 8) / 4 + 1024,
        '\0');

    AVFormatContext* out = nullptr;
    EXPECT_GE(avformat_alloc_output_context2(&out, nullptr, "avi", file.c_str()), 0);
    AVStream* st = avformat_new_stream(out, nullptr);
    EXPECT_GE(avcodec_parameters_from_context(st->codecpar, c), 0);
    st->time_base = {1, 10};
    EXPECT_GE(avio_open(&out->pb, file.c_str(), AVIO_FLAG_WRITE), 0);
    EXPECT_GE(avformat_write_header(out, nullptr), 0);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(av_new_packet(pkt, static_cast<int>(pictures[i].size())), 0);
        std::memcpy(pkt->data, pictures[i].data(), pictures[i].size());
        pkt->pts = pkt->dts = static_cast<std::int64_t>(i);
        pkt->duration = 1;
        pkt->flags |= AV_PKT_FLAG_KEY;
        pkt->stream_index = st->index;
        av_packet_rescale_ts(pkt, AVRational{1, 10}, st->time_base);
        EXPECT_GE(av_interleaved_write_frame(out, pkt), 0);
    }
    EXPECT_GE(av_write_trailer(out), 0);
    avio_closep(&out->pb);
    avformat_free_context(out);
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return file;
}

/// The number the bars of an RGBA picture spell, read along its middle row; -1 when a bar is
/// neither clearly white nor clearly black.
inline int readBars(const std::vector<std::uint8_t>& rgba, int width, int height) {
    int value = 0;
    for (int b = 0; b < kBars; ++b) {
        const int x = (2 * b + 1) * width / (2 * kBars);
        const std::uint8_t v = rgba[(static_cast<std::size_t>(height / 2) * width + x) * 4];
        if (v > 200)
            value |= 1 << b;
        else if (v > 55)
            return -1;
    }
    return value;
}

/// The same read from a texture.
inline int readBars(const engine::Texture& t) {
    int value = 0;
    for (int b = 0; b < kBars; ++b) {
        const int x = (2 * b + 1) * t.width() / (2 * kBars);
        const float v = t.getPixel(x, t.height() / 2).r;
        if (v > 200.0f / 255)
            value |= 1 << b;
        else if (v > 55.0f / 255)
            return -1;
    }
    return value;
}

}  // namespace video_test
