#include <gtest/gtest.h>

#include <vector>

#include "UiTestKit.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"

using namespace engine;

namespace {

/// Remembers what its listener saw, so that a test can check the clone's own copy was called.
class Panel : public ComponentOf<Panel> {
  public:
    int closed = 0;
};

}  // namespace

TEST(Button, ClickRunsListenersOnlyWhileInteractable) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    int clicks = 0, second = 0;
    auto& b = kit.button(canvas.gameObject(), "Play", {100, 100, 200, 100}, clicks);
    b.onClick().addListener([&] { ++second; });

    kit.tap({200, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(second, 1);

    b.setInteractable(false);
    kit.tap({200, 150});
    EXPECT_EQ(clicks, 1);
    // A dimmed control still takes the hit: nothing under it reacts either.
    EXPECT_EQ(kit.input.hitTest({200, 150}), &b.gameObject());
    EXPECT_FLOAT_EQ(b.targetGraphic()->tint().a, 0.5f);

    b.setInteractable(true);
    b.onClick().removeAllListeners();
    kit.tap({200, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(b.onClick().listenerCount(), 0u);
}

TEST(Button, PressTintsTheGraphicUntilRelease) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    int clicks = 0;
    auto& b = kit.button(canvas.gameObject(), "B", {0, 0, 100, 100}, clicks);
    kit.input.injectDrag({50, 50}, {50, 50}, 2);
    kit.e.runFrames(2);
    EXPECT_TRUE(b.isPressed());
    EXPECT_LT(b.targetGraphic()->drawColor().r, 1.0f);
    kit.settle();
    EXPECT_FALSE(b.isPressed());
    EXPECT_FLOAT_EQ(b.targetGraphic()->drawColor().r, 1.0f);
    EXPECT_EQ(clicks, 1);
}

TEST(Button, TemplateListenerBoundToATargetCallsTheClonesOwnCopy) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    auto& dialog = kit.element(canvas.gameObject(), "Dialog", {0, 0, 1080, 1920}).gameObject();
    auto& panel = dialog.addComponent<Panel>();
    int unused = 0;
    auto& close = kit.button(dialog, "Close", {0, 0, 100, 100}, unused);
    close.onClick().addListener(panel.refAs<Panel>(), [](Panel& p) { ++p.closed; });
    dialog.setActive(false);

    GameObject& copy = kit.e.instantiate(dialog, &canvas.gameObject());
    copy.setActive(true);
    kit.tap({50, 50});
    EXPECT_EQ(copy.getComponent<Panel>()->closed, 1);
    EXPECT_EQ(panel.closed, 0);

    // Once the target is gone the listener is skipped.
    kit.e.destroy(copy);
    kit.e.frame();
    GameObject& again = kit.e.instantiate(dialog, &canvas.gameObject());
    auto* btn = again.findChild("Close")->getComponent<Button>();
    kit.e.destroy(*again.getComponent<Panel>());
    kit.e.frame();
    ASSERT_EQ(again.getComponent<Panel>(), nullptr);
    btn->onClick().invoke();  // must not touch the destroyed panel (the sanitizer would tell)
}

TEST(Toggle, ClicksAndValueChangesNotifyListeners) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    auto& img = kit.image(canvas.gameObject(), "Switch", {0, 0, 100, 100});
    auto& check = kit.image(img.gameObject(), "Check", {0, 0, 50, 50});
    auto& t = img.gameObject().addComponent<Toggle>();
    t.setGraphic(&check);
    std::vector<bool> seen;
    t.onValueChanged().addListener([&](bool on) { seen.push_back(on); });
    EXPECT_FALSE(check.enabled());

    kit.tap({80, 80});  // outside the check mark, on the switch
    kit.tap({20, 20});  // on the check mark: the click goes up to the switch
    t.setIsOn(false);   // already off: no change, no call
    t.setIsOn(true);
    t.setIsOnWithoutNotify(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(t.isOn());
    EXPECT_FALSE(check.enabled());
    t.setIsOnWithoutNotify(true);
    EXPECT_TRUE(check.enabled());
    EXPECT_EQ(seen.size(), 3u);
}

TEST(InputField, TypingFollowsTheLimitAndEndsOnReturn) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    auto& box = kit.image(canvas.gameObject(), "Feedback", {0, 0, 600, 100});
    auto& label = kit.element(box.gameObject(), "Text", {0, 0, 600, 100}).gameObject().addComponent<Label>();
    auto& hint =
        kit.element(box.gameObject(), "Placeholder", {0, 0, 600, 100}).gameObject().addComponent<Label>();
    hint.setText("Type here");
    auto& field = box.gameObject().addComponent<InputField>();
    field.setTextComponent(&label);
    field.setPlaceholder(&hint);
    field.setCharacterLimit(5);
    std::vector<std::string> changes, ends;
    field.onValueChanged().addListener([&](std::string s) { changes.push_back(s); });
    field.onEndEdit().addListener([&](std::string s) { ends.push_back(s); });
    EXPECT_TRUE(hint.enabled());

    kit.input.injectText("abc");  // not focused yet: ignored
    kit.settle();
    EXPECT_EQ(field.text(), "");

    kit.tap({300, 50});
    EXPECT_TRUE(field.isFocused());
    EXPECT_FALSE(hint.enabled());
    kit.input.injectText("h\xC3\xA9");  // "hé": two characters, three bytes
    kit.input.injectText("llo world");
    kit.input.injectKey(SDLK_BACKSPACE);
    kit.settle();
    EXPECT_EQ(field.text(), "h\xC3\xA9ll");
    EXPECT_EQ(utf8Length(field.text()), 4u);
    EXPECT_EQ(label.text().rfind("h\xC3\xA9ll", 0), 0u);  // shown, perhaps with the caret

    kit.input.injectKey(SDLK_RETURN);
    kit.settle();
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(label.text(), "h\xC3\xA9ll");
    EXPECT_EQ(changes, (std::vector<std::string>{"h\xC3\xA9", "h\xC3\xA9llo", "h\xC3\xA9ll"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"h\xC3\xA9ll"}));
}

