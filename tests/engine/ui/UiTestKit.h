#pragma once
// A headless engine with the UI and input modules and helpers to build small screens.

#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/TestEngine.h"

namespace uitest {

inline void expectRect(const engine::ScreenRect& got, const engine::ScreenRect& want, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.width, want.width, eps);
    EXPECT_NEAR(got.height, want.height, eps);
}

struct UiKit {
    testing_support::TestEngine te;
    engine::Engine& e = *te;
    engine::Input& input = e.require<engine::Input>();

    engine::Canvas& canvas(const std::string& name, std::string_view layer = "Default", int order = 0) {
        auto& c = e.createObject(name).addComponent<engine::Canvas>();
        c.setSortingLayerName(layer);
        c.setSortingOrder(order);
        return c;
    }

    /// A child placed by its screen rectangle (anchored at the parent's lower-left corner).
    engine::RectTransform& element(engine::GameObject& parent, const std::string& name,
                                   engine::ScreenRect r) {
        auto& g = e.createObject(name, &parent);
        auto& rt = g.addComponent<engine::RectTransform>();
        rt.placeInParent(r);
        return rt;
    }

    engine::Image& image(engine::GameObject& parent, const std::string& name, engine::ScreenRect r) {
        return element(parent, name, r).gameObject().addComponent<engine::Image>();
    }

    /// A button with an image whose clicks are counted in `clicks`.
    engine::Button& button(engine::GameObject& parent, const std::string& name, engine::ScreenRect r,
                           int& clicks) {
        auto& img = image(parent, name, r);
        auto& b = img.gameObject().addComponent<engine::Button>();
        b.onClick().addListener([&clicks] { ++clicks; });
        return b;
    }

    /// Runs frames until the injected input has been applied and handled.
    void settle(int extra = 1) {
        for (int i = 0; i < 600 && !input.isPointerQueueEmpty(); ++i) e.frame();
        e.runFrames(extra);
    }

    void tap(engine::Vec2 p) {
        input.injectTap(p);
        settle();
    }
};

}  // namespace uitest
