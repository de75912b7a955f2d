#pragma once
// Video: the module that moves every active VideoPlayer on once per frame, before the components'
// updates, so that a component reading a player in its update sees this frame's picture. A player
// whose picture the last drawn frame showed under a pop-up (Renderer::hiddenInLastFrame) is held
// instead, clock and picture, until it shows again; a held player is no work for the frame loop.
// It also adds each player's state (address, prepared, playing, hidden, frame) to state dumps.
// Main thread only.

#include <memory>
#include <vector>

#include "engine/core/Module.h"

namespace engine {

class Component;
class Engine;
class VideoPlayer;

class Video : public Module {
  public:
    explicit Video(Engine& engine);

    /// After input, before the components' updates.
    int order() const override { return 20; }
    void beginFrame() override { ++serial_; }
    void beforeUpdate() override;
    /// Every frame while a player plays (and is not held) or prepares.
    double secondsUntilWork() const override;
    /// Counts frames from their very beginning: a player started within a frame, before the
    /// players move on, knows it from this.
    long long frameSerial() const { return serial_; }

    /// Called by a player when it wakes.
    void track(VideoPlayer& player);

  private:
    Engine& engine_;
    std::vector<std::weak_ptr<Component>> players_;
    long long serial_ = 0;
};

}  // namespace engine
