#pragma once
// ComposedLabel: keeps a label whose text is put together from words in the player's language and
// parts that are never translated (a rating, a network's name: "4.7 ★  ·  FREE", "Ad by AdMob")
// in the current language: the text is composed again whenever the language changes, so a change
// made while the label shows reads at once. Main thread only.

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace sdk::overlay {

class ComposedLabel : public engine::ComponentOf<ComposedLabel> {
  public:
    struct Part {
        std::string text;
        /// Shown in the player's language (an English text of the localisation table).
        bool translate = false;
    };
    std::vector<Part> parts;

    /// Puts the text of the label on this object together now.
    void compose();
    void update() override;

  private:
    int generation_ = -1;
};

}  // namespace sdk::overlay
