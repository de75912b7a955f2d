#include "engine/audio/OggFile.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

#include "engine/core/AtomicFile.h"

namespace engine {

namespace {

/// The encoder's state, cleared in reverse order of setting up whatever happens.
class VorbisEncoder {
  public:
    VorbisEncoder() {
        vorbis_info_init(&info_);
        vorbis_comment_init(&comment_);
    }
    ~VorbisEncoder() {
        if (stream_) ogg_stream_clear(&os_);
        if (block_) vorbis_block_clear(&vb_);
        if (dsp_) vorbis_dsp_clear(&vd_);
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;

    bool setUp(int channels, int frequency, float quality, std::string& error) {
        if (vorbis_encode_init_vbr(&info_, channels, frequency, quality) != 0) {
            error = "the Vorbis encoder refuses " + std::to_string(channels) + " channels at " +
                    std::to_string(frequency) + " Hz, quality " + std::to_string(quality);
            return false;
        }
        vorbis_comment_add_tag(&comment_, "ENCODER", "tessaro");
        dsp_ = vorbis_analysis_init(&vd_, &info_) == 0;
        block_ = dsp_ && vorbis_block_init(&vd_, &vb_) == 0;
        // A fixed serial number keeps the file the same on every run.
        stream_ = block_ && ogg_stream_init(&os_, 0x7e55a70) == 0;
        if (!stream_) {
            error = "cannot set up the Vorbis encoder";
            return false;
        }
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&vd_, &comment_, &header, &comments, &codebooks);
        ogg_stream_packetin(&os_, &header);
        ogg_stream_packetin(&os_, &comments);
        ogg_stream_packetin(&os_, &codebooks);
        // The headers end a page of their own, so that audio starts on a fresh page.
        ogg_page page;
        while (ogg_stream_flush(&os_, &page) != 0) append(page);
        return true;
    }

    void write(const std::vector<float>& samples, int channels) {
        const size_t frames = samples.size() / static_cast<size_t>(channels);
        const size_t chunk = 1024;
        for (size_t at = 0; at < frames; at += chunk) {
            size_t n = std::min(chunk, frames - at);
            float** buffer = vorbis_analysis_buffer(&vd_, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) {
                    float s = samples[(at + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
                    buffer[c][i] = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
                }
            vorbis_analysis_wrote(&vd_, static_cast<int>(n));
            drain();
        }
        vorbis_analysis_wrote(&vd_, 0);  // end of stream
        drain();
        ogg_page page;
        while (ogg_stream_flush(&os_, &page) != 0) append(page);
    }

    std::string take() { return std::move(bytes_); }

  private:
    void append(const ogg_page& page) {
        bytes_.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        bytes_.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    }

    void drain() {
        while (vorbis_analysis_blockout(&vd_, &vb_) == 1) {
            vorbis_analysis(&vb_, nullptr);
            vorbis_bitrate_addblock(&vb_);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd_, &packet) == 1) {
                ogg_stream_packetin(&os_, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&os_, &page) != 0) append(page);
            }
        }
    }

    vorbis_info info_;
    vorbis_comment comment_;
    vorbis_dsp_state vd_;
    vorbis_block vb_;
    ogg_stream_state os_;
    bool dsp_ = false, block_ = false, stream_ = false;
    std::string bytes_;
};

}  // namespace

std::optional<std::string> encodeOgg(const std::vector<float>& samples, int channels, int frequency,
                                     float quality, std::string* error) {
    std::string why;
    if (channels < 1 || channels > 8 || frequency < 8000 || frequency > 192000 || !(quality >= -0.1f) ||
        !(quality <= 1.0f)) {
        why = std::to_string(channels) + " channels at " + std::to_string(frequency) + " Hz, quality " +
              std::to_string(quality) + " is out of range";
    } else {
        VorbisEncoder encoder;
        if (encoder.setUp(channels, frequency, quality, why)) {
            encoder.write(samples, channels);
            return encoder.take();
        }
    }
    if (error) *error = why;
    return std::nullopt;
}

bool writeOgg(const std::filesystem::path& file, const std::vector<float>& samples, int channels,
              int frequency, float quality, std::string* error) {
    auto bytes = encodeOgg(samples, channels, frequency, quality, error);
    return bytes && writeFileAtomically(file, *bytes, error);
}

}  // namespace engine
