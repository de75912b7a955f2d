#pragma once
// PluginEvent: a list of handlers that a plugin service raises (the root's webViewClosed). Handlers
// are added and removed by id; one added or removed while the event is raised takes effect from
// the next raise. Main thread only.

#include <functional>
#include <utility>
#include <vector>

namespace TobrelPlugin {

template <class... Args>
class PluginEvent {
  public:
    using Handler = std::function<void(Args...)>;

    /// Adds a handler; returns its id for remove (0 for an empty handler, which is not added).
    int add(Handler handler) {
        if (!handler) return 0;
        handlers_.emplace_back(++lastId_, std::move(handler));
        return lastId_;
    }
    void remove(int id) {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    bool hasHandlers() const { return !handlers_.empty(); }
    std::size_t handlerCount() const { return handlers_.size(); }
    /// Calls every handler in the order added.
    void raise(Args... args) const {
        auto list = handlers_;
        for (auto& [id, h] : list) h(args...);
    }

  private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastId_ = 0;
};

}  // namespace TobrelPlugin
