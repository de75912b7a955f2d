#pragma once
// The stored lists of bought strikers and trails: every name preceded by "-", in order of purchase
// ("-Striker3-Striker5"). A never-written list holds nothing.

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace tessaro {

class PurchaseList {
  public:
    PurchaseList() = delete;

    /// The names of a stored list: the pieces between the "-" marks; empty pieces are dropped.
    static std::vector<std::string> Names(std::string_view stored);
    /// True when one whole piece of the list equals the name; an empty name matches nothing.
    static bool Contains(std::string_view stored, std::string_view name);
    /// Appends "-" and the name to the list stored under the key (a never-written key holds
    /// nothing, so the first purchase stores "-Name") and saves.
    static void Append(engine::Engine& engine, std::string_view key, std::string_view name);
};

}  // namespace tessaro
