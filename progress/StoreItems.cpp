#include "progress/StoreItems.h"

#include <charconv>

#include "engine/core/Engine.h"
#include "progress/PrefsHandler.h"
#include "progress/PurchaseList.h"

namespace tessaro {

namespace {

bool striker(std::string_view category) {
    return category == "Strikers";
}

}  // namespace

const char* StoreItems::Word(std::string_view category) {
    return striker(category) ? "Striker" : "Trail";
}

int StoreItems::Position(std::string_view word, std::string_view name) {
    if (word.empty() || name.substr(0, word.size()) != word) return 0;
    std::string_view rest = name.substr(word.size());
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0 || digits > 4) return 0;
    // The number ends the name, or the classic store's price follows it after a "_".
    if (digits < rest.size() && rest[digits] != '_') return 0;
    int n = 0;
    std::from_chars(rest.data(), rest.data() + digits, n);
    return n;
}

bool StoreItems::Owned(engine::Engine& engine, std::string_view category, int position) {
    if (position == 1) return true;
    if (position <= 0) return false;
    const char* key = striker(category) ? PrefsHandler::PURCHASED_STRIKERS : PrefsHandler::PURCHASED_TRAILS;
    for (const std::string& name : PurchaseList::Names(engine.prefs().getString(key)))
        if (Position(Word(category), name) == position) return true;
    return false;
}

void StoreItems::Own(engine::Engine& engine, std::string_view category, std::string_view name) {
    if (Owned(engine, category, Position(Word(category), name))) return;
    PurchaseList::Append(
        engine, striker(category) ? PrefsHandler::PURCHASED_STRIKERS : PrefsHandler::PURCHASED_TRAILS, name);
}

int StoreItems::SelectedPosition(engine::Engine& engine, std::string_view category) {
    const char* key = striker(category) ? PrefsHandler::SELECTED_STRIKER : PrefsHandler::SELECTED_TRAIL;
    int n = Position(Word(category), engine.prefs().getString(key));
    return n > 0 ? n : 1;
}

}  // namespace tessaro