TEST(InputField, PressElsewhereEndsTheEdit) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    auto& box = kit.image(canvas.gameObject(), "Field", {0, 0, 600, 100});
    auto& field = box.gameObject().addComponent<InputField>();
    field.setMultiLine(true);
    int ends = 0;
    field.onEndEdit().addListener([&](std::string) { ++ends; });
    kit.image(canvas.gameObject(), "Background", {0, 500, 1080, 500});
    kit.tap({300, 50});
    kit.input.injectText("a");
    kit.input.injectKey(SDLK_RETURN);  // a new line in a multi-line field
    kit.input.injectText("b");
    kit.settle();
    EXPECT_EQ(field.text(), "a\nb");
    EXPECT_TRUE(field.isFocused());
    kit.tap({300, 700});
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ends, 1);
}

namespace {

/// A 1080x1000 view at the bottom of the screen with a 3000 px tall content of rows of buttons.
struct ScrollScene {
    uitest::UiKit kit;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    int clicks = 0;

    explicit ScrollScene(ScrollRect::MovementType movement, bool inertia) {
        auto& canvas = kit.canvas("Canvas");
        auto& view = kit.image(canvas.gameObject(), "View", {0, 0, 1080, 1000});
        view.gameObject().addComponent<RectMask2D>();
        scroll = &view.gameObject().addComponent<ScrollRect>();
        content = &kit.e.createObject("Content", &view.gameObject()).addComponent<RectTransform>();
        content->setAnchorMin({0, 1});
        content->setAnchorMax({1, 1});
        content->setPivot({0.5f, 1});
        content->setSizeDelta({0, 3000});
        for (int i = 0; i < 10; ++i)
            kit.button(content->gameObject(), "Row " + std::to_string(i),
                       {0, 2700.0f - 300.0f * static_cast<float>(i), 1080, 290}, clicks);
        scroll->setContent(content);
        scroll->setMovementType(movement);
        scroll->setInertia(inertia);
    }
};

}  // namespace

