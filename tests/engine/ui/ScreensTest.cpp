// The full-screen panels the automation driver reports as the scene's screens.

#include <gtest/gtest.h>

#include "UiTestKit.h"

using namespace engine;

TEST(Screens, AreTheShownFullScreenPanelsInDrawingOrder) {
    uitest::UiKit kit;
    auto& hud = kit.canvas("HUD");
    kit.element(hud.gameObject(), "UIScreen", {0, 0, 1080, 1920});
    kit.element(hud.gameObject(), "TopBar", {0, 1720, 1080, 200});  // not full-screen
    auto& done = kit.element(hud.gameObject(), "TapToNextScreen", {0, 0, 1080, 1920});
    kit.element(done.gameObject(), "Backdrop", {0, 0, 1080, 1920});  // not directly under a canvas
    done.gameObject().setActive(false);
    auto& popup = kit.canvas("Offer", "Hidden");
    kit.element(popup.gameObject(), "RewardAdScreen", {0, 0, 1080, 1920});
    auto& over = kit.canvas("Over", "Default", 5);
    kit.element(over.gameObject(), "Pause", {0, 0, 1080, 1920});
    auto& ui = kit.e.require<UiSystem>();
    kit.e.frame();

    using List = std::vector<std::string>;
    EXPECT_EQ(ui.activeScreens(), (List{"UIScreen", "Pause"}));
    done.gameObject().setActive(true);
    popup.setSortingLayerName("PopUp");
    over.setEnabled(false);
    kit.e.frame();
    EXPECT_EQ(ui.activeScreens(), (List{"UIScreen", "TapToNextScreen", "RewardAdScreen"}));

    // A canvas kept across scene loads (an ad, a dialog of the plugin) is not the scene's screen.
    kit.e.dontDestroyOnLoad(popup.gameObject());
    EXPECT_EQ(ui.activeScreens(), (List{"UIScreen", "TapToNextScreen"}));
}
