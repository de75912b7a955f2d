#pragma once
// SceneSwitch: the navigation buttons' operations: to the shop, the level screen, the home screen,
// on to the next level (with the interstitial ad's cadence), and replay. Back-to-levels and replay
// are held back while a potted piece is drawn into the pocket (the class-level gate `Enabled`).
// The scene load is always the last step. Main thread only.

#include <cstdint>

#include "engine/core/Component.h"

namespace tessaro {

class SceneSwitch : public engine::ComponentOf<SceneSwitch> {
  public:
    /// Next presses outside the first run after which an interstitial is asked for.
    static constexpr std::int32_t kPressesPerAd = 4;
    /// In the first run, levels completed before the first interstitial is asked for.
    static constexpr std::int32_t kFirstRunLevels = 9;

    /// The navigation gate, read and written as a property: Enabled() and Enabled(false).
    static bool Enabled() { return enabled; }
    static void Enabled(bool on) { enabled = on; }
    /// Next presses since the last interstitial outside the first run (0 at program start).
    static std::int32_t AdCounter() { return canShowAd; }

    void OpenStore();
    void OpenLevel();
    void OpenHome();
    void NextLevel();
    void ReplayLevel();

  private:
    void interstitialCadence();
    static inline bool enabled = true;
    static inline std::int32_t canShowAd = 0;
};

}  // namespace tessaro
