/*
 * Decodes a video on a worker thread and passes the frames on through a bounded queue. The
 * constructor starts run(), which works out the source and hands this object to the decode
 * function of the video module. push() waits while the queue is full, and takeUpTo() makes room
 * and wakes it. Both sides wait on the same condition variable for different things, so every
 * change is announced with notify_all; waking just one thread could pick the wrong one.
 */
#include "engine/video/VideoDecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/platform/LoadableModule.h"
#include "engine/web/Address.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

VideoDecoder::VideoDecoder(std::string url, Options options) : url_(std::move(url)), options_(options) {
    // With a capacity of 0, push() would wait for room that never comes.
    options_.queueCapacity = std::max<std::size_t>(options_.queueCapacity, 1);
    outWidth_ = std::clamp(options_.outputWidth, 0, kMaxSide);
    outHeight_ = std::clamp(options_.outputHeight, 0, kMaxSide);
    // Started last, because the worker reads options_ without the lock.
    worker_ = std::thread([this] { run(); });
}

VideoDecoder::~VideoDecoder() {
    {
        // Under the lock: a worker between its wait's check and its sleep would miss the wake-up.
        std::lock_guard lock(mutex_);
        // Ends a push() that waits for room and makes interrupted() true. The join below then
        // lasts until the decode function has returned.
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

// Counted from now and replacing the earlier deadline: 1.5 seconds puts it 1,500,000,000
// nanoseconds ahead on the steady clock, which changes of the system time do not move.
void VideoDecoder::setDeadline(double seconds) {
    deadline_ = nowNanos() + static_cast<std::int64_t>(seconds * 1e9);
}

void VideoDecoder::opened(const VideoInfo& info) {
    std::lock_guard lock(mutex_);
    info_ = info;
}

void VideoDecoder::outputSize(int& width, int& height) const {
    width = outWidth_.load();
    height = outHeight_.load();
}

void VideoDecoder::ended() {
    {
        std::lock_guard lock(mutex_);
        state_ = State::Ended;
    }
    changed_.notify_all();
}

void VideoDecoder::fail(std::string why) {
    {
        std::lock_guard lock(mutex_);
        // The text is set before the state, so whoever sees Failed finds the reason in error().
        error_ = std::move(why);
        state_ = State::Failed;
    }
    changed_.notify_all();
}

// Returns early when the worker ends or fails without a frame, and then gives false, as it does on
// a timeout.
bool VideoDecoder::waitPrepared(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return prepared_.load() || state_.load() != State::Opening; });
    return prepared_.load();
}

std::optional<VideoFrame> VideoDecoder::takeUpTo(double time, std::chrono::milliseconds wait,
                                                 bool* timedOut) {
    if (timedOut) *timedOut = false;
    // Fixed once, so that repeated wake-ups do not lengthen the whole wait.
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
        // A frame still queued lies after the time asked for, so there is nothing to wait for. An
        // empty queue may yet receive a later frame that is also due, so the wait goes on even
        // when one was found.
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
            // Can be set together with a returned frame: it says that the worker fell behind, not
            // that nothing was found.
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
    frame.index = decoded_++;
    queue_.push_back(std::move(frame));
    // Only the first frame moves the state on to Decoding.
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
    Source source;
    source.target = url_;
    if (scheme == "http" || scheme == "https") {
        source.protocols = "http,https,tcp,tls";
    } else if (scheme == "file") {
        source.target = pathOfFileAddress(url_);
        source.protocols = "file";
    } else if (scheme.empty() && !url_.empty()) {
        source.protocols = "file";  // a plain path
    } else {
        fail(url_.empty() ? "no address given" : "the address scheme \"" + scheme + "\" is not supported");
        return;
    }
    if (source.target.empty()) {
        fail("no address given");
        return;
    }
    source.loop = options_.loop;
    source.openTimeoutSeconds = options_.openTimeoutSeconds;
    source.readTimeoutSeconds = options_.readTimeoutSeconds;
    source.maxSide = kMaxSide;
    // FFmpeg lives in the video module, mapped by the first video of the process.
    std::string why;
    auto module = LoadableModule::open(kVideoModuleFile, why);
    // The reason in why comes from whichever step failed, opening the module or finding the
    // function.
    auto* decode = module ? module->function<VideoDecodeFunction>(kVideoDecodeSymbol, why) : nullptr;
    if (!decode) {
        fail("video decoding is not available: " + why);
        return;
    }
    decode(*this, source);
}

}  // namespace engine
