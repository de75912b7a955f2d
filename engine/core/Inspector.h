#pragma once
// Values the game exposes to the automation driver and tools: each has a getter and, when it can be
// set from a script (the selected level), a setter.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

class Inspector {
public:
    using Getter = std::function<nlohmann::json()>;
    using Setter = std::function<bool(const nlohmann::json&)>;

    void add(std::string name, Getter get, Setter set = {});
    bool has(std::string_view name) const { return values_.find(name) != values_.end(); }
    /// False when the value is unknown, read-only, or refuses the given JSON value.
    bool set(std::string_view name, const nlohmann::json& value);
    nlohmann::json get(std::string_view name) const;
    nlohmann::json all() const;

private:
    struct Entry {
        Getter get;
        Setter set;
    };
    std::map<std::string, Entry, std::less<>> values_;
};

}  // namespace engine
