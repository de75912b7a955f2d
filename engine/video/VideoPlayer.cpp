#include "engine/video/VideoPlayer.h"

#include <algorithm>

#include "engine/video/Video.h"
#include "engine/web/Address.h"

namespace engine {

void VideoPlayer::awake() {
    engine().require<Video>().track(*this);
}

void VideoPlayer::onDestroy() {
    rt_->decoder.reset();  // stops and joins the worker
}

void VideoPlayer::visitRefs(RefVisitor& v) {
    prepareCompleted_.visitRefs(v);
    errorReceived_.visitRefs(v);
    loopPointReached_.visitRefs(v);
}

void VideoPlayer::setUrl(std::string url) {
    if (url == url_) return;
    stop();
    url_ = std::move(url);
}

void VideoPlayer::setTargetTexture(std::shared_ptr<Texture> texture) {
    if (texture == target_) return;
    target_ = std::move(texture);
    if (rt_->decoder && target_) rt_->decoder->setOutputSize(target_->width(), target_->height());
}

std::shared_ptr<Texture> VideoPlayer::texture() const {
    return target_ ? target_ : rt_->own;
}

std::chrono::milliseconds VideoPlayer::headlessWait() const {
    const double s = std::clamp(engine().config().getDouble("video_headless_wait", 10.0), 0.0, 600.0);
    return std::chrono::milliseconds(static_cast<long long>(s * 1000));
}

void VideoPlayer::prepare() {
    if (rt_->decoder) return;
    rt_->prepared = false;
    rt_->failed = false;
    rt_->error.clear();
    rt_->followClock = true;
    VideoDecoder::Options o;
    o.loop = loop_;
    auto& config = engine().config();
    o.openTimeoutSeconds = std::clamp(config.getDouble("video_open_timeout", 10.0), 0.1, 600.0);
    o.readTimeoutSeconds = std::clamp(config.getDouble("video_read_timeout", 20.0), 0.1, 600.0);
    if (target_) {
        o.outputWidth = target_->width();
        o.outputHeight = target_->height();
    }
    rt_->decoder = std::make_unique<VideoDecoder>(url_, o);
}

void VideoPlayer::play() {
    // A failure is reported once; asking again changes nothing until a new preparation.
    if (rt_->playing || rt_->failed) return;
    rt_->playAsked = true;
    if (!rt_->decoder) prepare();
    if (!rt_->prepared) return;  // starts once prepared
    rt_->playing = true;
    rt_->startedAtFrame = engine().require<Video>().frameSerial();
    show(engine().clock().simulated() && rt_->followClock);
}

void VideoPlayer::pause() {
    rt_->playing = false;
    rt_->playAsked = false;
}

void VideoPlayer::stop() {
    rt_->decoder.reset();
    rt_->prepared = false;
    rt_->playing = false;
    rt_->playAsked = false;
    rt_->clock = 0;
    rt_->frame = -1;
    rt_->failed = false;
    rt_->error.clear();
}

void VideoPlayer::reportFailure(const std::string& why) {
    rt_->failed = true;
    rt_->playing = false;
    rt_->playAsked = false;
    rt_->error = why;
    engine().log().error("VideoPlayer: cannot play " + addressForLog(url_) + ": " + why);
    errorReceived_.invoke(why);
}

void VideoPlayer::checkPrepared() {
    VideoDecoder& d = *rt_->decoder;
    const bool simulated = engine().clock().simulated();
    if (simulated && rt_->followClock && !d.prepared() && d.state() != VideoDecoder::State::Failed) {
        if (!d.waitPrepared(headlessWait()) && d.state() != VideoDecoder::State::Failed) {
            rt_->followClock = false;
            engine().log().warning("VideoPlayer: " + addressForLog(url_) +
                                   " is slow to prepare; its playback no longer follows the simulated clock");
        }
    }
    if (d.prepared()) {
        rt_->prepared = true;
        rt_->info = d.info();
        if (!target_ &&
            (!rt_->own || rt_->own->width() != rt_->info.width || rt_->own->height() != rt_->info.height))
            rt_->own = Texture::solid(rt_->info.width, rt_->info.height, Color(0, 0, 0, 1), "VideoPlayer");
        if (target_) d.setOutputSize(target_->width(), target_->height());
        engine().log().info("VideoPlayer: prepared " + addressForLog(url_) + " (" +
                            std::to_string(rt_->info.width) + "x" + std::to_string(rt_->info.height) + ", " +
                            rt_->info.codec + ")");
        prepareCompleted_.invoke();
    } else if (d.state() == VideoDecoder::State::Failed) {
        reportFailure(d.error());
    }
}

void VideoPlayer::advance(float dt) {
    if (!rt_->decoder || rt_->failed) return;
    if (!rt_->prepared) {
        checkPrepared();
        if (!rt_->prepared) return;
        if (rt_->playAsked && !rt_->playing) {
            play();  // shows the first picture now
            return;
        }
    }
    if (!rt_->playing) return;
    // The clock runs from the frame after the one whose picture play() put up.
    if (rt_->startedAtFrame == engine().require<Video>().frameSerial()) return;
    rt_->clock += dt;
    show(engine().clock().simulated() && rt_->followClock);
}

void VideoPlayer::show(bool waitForDecoder) {
    VideoDecoder& d = *rt_->decoder;
    bool timedOut = false;
    auto f =
        d.takeUpTo(rt_->clock, waitForDecoder ? headlessWait() : std::chrono::milliseconds(0), &timedOut);
    if (f) {
        upload(*f);
        rt_->frame = f->index;
    }
    if (timedOut) {
        rt_->followClock = false;
        engine().log().warning("VideoPlayer: " + addressForLog(url_) +
                               " decodes too slowly; its playback no longer follows the simulated clock");
    }
    const auto state = d.state();
    if (state == VideoDecoder::State::Failed && d.queued() == 0) {
        reportFailure(d.error());
    } else if (state == VideoDecoder::State::Ended && d.queued() == 0 && rt_->playing) {
        rt_->playing = false;
        rt_->playAsked = false;
        loopPointReached_.invoke();
    }
}

void VideoPlayer::upload(const VideoFrame& frame) {
    std::shared_ptr<Texture> tex = texture();
    if (!tex) return;
    if (frame.width == tex->width() && frame.height == tex->height()) {
        tex->updateRgba(frame.rgba);
        return;
    }
    // A frame converted before the texture changed size: scaled here once.
    SurfacePtr src(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(frame.rgba.data()),
                                                      frame.width, frame.height, 32, frame.width * 4,
                                                      SDL_PIXELFORMAT_RGBA32));
    if (!src) return;
    SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_NONE);
    SDL_BlitScaled(src.get(), nullptr, &tex->surface(), nullptr);
    tex->markChanged();
}

}  // namespace engine
