#pragma once
// VideoPlayer: plays a video address (http, https or a file) into a texture that a RawImage (or a
// sprite) shows. Decoding runs on a worker thread (VideoDecoder); the player uploads the due frame
// into the texture on the main thread, once per frame before the components' updates, with
// Texture::updateRgba. The playback clock is the game clock: in headless runs, whose clock is
// simulated, the player waits for the decoder where it must, so that after N frames of play the
// texture shows the picture of time N/60 s on every machine (frame N of a 60 fps video).
//
//   auto& player = object.addComponent<VideoPlayer>();
//   player.setUrl("http://127.0.0.1:8765/VideoMoreapps/videos/clip.mp4");
//   player.setTargetTexture(texture);    // frames are scaled to its size
//   player.prepare();                    // later: if (player.isPrepared()) player.play();
//
// Failures (an address that does not answer, a file that is not a video, a stream that breaks
// off) are written to the engine log as "VideoPlayer: cannot play <address>: <reason>"; the
// texture keeps the last picture shown. Settings: video_open_timeout (s, 10), video_read_timeout
// (s, 20), video_headless_wait (s, 10: how long a headless frame waits for the decoder before the
// player stops following the simulated clock). Main thread only.

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiEvent.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

class VideoPlayer : public ComponentOf<VideoPlayer> {
  public:
    const std::string& url() const { return url_; }
    /// A new address stops what plays.
    void setUrl(std::string url);
    /// Starts again from the beginning at the end (the default).
    bool isLooping() const { return loop_; }
    void setLooping(bool on) { loop_ = on; }

    /// The texture the frames go into; frames are scaled to its size.
    const std::shared_ptr<Texture>& targetTexture() const { return target_; }
    void setTargetTexture(std::shared_ptr<Texture> texture);
    /// The target texture, or (without one) a texture of the player's own at the video's size,
    /// made once the video is prepared. Null before.
    std::shared_ptr<Texture> texture() const;

    /// Opens the address and decodes ahead; isPrepared() turns true once the first picture is ready.
    void prepare();
    bool isPrepared() const { return rt_->prepared; }
    /// Plays from where it stands (preparing first when needed). Calling it while playing, or
    /// after a failure (until stop() or a new address), changes nothing.
    void play();
    /// Holds the clock and the picture.
    void pause();
    /// Ends decoding and goes back to the start; the texture keeps its last picture.
    void stop();
    bool isPlaying() const { return rt_->playing; }
    /// Playing, or opened and still preparing: it has something to do every frame.
    bool busy() const { return rt_->decoder && !rt_->failed && (rt_->playing || !rt_->prepared); }
    /// Its picture was hidden in the last drawn frame (a pop-up over it): the Video module then
    /// holds its clock and picture, playing or not, until the picture shows again.
    bool hidden() const { return rt_->hidden; }
    void setHidden(bool on) { rt_->hidden = on; }

    /// Seconds of play so far (loops included).
    double time() const { return rt_->clock; }
    /// The index of the picture on the texture (counted from 0 across loops), -1 before the first.
    long long frame() const { return rt_->frame; }
    /// The video's own size and rate, once prepared.
    int width() const { return rt_->info.width; }
    int height() const { return rt_->info.height; }
    double frameRate() const { return rt_->info.frameRate; }
    /// Why the video cannot play; empty while nothing went wrong.
    const std::string& error() const { return rt_->error; }

    /// Raised once per preparation, when isPrepared() turns true.
    UiEvent<>& prepareCompleted() { return prepareCompleted_; }
    /// Raised with the reason when the video cannot play or stops on an error.
    UiEvent<const std::string&>& errorReceived() { return errorReceived_; }
    /// Raised when a video that does not loop has shown its last picture.
    UiEvent<>& loopPointReached() { return loopPointReached_; }

    void awake() override;
    void onDestroy() override;
    void visitRefs(RefVisitor& v) override;

    /// Moves playback on by the frame's time and puts the due picture on the texture. Called by
    /// the Video module once per frame.
    void advance(float dt);

  private:
    struct Runtime {
        std::unique_ptr<VideoDecoder> decoder;
        std::shared_ptr<Texture> own;
        VideoInfo info;
        std::string error;
        double clock = 0;
        long long frame = -1;
        long long startedAtFrame = -1;
        bool prepared = false;
        bool playing = false;
        bool playAsked = false;
        bool followClock = true;  // headless: wait for the decoder
        bool failed = false;
        bool hidden = false;
    };
    void checkPrepared();
    void show(bool waitForDecoder);
    void upload(const VideoFrame& frame);
    void reportFailure(const std::string& why);
    std::chrono::milliseconds headlessWait() const;

    std::string url_;
    bool loop_ = true;
    std::shared_ptr<Texture> target_;
    UiEvent<> prepareCompleted_;
    UiEvent<const std::string&> errorReceived_;
    UiEvent<> loopPointReached_;
    Transient<Runtime> rt_;
};

}  // namespace engine
