#pragma once
// Values the game exposes to the automation driver and tools: each has a getter and, when it can be
// set from a script (the selected level), a setter.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace engine {

class ExposedValues {
  public:
    using Getter = std::function<nlohmann::json()>;
    using Setter = std::function<bool(const nlohmann::json&)>;
    /// A setter that says why it refuses a value (one line, for the driver's and the command
    /// line's errors).
    using ExplainingSetter = std::function<bool(const nlohmann::json&, std::string& why)>;

    void add(std::string name, Getter get, Setter set = {});
    void add(std::string name, Getter get, ExplainingSetter set);
    bool has(std::string_view name) const { return values_.find(name) != values_.end(); }
    /// False when the value is unknown, read-only, or refuses the given JSON value; `why` (when
    /// given) then says which.
    bool set(std::string_view name, const nlohmann::json& value, std::string* why = nullptr);
    nlohmann::json get(std::string_view name) const;
    nlohmann::json all() const;

    /// Adds facts about an object to its entry in a state dump (a label's text, a sprite's name);
    /// modules register one for the components they own.
    using ObjectDescriber = std::function<void(const GameObject&, nlohmann::json&)>;
    void addObjectDescriber(ObjectDescriber d) { describers_.push_back(std::move(d)); }
    const std::vector<ObjectDescriber>& objectDescribers() const { return describers_; }

  private:
    struct Entry {
        Getter get;
        ExplainingSetter set;
    };
    std::map<std::string, Entry, std::less<>> values_;
    std::vector<ObjectDescriber> describers_;
};

}  // namespace engine
