#pragma once
// AdIconCache: the app icons of the advertised apps, drawn once per app and shared by every ad
// that shows one. Drawing an icon (a 256x256 anti-aliased picture) costs far more than the rest of
// a banner, and banners are made again and again. Main thread only.

#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Sprite.h"
#include "sdk/ads/AdCreative.h"

namespace sdk::ads {

class AdIconCache : public engine::Module {
  public:
    explicit AdIconCache(engine::Engine&) {}

    /// The icon picture of the creative's app, drawn at the first call for that app.
    const std::shared_ptr<engine::Sprite>& icon(const AdCreative& creative);
    /// How many icons were drawn so far.
    int drawn() const { return drawn_; }

  private:
    std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>> icons_;
    int drawn_ = 0;
};

}  // namespace sdk::ads
