// VideoDecoder: every picture of a video we encoded comes back in order with its time, loops keep
// the times rising, the queue stays bounded, and inputs that are not playable end with a reason.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <thread>

#include "VideoFixtures.h"
#include "engine/video/VideoDecoder.h"
#include "support/TestEngine.h"

using namespace engine;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

/// Every frame up to the end of the stream (a non-looping decoder), waiting as long as needed.
std::vector<VideoFrame> drainAll(VideoDecoder& d) {
    std::vector<VideoFrame> out;
    EXPECT_TRUE(d.waitPrepared(10s)) << d.error();
    for (int guard = 0; guard < 10000; ++guard) {
        // One frame at a time: ask for the time of the next frame only.
        std::optional<VideoFrame> f;
        for (double t = out.empty() ? 0 : out.back().time + 1e-6; !f; t += 1.0 / 240) {
            f = d.takeUpTo(t, 2s);
            if (!f && d.queued() == 0 &&
                (d.state() == VideoDecoder::State::Ended || d.state() == VideoDecoder::State::Failed))
                return out;
        }
        out.push_back(std::move(*f));
    }
    return out;
}

TEST(VideoDecoder, GivesBackEveryPictureInOrderWithItsTime) {
    testing_support::TempDir dir;
    const auto file = video_test::makeBarsVideo(dir.path() / "bars.mp4", 24, 60);
    VideoDecoder d(file.string(), {.loop = false});
    auto frames = drainAll(d);
    ASSERT_EQ(frames.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].index, i);
        EXPECT_NEAR(frames[i].time, i / 60.0, 1e-3);
        EXPECT_EQ(frames[i].width, 128);
        EXPECT_EQ(video_test::readBars(frames[i].rgba, frames[i].width, frames[i].height), i);
    }
    EXPECT_EQ(d.state(), VideoDecoder::State::Ended);
    const VideoInfo info = d.info();
    EXPECT_EQ(info.width, 128);
    EXPECT_EQ(info.height, 32);
    EXPECT_NEAR(info.frameRate, 60, 0.01);
    EXPECT_EQ(info.codec, "mpeg4");
}

TEST(VideoDecoder, ConvertsToTheAskedSizeAndReadsFileAddresses) {
    testing_support::TempDir dir;
    const auto file = video_test::makeBarsVideo(dir.path() / "bars.mp4", 4, 30);
    VideoDecoder d("file://" + file.string(), {.loop = false, .outputWidth = 64, .outputHeight = 16});
    auto frames = drainAll(d);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[3].width, 64);
    EXPECT_EQ(frames[3].height, 16);
    EXPECT_EQ(frames[3].rgba.size(), 64u * 16 * 4);
    EXPECT_EQ(video_test::readBars(frames[3].rgba, 64, 16), 3);
    EXPECT_NEAR(frames[3].time, 3 / 30.0, 1e-3);
}

TEST(VideoDecoder, LoopsWithTimesThatKeepRising) {
    testing_support::TempDir dir;
    const auto file = video_test::makeBarsVideo(dir.path() / "bars.mp4", 5, 60);
    VideoDecoder d(file.string(), {.loop = true});
    ASSERT_TRUE(d.waitPrepared(10s)) << d.error();
    // Frame 12 is the third picture of the third loop, shown at 12/60 s.
    std::optional<VideoFrame> last;
    for (int i = 0; i <= 12; ++i)
        if (auto f = d.takeUpTo(i / 60.0 + 1e-4, 5s)) last = std::move(f);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->index, 12);
    EXPECT_NEAR(last->time, 12 / 60.0, 1e-3);
    EXPECT_EQ(video_test::readBars(last->rgba, last->width, last->height), 2);
    EXPECT_EQ(d.state(), VideoDecoder::State::Decoding);
}

