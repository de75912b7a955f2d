#include "engine/core/ExposedValues.h"

namespace engine {

void ExposedValues::add(std::string name, Getter get, Setter set) {
    ExplainingSetter explaining;
    if (set)
        explaining = [set = std::move(set)](const nlohmann::json& v, std::string& why) {
            if (set(v)) return true;
            why = "the value " + v.dump() + " is refused";
            return false;
        };
    add(std::move(name), std::move(get), std::move(explaining));
}

void ExposedValues::add(std::string name, Getter get, ExplainingSetter set) {
    values_[std::move(name)] = Entry{std::move(get), std::move(set)};
}

bool ExposedValues::set(std::string_view name, const nlohmann::json& value, std::string* why) {
    auto it = values_.find(name);
    std::string reason;
    bool ok = false;
    if (it == values_.end())
        reason = "there is no value " + std::string(name);
    else if (!it->second.set)
        reason = std::string(name) + " is read-only";
    else
        ok = it->second.set(value, reason);
    if (!ok && why) *why = reason.empty() ? "the value " + value.dump() + " is refused" : reason;
    return ok;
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
