#pragma once
// TextCatalogue: the texts of the player's language for the labels that ask for it. A label marked
// translated (Label::setTranslated) shows the catalogue's text for its own (English) text, so that
// every screen speaks the chosen language without knowing where the translations come from; the
// game's localisation service installs the lookup and tells the catalogue when the language changes,
// and every translated label redraws in the new language at its next frame. Text typed by the
// player and numbers are never translated: only labels that ask, and only texts the lookup knows.
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Module.h"

namespace engine {

class Engine;

class TextCatalogue : public Module {
  public:
    /// The translation of an English text, or nothing when the catalogue has none.
    using Lookup = std::function<std::optional<std::string>(std::string_view english)>;

    explicit TextCatalogue(Engine&) {}

    /// Installs the lookup (empty: no translations) and counts a change of language.
    void setLookup(Lookup lookup) {
        lookup_ = std::move(lookup);
        ++generation_;
    }
    /// The text to show for `english`: its translation, else itself.
    std::string translate(std::string_view english) const {
        if (lookup_ && !english.empty())
            if (auto t = lookup_(english)) return *t;
        return std::string(english);
    }
    /// Grows with every change of the lookup (labels keep their translation until it moves).
    int generation() const { return generation_; }

  private:
    Lookup lookup_;
    int generation_ = 0;
};

}  // namespace engine
