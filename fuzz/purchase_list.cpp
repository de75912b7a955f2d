// libFuzzer target: the stored purchase lists. The input up to its first NUL byte is the stored list,
// the rest a name. The names read are whole pieces between the marks, Contains agrees with them,
// a list written from them reads the same, and appending through the stored settings adds the
// name's pieces after the list's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/JsonSafe.h"
#include "engine/core/Prefs.h"
#include "progress/PrefsHandler.h"
#include "progress/PurchaseList.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto engine = fuzzing::quietEngine(fuzzing::scratch().path() / "data");
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    std::string_view stored = input.substr(0, nul);
    std::string_view name = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    auto names = tessaro::PurchaseList::Names(stored);
    std::string joined;
    size_t letters = 0;
    for (auto& n : names) {
        fuzzing::require(!n.empty() && n.find('-') == std::string::npos, "a name is a whole piece");
        fuzzing::require(tessaro::PurchaseList::Contains(stored, n), "every name read is contained");
        joined += '-' + n;
        letters += n.size();
    }
    fuzzing::require(letters == stored.size() - std::count(stored.begin(), stored.end(), '-'),
                     "the names hold every byte that is not a mark");
    const bool listed = std::find(names.begin(), names.end(), name) != names.end();
    fuzzing::require(tessaro::PurchaseList::Contains(stored, name) == listed, "Contains agrees with Names");
    fuzzing::require(tessaro::PurchaseList::Names(joined) == names,
                     "a list written from its names reads the same");

    // The store keeps valid UTF-8 of limited size as it is; only such lists are compared after a save.
    if (!engine::JsonSafe::IsValidUtf8(input) || input.size() > 4096) return 0;
    auto& prefs = engine->prefs();
    prefs.setString(tessaro::PrefsHandler::PURCHASED_STRIKERS, stored);
    tessaro::PurchaseList::Append(*engine, tessaro::PrefsHandler::PURCHASED_STRIKERS, name);
    auto after = tessaro::PurchaseList::Names(prefs.getString(tessaro::PrefsHandler::PURCHASED_STRIKERS));
    auto want = names;
    for (auto& n : tessaro::PurchaseList::Names(name)) want.push_back(n);
    fuzzing::require(after == want, "appending adds the name's pieces after the list's");
    return 0;
}
