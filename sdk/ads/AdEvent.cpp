#include "sdk/ads/AdEvent.h"

namespace sdk::ads {

AdSubscription& AdSubscription::operator=(AdSubscription&& o) noexcept {
    if (this != &o) {
        reset();
        list_ = std::move(o.list_);
        id_ = o.id_;
        o.list_.reset();
    }
    return *this;
}

void AdSubscription::reset() {
    if (auto list = list_.lock()) std::erase_if(*list, [id = id_](const Entry& e) { return e.id == id; });
    list_.reset();
}

AdSubscription AdEvent::subscribe(std::function<void(const AdEventInfo&)> handler) {
    if (!handler) return {};
    list_->push_back({++lastId_, std::move(handler)});
    return AdSubscription(list_, lastId_);
}

void AdEvent::raise(const AdEventInfo& info) const {
    const auto snapshot = *list_;  // a handler may subscribe or unsubscribe
    for (const auto& e : snapshot) e.handler(info);
}

}  // namespace sdk::ads
