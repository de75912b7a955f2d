#pragma once
// LanguageMenu: the settings panel's choice of language. Its pop-up lists the languages of the
// localisation table, each under its own name ("日本語"); a tap stores the choice through the plugin
// root (PluginManager::SetLanguage) and every translated label speaks it from the next frame on,
// without a restart. The language in use is the one marked. The pop-up has its own canvas, shown
// and hidden by its sorting layer ("PopUp" / "Hidden"), as the home screen's other pop-ups.
// Main thread only.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

namespace tessaro {

class LanguageMenu : public engine::ComponentOf<LanguageMenu> {
  public:
    /// One entry of the list: the table's name of the language and its button's picture.
    struct Entry {
        std::string language;
        engine::Ref<engine::Image> button;
    };

    engine::Ref<engine::GameObject> PopUp;
    std::vector<Entry> entries;
    /// The picture of the button of the language in use, and of the others.
    std::shared_ptr<engine::Sprite> currentPicture;
    std::shared_ptr<engine::Sprite> otherPicture;

    /// The language the plugin speaks now (the table's name, "English" without a plugin root).
    std::string current() const;
    void Open();
    void Close();
    /// Speaks `language` from now on and closes the pop-up.
    void Choose(const std::string& language);

    /// Marks the language in use.
    void start() override { mark(); }

    void visitRefs(engine::RefVisitor& v) override {
        v(PopUp);
        for (Entry& entry : entries) v(entry.button);
    }

  private:
    void show(bool on);
    void mark();
};

}  // namespace tessaro
