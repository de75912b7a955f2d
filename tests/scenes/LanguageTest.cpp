// The player's choice of language on the real scenes and the shipped localisation table: chosen
// in the settings panel, used at once by every translated label (home screen, the banner, the
// play screen), stored, and spoken again at the next launch whatever the device's language.

#include <string>

#include "MenuFixture.h"
#include "engine/ui/Label.h"
#include "game/DragFromAnywhere.h"
#include "plugin/LocalizationManager.h"
#include "plugin/PluginManager.h"
#include "progress/LanguageMenu.h"
#include "progress/SettingsController.h"

namespace {

class Languages : public menutest::Menus {
  protected:
    std::string shown(const std::string& path) {
        engine::GameObject* o = e->findIncludingInactive(path);
        if (!o) return "(no " + path + ")";
        auto* label = o->getComponent<engine::Label>();
        return label ? label->shownText() : "(no label on " + path + ")";
    }
    tessaro::LanguageMenu& menu() { return *e->findObjectOfType<tessaro::LanguageMenu>(true); }
    std::string marked() {
        for (auto& entry : menu().entries)
            if (entry.button && entry.button->sprite() == menu().currentPicture) return entry.language;
        return "";
    }
    void choose(const std::string& language) {
        // The panel stays open after a choice: the settings button opens it only when closed.
        if (e->findObjectOfType<tessaro::SettingsController>()->buttonClosed) {
            ASSERT_TRUE(tap("Settings Button"));
            e->runSeconds(0.8);
        }
        ASSERT_TRUE(tap("Language Button"));
        e->runFrames(2);
        ASSERT_TRUE(tap("LanguageMenu/LanguageScreen/Card/" + language + " Button"));
        e->runFrames(2);
    }
};

}  // namespace

TEST_F(Languages, AChoiceInTheSettingsPanelSpeaksAtOnceAndAtTheNextLaunch) {
    e->prefs().setInt("FirstOpen", 2);
    open("HomeScene");
    EXPECT_EQ(shown("Canvas/HomeScreen/Shop Label"), "Shop");
    EXPECT_EQ(marked(), "English") << "the device's language is marked";
    EXPECT_EQ(shown("LanguageMenu/LanguageScreen/Card/Japanese Button/Label"), "日本語");

    choose("Japanese");
    EXPECT_EQ(e->prefs().getString("Language"), "Japanese");
    EXPECT_EQ(shown("Canvas/HomeScreen/Shop Label"), "ショップ") << "no restart needed";
    EXPECT_EQ(shown("Canvas/HomeScreen/Levels Label"), "レベル");
    EXPECT_EQ(shown("PrivacyPolicy/PrivacyScreen/Card/I Agree Button/Label"), "同意する");
    EXPECT_EQ(shown("LanguageMenu/LanguageScreen/Card/French Button/Label"), "Français")
        << "each language keeps its own name";
    EXPECT_EQ(marked(), "Japanese");

    tessaro::LevelSelector::SELECTED_LEVEL = 1;
    open("PlayScene");
    EXPECT_EQ(shown("Canvas/UIScreen/Moves Pill/Moves"), "手数: 0");
    EXPECT_EQ(shown("Canvas/UIScreen/Level Number"), "レベル 1");

    // The next launch speaks the stored choice, although the device still says English.
    launch();
    open("HomeScene");
    EXPECT_EQ(shown("Canvas/HomeScreen/Shop Label"), "ショップ");
    choose("Korean");
    EXPECT_EQ(shown("Canvas/HomeScreen/Shop Label"), "상점");
    choose("English");
    EXPECT_EQ(shown("Canvas/HomeScreen/Shop Label"), "Shop");
}
