#pragma once
// The ad package's events (rewarded completed, rewarded skipped, interstitial completed): each
// carries the network that served the ad and the placement. A subscription is a handle: when it
// goes, its handler is gone too, so a replaced listener never hears another event.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/ads/AdNetwork.h"

namespace sdk::ads {

struct AdEventInfo {
    AdNetwork network = AdNetwork::AdMob;
    std::string placement;
};

class AdEvent;

/// Keeps a handler subscribed while it lives (move-only).
class AdSubscription {
  public:
    AdSubscription() = default;
    AdSubscription(AdSubscription&&) noexcept = default;
    AdSubscription& operator=(AdSubscription&& o) noexcept;
    AdSubscription(const AdSubscription&) = delete;
    AdSubscription& operator=(const AdSubscription&) = delete;
    ~AdSubscription() { reset(); }
    void reset();
    bool active() const { return !list_.expired(); }

  private:
    friend class AdEvent;
    struct Entry {
        int id;
        std::function<void(const AdEventInfo&)> handler;
    };
    using List = std::vector<Entry>;
    AdSubscription(std::weak_ptr<List> list, int id) : list_(std::move(list)), id_(id) {}
    std::weak_ptr<List> list_;
    int id_ = 0;
};

class AdEvent {
  public:
    [[nodiscard]] AdSubscription subscribe(std::function<void(const AdEventInfo&)> handler);
    /// Calls every handler subscribed now, in the order they subscribed.
    void raise(const AdEventInfo& info) const;
    std::size_t handlerCount() const { return list_->size(); }

  private:
    std::shared_ptr<AdSubscription::List> list_ = std::make_shared<AdSubscription::List>();
    int lastId_ = 0;
};

}  // namespace sdk::ads