TEST(ScrollRect, DragMovesTheContentAndNoButtonClicks) {
    ScrollScene s(ScrollRect::MovementType::Clamped, false);
    // Drag up 400 px over a row of buttons: the content follows the finger from where it went down
    // (an injected drag presses kDragLead pixels before its start).
    s.kit.input.injectDrag({540, 300}, {540, 700}, 8);
    s.kit.settle();
    EXPECT_NEAR(s.scroll->contentPosition().y, 400 + Input::kDragLead, 1e-3f);
    EXPECT_EQ(s.clicks, 0);
    // Far past the end: stops where the content's bottom meets the view's.
    s.kit.input.injectDrag({540, 100}, {540, 900}, 4);
    s.kit.input.injectDrag({540, 100}, {540, 900}, 4);
    s.kit.input.injectDrag({540, 100}, {540, 900}, 4);
    s.kit.settle();
    EXPECT_NEAR(s.scroll->contentPosition().y, 2000, 1e-3f);
    EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 0, 1e-4f);
    // Inside the view a row takes the tap; the rows scrolled out above it are clipped away.
    s.kit.tap({540, 950});
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.kit.input.hitTest({540, 1100}), nullptr);
    s.kit.tap({540, 1100});
    EXPECT_EQ(s.clicks, 1);
}

TEST(ScrollRect, OffsetCanBeSetAndTheWheelScrolls) {
    ScrollScene s(ScrollRect::MovementType::Clamped, false);
    s.scroll->setContentPosition({0, 1500});
    EXPECT_NEAR(s.content->anchoredPosition().y, 1500, 1e-3f);
    EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 0.25f, 1e-4f);
    s.scroll->setContentPosition({0, -300});  // kept in bounds
    EXPECT_NEAR(s.scroll->contentPosition().y, 0, 1e-3f);
    s.scroll->setVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(s.scroll->contentPosition().y, 1000, 1e-3f);

    s.scroll->setScrollSensitivity(50);
    s.kit.input.injectScroll({540, 500}, -2);  // towards the user: scrolls down, the content moves up
    s.kit.settle();
    EXPECT_NEAR(s.scroll->contentPosition().y, 1100, 1e-3f);
}

TEST(ScrollRect, ElasticViewSpringsBackAndInertiaGlides) {
    ScrollScene s(ScrollRect::MovementType::Elastic, true);
    // Pulled 600 px past the top: it gives less than the pull, then springs back to 0.
    s.kit.input.injectDrag({540, 800}, {540, 200}, 6);
    s.kit.e.runFrames(6);
    float pulled = s.scroll->contentPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -600);
    s.kit.settle();
    s.kit.e.runSeconds(1);
    EXPECT_NEAR(s.scroll->contentPosition().y, 0, 0.5f);

    // A quick flick up keeps going after the release, then stops.
    s.kit.input.injectDrag({540, 200}, {540, 500}, 3);
    s.kit.settle(0);
    float released = s.scroll->contentPosition().y;
    s.kit.e.runFrames(10);
    EXPECT_GT(s.scroll->contentPosition().y, released + 10);
    s.kit.e.runSeconds(5);
    EXPECT_EQ(s.scroll->velocity().y, 0);
}

TEST(UiSystem, StateDumpsTellWhereControlsAreAndWhatTheyHold) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas", "PopUp", 3);
    auto& img = kit.image(canvas.gameObject(), "PA Switch", {10, 20, 100, 50});
    img.setColor(Color{1, 1, 1, 0.4f});
    img.gameObject().addComponent<Toggle>().setIsOnWithoutNotify(true);
    auto describe = [&](const GameObject& g) {
        nlohmann::json j = nlohmann::json::object();
        for (auto& d : kit.e.exposed().objectDescribers()) d(g, j);
        return j;
    };
    nlohmann::json s = describe(img.gameObject());
    EXPECT_EQ(s["isOn"], true);
    EXPECT_EQ(s["screenRect"], nlohmann::json({10, 20, 100, 50}));
    EXPECT_NEAR(s["alpha"].get<double>(), 0.4, 1e-6);
    EXPECT_EQ(describe(canvas.gameObject())["sortingOrder"], 3);
}
