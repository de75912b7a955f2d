#include "progress/PurchaseList.h"

#include "engine/core/Engine.h"

namespace tessaro {

std::vector<std::string> PurchaseList::Names(std::string_view stored) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= stored.size()) {
        size_t dash = stored.find('-', start);
        if (dash == std::string_view::npos) dash = stored.size();
        if (dash > start) out.emplace_back(stored.substr(start, dash - start));
        start = dash + 1;
    }
    return out;
}

bool PurchaseList::Contains(std::string_view stored, std::string_view name) {
    if (name.empty()) return false;
    for (auto& piece : Names(stored))
        if (piece == name) return true;
    return false;
}

void PurchaseList::Append(engine::Engine& engine, std::string_view key, std::string_view name) {
    // Read without the reader's default: the default name is not part of the stored text.
    std::string stored = engine.prefs().getString(key);
    stored += '-';
    stored += name;
    engine.prefs().setString(key, stored);
    engine.prefs().save();
}

}  // namespace tessaro