TEST(VideoDecoder, DecodesOnlyAFewFramesAhead) {
    testing_support::TempDir dir;
    const auto file = video_test::makeBarsVideo(dir.path() / "bars.mp4", 60, 60);
    VideoDecoder d(file.string(), {.loop = true, .queueCapacity = 3});
    ASSERT_TRUE(d.waitPrepared(10s));
    std::this_thread::sleep_for(200ms);  // time enough to run far ahead if nothing held it
    EXPECT_EQ(d.queued(), 3u);
    auto f = d.takeUpTo(1.0 / 60 + 1e-4);  // takes frames 0 and 1, keeps the latest
    ASSERT_TRUE(f);
    EXPECT_EQ(f->index, 1);
}

TEST(VideoDecoder, AFileCutShortPlaysWhatItHoldsThenEnds) {
    testing_support::TempDir dir;
    const auto file = video_test::makeBarsVideo(dir.path() / "bars.mp4", 40, 60);
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(dir.path() / "cut.mp4", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    VideoDecoder d((dir.path() / "cut.mp4").string(), {.loop = false});
    auto frames = drainAll(d);
    EXPECT_GT(frames.size(), 2u);
    EXPECT_LT(frames.size(), 40u);
    // The picture cut through may come out concealed; every one before it is whole.
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        EXPECT_EQ(video_test::readBars(frames[i].rgba, frames[i].width, frames[i].height),
                  static_cast<int>(i));
    EXPECT_NE(d.state(), VideoDecoder::State::Decoding);
}

long peakResidentKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST(VideoDecoder, APictureThatClaimsToBeHugeIsRefusedBeforeItIsMade) {
    // The container and the other pictures say 320x240; one picture's own header says
    // 16000x16000 (about 380 MB as it would be decoded).
    testing_support::TempDir dir;
    const auto file = video_test::makeJpegAviWithALyingFrame(dir.path() / "liar.avi", 4, 1, 16000, 16000);
    const long before = peakResidentKiB();
    VideoDecoder d(file.string(), {.loop = false});
    auto frames = drainAll(d);
    const long grownMiB = (peakResidentKiB() - before) / 1024;
    EXPECT_LT(grownMiB, 100) << "the huge picture was made before it was refused";
    ASSERT_EQ(frames.size(), 3u) << d.error() << " state " << static_cast<int>(d.state());
    for (const auto& f : frames) {
        EXPECT_EQ(f.width, 320);
        EXPECT_EQ(f.height, 240);
    }
    EXPECT_EQ(d.state(), VideoDecoder::State::Ended) << "the other pictures play on";
}

struct BadInput {
    std::string name;
    std::string url;       // "@" stands for the test's folder
    std::string contents;  // written to the file "input" when not empty
    std::string reasonPart;
};

class VideoDecoderBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(VideoDecoderBadInput, EndsWithAReason) {
    const BadInput& c = GetParam();
    testing_support::TempDir dir;
    if (!c.contents.empty()) std::ofstream(dir.path() / "input", std::ios::binary) << c.contents;
    std::string url = c.url;
    if (auto at = url.find('@'); at != std::string::npos) url.replace(at, 1, dir.path().string());
    VideoDecoder d(url, {.openTimeoutSeconds = 5});
    EXPECT_FALSE(d.waitPrepared(10s));
    EXPECT_EQ(d.state(), VideoDecoder::State::Failed);
    EXPECT_NE(d.error().find(c.reasonPart), std::string::npos) << d.error();
    EXPECT_FALSE(d.takeUpTo(100.0));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, VideoDecoderBadInput,
    ::testing::Values(BadInput{"Missing", "@/nothing.mp4", "", "cannot open"},
                      BadInput{"Text", "@/input", "<html><body>Not found</body></html>\n", "cannot open"},
                      BadInput{"Garbage", "file://@/input", std::string(4096, '\x5a'), "cannot open"},
                      BadInput{"PngPicture", "@/input", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                               "cannot open"},
                      BadInput{"Empty", "", "", "no address"},
                      BadInput{"FtpAddress", "ftp://127.0.0.1/x.mp4", "", "not supported"},
                      BadInput{"DataAddress", "data:video/mp4;base64,AAAA", "", "not supported"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
