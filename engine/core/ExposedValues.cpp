#include "engine/core/ExposedValues.h"

namespace engine {

void ExposedValues::add(std::string name, Getter get, Setter set) {
    values_[std::move(name)] = Entry{std::move(get), std::move(set)};
}

bool ExposedValues::set(std::string_view name, const nlohmann::json& value) {
    auto it = values_.find(name);
    if (it == values_.end() || !it->second.set) return false;
    return it->second.set(value);
}

nlohmann::json ExposedValues::get(std::string_view name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return nullptr;
    return it->second.get();
}

nlohmann::json ExposedValues::all() const {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [k, e] : values_) out[k] = e.get();
    return out;
}

}  // namespace engine
