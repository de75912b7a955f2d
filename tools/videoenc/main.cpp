// videoenc: encodes PNG pictures, in the order given, as one video file (H.264 in MP4 where the
// system's FFmpeg has it, else MPEG-4 Part 2; VP8 for a ".webm" name). Every picture must have
// the size of the first.
//
//   videoenc --fps 30 --out clip.mp4 frames/0000.png frames/0001.png ...
//
// Exit code 0: written; 1: a picture or the video could not be made; 2: bad arguments.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/video/VideoEncoder.h"

int main(int argc, char** argv) {
    CLI::App app{"Encodes PNG pictures as a video file"};
    int fps = 30;
    std::string out, codec;
    std::vector<std::string> pictures;
    app.add_option("--fps", fps, "frames per second")->check(CLI::Range(1, 240));
    app.add_option("--out", out, "the video file to write (.mp4 or .webm)")->required();
    app.add_option("--codec", codec, "h264, mpeg4 or vp8 (default: by the file name)");
    app.add_option("pictures", pictures, "PNG pictures in playing order")->required();
    CLI11_PARSE(app, argc, argv);

    engine::VideoEncoder encoder;
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        std::string why;
        auto picture = engine::Texture::fromFile(pictures[i], &why);
        if (!picture) {
            std::fprintf(stderr, "videoenc: cannot read %s: %s\n", pictures[i].c_str(), why.c_str());
            return 1;
        }
        if (i == 0 &&
            !encoder.open(
                out,
                {.width = picture->width(), .height = picture->height(), .frameRate = fps, .codec = codec},
                &why)) {
            std::fprintf(stderr, "videoenc: cannot write %s: %s\n", out.c_str(), why.c_str());
            return 1;
        }
        const SDL_Surface& s = picture->surface();
        rgba.resize(static_cast<std::size_t>(s.w) * s.h * 4);
        for (int y = 0; y < s.h; ++y)
            std::copy_n(static_cast<const std::uint8_t*>(s.pixels) + static_cast<std::size_t>(y) * s.pitch,
                        static_cast<std::size_t>(s.w) * 4,
                        rgba.data() + static_cast<std::size_t>(y) * s.w * 4);
        if (!encoder.addFrame(rgba, &why)) {
            std::fprintf(stderr, "videoenc: %s: %s\n", pictures[i].c_str(), why.c_str());
            return 1;
        }
    }
    const std::string name = encoder.codecName();
    std::string why;
    if (!encoder.finish(&why)) {
        std::fprintf(stderr, "videoenc: cannot finish %s: %s\n", out.c_str(), why.c_str());
        return 1;
    }
    std::printf("videoenc: %s (%zu pictures, %s, %d fps)\n", out.c_str(), pictures.size(), name.c_str(), fps);
    return 0;
}
