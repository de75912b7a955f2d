// The level selection screen booted for real: which icons open and which stars they show for a
// table of stored records, a tap that starts its level, the offset kept for the next visit, the
// scroll view that makes every icon reachable; and the pager on a strip of three pages.

#include <gtest/gtest.h>

#include "engine/ui/Label.h"

#include <map>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "progress/LevelInfo.h"
#include "progress/PageSwiper.h"
#include "scenes/MenuFixture.h"
#include "scenes/UiBuild.h"

using namespace tessaro;
using menutest::Menus;

namespace {

constexpr const char* kPage = "Canvas/LevelScreen/Scroll View/Viewport/Page-1";

class Levels : public Menus {
  protected:
    void record(std::map<int, int> starsByLevel) {
        for (auto [n, stars] : starsByLevel) LevelInfo::SaveLevelInfo(*e, Level{n, stars, 0});
    }
    std::string icon(int n) { return std::string(kPage) + "/Level " + std::to_string(n); }
    bool isOpen(int n) { return component<engine::Button>(icon(n)).interactable(); }
    bool lockShown(int n) { return object(icon(n) + "/LockStatus/Lock").activeSelf(); }
    int filledStars(int n) {
        const auto& filled = component<LevelSelector>("Level Selector").FilledsStar;
        int count = 0;
        for (int s = 1; s <= 3; ++s)
            count +=
                component<engine::Image>(icon(n) + "/LockStatus/Stars/Star " + std::to_string(s)).sprite() ==
                filled;
        return count;
    }
    float pageY() { return object(kPage).transform().localPosition().y; }
    void scroll(float by) {
        auto& input = e->require<engine::Input>();
        auto& view = component<engine::ScrollRect>("Canvas/LevelScreen/Scroll View");
        input.injectScroll({540, 900}, engine::Vec2{0, -by / view.scrollSensitivity()});
        while (!input.isPointerQueueEmpty()) e->frame();
        e->runSeconds(1);
    }
};

}  // namespace

TEST_F(Levels, RecordsOpenTheLevelsUpToOnePastTheirUnbrokenRunAndShowTheirStars) {
    struct Case {
        const char* name;
        std::map<int, int> records;
        int highestOpen;
    };
    const Case cases[] = {
        {"fresh install", {}, 1},
        {"levels 1 to 5", {{1, 3}, {2, 2}, {3, 1}, {4, 3}, {5, 2}}, 6},
        {"levels 1, 2 and 4", {{1, 3}, {2, 1}, {4, 2}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        record(c.records);
        open("LevelScene");
        ASSERT_EQ(object(kPage).childCount(), 60u);
        for (int n = 1; n <= 60; ++n) {
            SCOPED_TRACE(n);
            const bool open = n <= c.highestOpen;
            EXPECT_EQ(object(kPage).child(static_cast<size_t>(n - 1)).name(), "Level " + std::to_string(n));
            EXPECT_EQ(isOpen(n), open);
            EXPECT_EQ(lockShown(n), !open);
            if (!open) {
                EXPECT_EQ(component<engine::Label>(icon(n) + "/LockStatus/Lock/Number").text(),
                          std::to_string(n))
                    << "a locked level shows its number under the lock";
            }
            EXPECT_TRUE(object(icon(n) + "/LockStatus/Stars").activeSelf());
            auto it = c.records.find(n);
            EXPECT_EQ(filledStars(n), open && it != c.records.end() ? it->second : 0);
            EXPECT_EQ(e->log().contains("Current Level = " + std::to_string(n)), open);
        }
    }
}

TEST_F(Levels, TappingAnOpenLevelStartsItAndTheGridComesBackWhereItStood) {
    std::map<int, int> records;
    for (int n = 1; n <= 20; ++n) records[n] = 1 + n % 3;
    record(records);
    open("LevelScene");
    EXPECT_FLOAT_EQ(pageY(), 0);
    scroll(330);
    const float offset = pageY();
    EXPECT_NEAR(offset, 330, 1);

    ASSERT_TRUE(tap(icon(11)));
    EXPECT_EQ(e->activeSceneName(), "PlayScene");
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 11);
    EXPECT_EQ(events("Level Started"), std::vector<std::string>{"11"});
    EXPECT_TRUE(e->log().contains("Page-1Tapped on :  11"));
    EXPECT_TRUE(e->log().contains("level  === 11"));
    EXPECT_FLOAT_EQ(LevelSelector::loc, offset);

    open("LevelScene");
    EXPECT_FLOAT_EQ(pageY(), offset);
    // A new run starts at the top again.
    launch();
    open("LevelScene");
    EXPECT_FLOAT_EQ(pageY(), 0);
}

TEST_F(Levels, LockedLevelsTakeNoTapAndTheLastRowIsReachedByScrolling) {
    std::map<int, int> records;
    for (int n = 1; n <= 59; ++n) records[n] = 3;
    record(records);
    open("LevelScene");
    std::string error;
    auto& input = e->require<engine::Input>();
    EXPECT_FALSE(input.tapObject(icon(60), error));
    EXPECT_NE(error.find("outside the visible area"), std::string::npos) << error;
    scroll(5000);  // past the end: the view stops at its last row
    ASSERT_TRUE(tap(icon(60)));
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 60);

    fresh();
    open("LevelScene");
    e->require<engine::Input>().tapObject(icon(2), error);  // locked: a finger's press does nothing
    while (!e->require<engine::Input>().isPointerQueueEmpty()) e->frame();
    e->frame();
    EXPECT_EQ(e->activeSceneName(), "LevelScene");
    EXPECT_TRUE(events("Level Started").empty());
    ASSERT_TRUE(tap("Canvas/LevelScreen/Back Button"));
    EXPECT_EQ(e->activeSceneName(), "HomeScene");
}

namespace {

/// A strip of three screen-wide pages on a canvas, paged by a PageSwiper.
class Pager : public Menus {
  protected:
    void SetUp() override {
        Menus::SetUp();
        e->scenes().add("PagerScene", 9, [](engine::Engine& en) {
            auto& canvas = ui::AddCanvas(en, "Canvas").gameObject();
            auto& strip = ui::Picture(en, canvas, "Pages", "Sprites/UI/Panel",
                                      {{0, 0.5f}, {0, 0}, {3 * 1080, 1920}, {0, 0.5f}}, true);
            auto& pager = strip.gameObject().addComponent<PageSwiper>();
            pager.totalPages = 3;
            pager.percentThreshold = 0.2f;
            pager.easing = 0.5f;
        });
    }
    PageSwiper& pager() { return component<PageSwiper>("Canvas/Pages"); }
    float x() { return object("Canvas/Pages").transform().position().x; }
    void swipe(float fromX, float toX) {
        auto& input = e->require<engine::Input>();
        input.injectDrag({fromX, 900}, {toX, 900}, 8);
        while (!input.isPointerQueueEmpty()) e->frame();
    }
};

}  // namespace

TEST_F(Pager, SwipesTurnOnePageWithinTheStripAndTheLastPageOpensTheNextVisit) {
    AudioHandler::LevelLastPage(3);
    open("PagerScene");
    const float first = pager().panelLocation.x + 2 * 1080;
    EXPECT_EQ(pager().currentPage, 3);
    EXPECT_FLOAT_EQ(x(), first - 2 * 1080);
    EXPECT_TRUE(e->log().contains("Last Page == 3"));

    // The strip follows the finger while it is down.
    auto& input = e->require<engine::Input>();
    input.injectDragAndHold({800, 900}, {500, 900}, 6);
    while (!input.isPointerQueueEmpty()) e->frame();
    EXPECT_NEAR(x(), first - 2 * 1080 - 300, 12);
    input.injectRelease();
    while (!input.isPointerQueueEmpty()) e->frame();
    e->runSeconds(0.6);
    EXPECT_FLOAT_EQ(x(), first - 2 * 1080) << "too short a way past the last page: back on it";

    struct Step {
        const char* name;
        float from, to;
        int page;
    };
    const Step steps[] = {
        {"a long swipe left on the last page stays", 900, 200, 3},
        {"a long swipe right goes back a page", 200, 900, 2},
        {"a short swipe glides back", 600, 450, 2},
        {"a long swipe right again", 100, 800, 1},
        {"a long swipe right on the first page stays", 100, 800, 1},
        {"a long swipe left turns forward", 900, 300, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        swipe(s.from, s.to);
        EXPECT_EQ(pager().currentPage, s.page);
        EXPECT_EQ(AudioHandler::LevelLastPage(), s.page);
        e->runSeconds(0.25);
        const float midway = x();
        e->runSeconds(0.3);
        EXPECT_FLOAT_EQ(x(), first - 1080.0f * static_cast<float>(s.page - 1)) << "rests on its page";
        if (std::fabs(midway - x()) < 0.5f) ADD_FAILURE() << "no glide: already there after 0.25 s";
    }
    EXPECT_TRUE(e->log().contains("Current Page: <<<<<< 2"));
    EXPECT_TRUE(e->log().contains("Current Page: >>>>> 2"));

    open("PagerScene");
    EXPECT_EQ(pager().currentPage, 2);
    EXPECT_FLOAT_EQ(x(), first - 1080);
}
