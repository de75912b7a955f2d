// The two shops booted for real. The shop: which items a balance unlocks and how they look, the
// ticks of the stored selection, the confirmation pop-up and what confirming stores and sends. The
// carousel store: its wrap-around, owned and free items, buying with enough coins and failing
// without, and the coins button; a choice of either dressing the striker in play.

#include <gtest/gtest.h>

#include "engine/render/SpriteAssets.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "progress/StoreHandler.h"
#include "progress/StoreHandlerOLD.h"
#include "scenes/MenuFixture.h"

using namespace tessaro;
using menutest::Menus;

namespace {

class Shop : public Menus {
  protected:
    std::string item(const char* row, const char* word, int n) {
        return std::string("Canvas/ShopScreen/Store/") + row + "/" + word + " " + std::to_string(n);
    }
    bool ticked(const std::string& path) { return object(path + "/Tick").activeSelf(); }
    bool popUpShown() { return object("ActionPanel/PurchaseConfirmationPanel").activeSelf(); }
    int notPossibleLines() {
        int n = 0;
        for (auto& l : e->log().lines()) n += l.text == "NOT POSSIBLE";
        return n;
    }
};

}  // namespace

TEST_F(Shop, TheBalanceUnlocksItemsUpToItAndDimsTheRest) {
    struct Case {
        int coins;
        int unlocked;  // items 1..unlocked of each row
    };
    for (Case c : {Case{0, 1}, Case{40, 2}, Case{50, 3}, Case{149, 5}, Case{150, 6}}) {
        SCOPED_TRACE(c.coins);
        fresh();
        e->prefs().setInt("Coins", c.coins);
        open("ShopScene");
        EXPECT_EQ(component<StoreHandler>("Canvas/ShopScreen/Store").coins, c.coins);
        EXPECT_EQ(component<engine::Label>("Canvas/ShopScreen/Coin Pill/Coins").text(),
                  std::to_string(c.coins));
        for (auto [row, word] : {std::pair{"Strikers", "Striker"}, std::pair{"Trails", "Trail"}})
            for (int n = 1; n <= 6; ++n) {
                SCOPED_TRACE(item(row, word, n));
                const float alpha = n <= c.unlocked ? 1.0f : 0.4f;
                EXPECT_FLOAT_EQ(component<engine::Image>(item(row, word, n)).color().a, alpha);
                EXPECT_FLOAT_EQ(component<engine::Image>(item(row, word, n) + "/Image").color().a, alpha);
                EXPECT_FLOAT_EQ(component<engine::Label>(item(row, word, n) + "/Price/Cost").color().a,
                                alpha);
            }
        // A locked item takes no tap; an unlocked one opens the pop-up.
        if (c.unlocked < 6) {
            ASSERT_TRUE(tap(item("Trails", "Trail", c.unlocked + 1)));
            EXPECT_FALSE(popUpShown());
        }
        ASSERT_TRUE(tap(item("Trails", "Trail", c.unlocked)));
        EXPECT_TRUE(popUpShown());
        EXPECT_EQ(layer("ActionPanel"), "PopUp");
    }
}

TEST_F(Shop, FirstItemsCarryTheTicksUntilAChoiceIsConfirmed) {
    e->prefs().setInt("Coins", 60);
    open("ShopScene");
    EXPECT_EQ(notPossibleLines(), 10);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(ticked(item("Strikers", "Striker", n)), n == 1);
        EXPECT_EQ(ticked(item("Trails", "Trail", n)), n == 1);
    }
    ASSERT_TRUE(tap(item("Trails", "Trail", 3)));
    ASSERT_TRUE(popUpShown());
    ASSERT_TRUE(tap("ActionPanel/PurchaseConfirmationPanel/Card/Use Button"));
    EXPECT_FALSE(popUpShown());
    EXPECT_EQ(layer("ActionPanel"), "Default");
    EXPECT_EQ(e->prefs().getString("Selected_Trail"), "Trail 3");
    EXPECT_FALSE(e->prefs().hasKey("Selected_Striker"));
    EXPECT_EQ(events("Trail selected"), std::vector<std::string>{"Trail 3"});
    EXPECT_EQ(e->prefs().getInt("Coins"), 60) << "choosing spends nothing";
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(ticked(item("Trails", "Trail", n)), n == 3);
        EXPECT_EQ(ticked(item("Strikers", "Striker", n)), n == 1) << "the striker row is untouched";
    }
    // Cancelling stores nothing.
    ASSERT_TRUE(tap(item("Strikers", "Striker", 2)));
    ASSERT_TRUE(tap("ActionPanel/PurchaseConfirmationPanel/Card/Cancel Button"));
    EXPECT_FALSE(popUpShown());
    EXPECT_FALSE(e->prefs().hasKey("Selected_Striker"));

    // The next visit shows the stored choice; a grown balance unlocks more.
    e->prefs().setInt("Coins", 75);
    open("ShopScene");
    EXPECT_TRUE(ticked(item("Trails", "Trail", 3)));
    EXPECT_FALSE(ticked(item("Trails", "Trail", 1)));
    EXPECT_FLOAT_EQ(component<engine::Image>(item("Strikers", "Striker", 4)).color().a, 1);
}

TEST_F(Shop, ANameWithoutANumberIsNotConfirmedAndAPriceThatIsNoNumberIsFree) {
    e->prefs().setInt("Coins", 0);
    open("ShopScene");
    auto& store = component<StoreHandler>("Canvas/ShopScreen/Store");
    // A price label that does not parse: price 0, unlocked.
    component<engine::Label>(item("Strikers", "Striker", 6) + "/Price/Cost").setText("soon");
    store.CheckIfStrikerUnlocked();
    EXPECT_FLOAT_EQ(component<engine::Image>(item("Strikers", "Striker", 6)).color().a, 1);
    object(item("Strikers", "Striker", 6)).setName("Striker");
    ASSERT_TRUE(tap("Canvas/ShopScreen/Store/Strikers/Striker"));
    ASSERT_TRUE(tap("ActionPanel/PurchaseConfirmationPanel/Card/Use Button"));
    EXPECT_TRUE(popUpShown()) << "nothing happens; the pop-up stays";
    EXPECT_FALSE(e->prefs().hasKey("Selected_Striker"));
}

TEST_F(Shop, TheSmallButtonOpensTheCarouselStoreAndItsBackButtonReturns) {
    open("ShopScene");
    ASSERT_TRUE(tap("Canvas/ShopScreen/Classic Shop Button"));
    EXPECT_EQ(e->activeSceneName(), "CarouselStoreScene");
    ASSERT_TRUE(tap("Canvas/CarouselStoreScreen/Back Button"));
    EXPECT_EQ(e->activeSceneName(), "ShopScene");
    ASSERT_TRUE(tap("Canvas/ShopScreen/Back Button"));
    EXPECT_EQ(e->activeSceneName(), "HomeScene");
}

namespace {

class Carousel : public Menus {
  protected:
    std::string part(const char* card, const char* p) {
        return std::string("Canvas/CarouselStoreScreen/") + card + " Card/" + p;
    }
    std::string shown(const char* card) {
        auto& sprite = component<engine::Image>(part(card, "Holder")).sprite();
        return sprite ? sprite->name : std::string();
    }
    engine::Label& cost(const char* card) { return component<engine::Label>(part(card, "Price/Cost")); }
    bool selectedMark(const char* card) { return object(part(card, "Holder/Selected")).activeSelf(); }
    bool shows(const char* panel) { return object(std::string("ActionPanel/") + panel).activeSelf(); }
    void press(const char* card, const char* button, int times = 1) {
        for (int i = 0; i < times; ++i) ASSERT_TRUE(tap(part(card, button)));
    }
};

}  // namespace

TEST_F(Carousel, OpensOnTheFreeItemsAndWrapsBothWays) {
    open("CarouselStoreScene");
    for (const char* card : {"Strikers", "Trails"}) {
        SCOPED_TRACE(card);
        const std::string word = card == std::string("Strikers") ? "Striker" : "Trail";
        EXPECT_EQ(shown(card), word + "1_Free");
        EXPECT_EQ(cost(card).text(), "Free");
        EXPECT_EQ(cost(card).color().a, 100.0f / 255) << "owned: dimmed";
        EXPECT_TRUE(selectedMark(card));
        press(card, "Prev Button");
        EXPECT_EQ(shown(card), word + "6_150");
        EXPECT_EQ(cost(card).text(), "150");
        EXPECT_FLOAT_EQ(cost(card).color().a, 1);
        EXPECT_FALSE(selectedMark(card));
        press(card, "Next Button");
        EXPECT_EQ(shown(card), word + "1_Free");
        press(card, "Next Button", 2);
        EXPECT_EQ(shown(card), word + "3_50");
    }
    EXPECT_EQ(shown("Strikers"), "Striker3_50") << "the carousels move apart";
}

TEST_F(Carousel, BuyingWithEnoughCoinsPaysAndRecordsWithoutSelecting) {
    e->prefs().setInt("Coins", 120);
    open("CarouselStoreScene");
    press("Strikers", "Next Button", 4);
    ASSERT_EQ(shown("Strikers"), "Striker5_100");
    press("Strikers", "Action Button");
    ASSERT_TRUE(shows("PurchaseConfirmationPanel"));
    EXPECT_EQ(layer("ActionPanel"), "PopUp");
    EXPECT_EQ(component<engine::Label>("ActionPanel/PurchaseConfirmationPanel/Card/Price/CostInfo").text(),
              "100");
    ASSERT_TRUE(tap("ActionPanel/PurchaseConfirmationPanel/Card/Buy Button"));
    EXPECT_FALSE(shows("PurchaseConfirmationPanel"));
    EXPECT_EQ(layer("ActionPanel"), "Default");
    EXPECT_EQ(e->prefs().getInt("Coins"), 20);
    EXPECT_EQ(component<engine::Label>("Canvas/CarouselStoreScreen/Coin Pill/Coins").text(), "20");
    EXPECT_EQ(e->prefs().getString("Purchased_Striker"), "-Striker5_100");
    EXPECT_TRUE(e->log().contains("Purchased Successfully!\nPurchase Request: Striker5\nCost: 100"));
    EXPECT_EQ(cost("Strikers").color().a, 100.0f / 255);
    EXPECT_FALSE(selectedMark("Strikers")) << "bought, not chosen";
    EXPECT_EQ(e->prefs().getString("Selected_Striker"), "");

    // The action button now chooses it, for free.
    press("Strikers", "Action Button");
    EXPECT_EQ(e->prefs().getString("Selected_Striker"), "Striker5_100");
    EXPECT_TRUE(selectedMark("Strikers"));
    EXPECT_EQ(e->prefs().getInt("Coins"), 20);
    EXPECT_FALSE(shows("PurchaseConfirmationPanel"));

    // The next visit opens on the choice.
    open("CarouselStoreScene");
    EXPECT_EQ(shown("Strikers"), "Striker5_100");
    EXPECT_TRUE(selectedMark("Strikers"));
}

TEST_F(Carousel, TooFewCoinsOpenTheFailurePanelAndStoreNothing) {
    e->prefs().setInt("Coins", 20);
    open("CarouselStoreScene");
    press("Trails", "Next Button", 2);
    ASSERT_EQ(shown("Trails"), "Trail3_50");
    press("Trails", "Action Button");
    EXPECT_TRUE(shows("PurchaseFailedPanel"));
    EXPECT_FALSE(shows("PurchaseConfirmationPanel"));
    EXPECT_EQ(layer("ActionPanel"), "PopUp");
    ASSERT_TRUE(tap("ActionPanel/PurchaseFailedPanel/Card/OK Button"));
    EXPECT_FALSE(shows("PurchaseFailedPanel"));
    EXPECT_EQ(layer("ActionPanel"), "Default");
    EXPECT_EQ(e->prefs().getInt("Coins"), 20);
    EXPECT_FALSE(e->prefs().hasKey("Purchased_Trails"));
}

TEST_F(Carousel, CancellingLeavesNothingAndASecondBuyPressPaysNothing) {
    e->prefs().setInt("Coins", 100);
    open("CarouselStoreScene");
    press("Trails", "Next Button");
    press("Trails", "Action Button");
    ASSERT_TRUE(tap("ActionPanel/PurchaseConfirmationPanel/Card/Cancel Button"));
    EXPECT_EQ(e->prefs().getInt("Coins"), 100);
    EXPECT_FALSE(e->prefs().hasKey("Purchased_Trails"));

    press("Trails", "Action Button");
    auto& store = component<StoreHandlerOLD>("Carousel Store");
    store.Buy();
    store.Buy();  // a second press reaching the handler before the panel is gone
    EXPECT_EQ(e->prefs().getInt("Coins"), 75);
    EXPECT_EQ(e->prefs().getString("Purchased_Trails"), "-Trail2_25");
}

// The coins button asks for a rewarded ad: a tap alone pays nothing, and with no ad ready a short
// note says so.
TEST_F(Carousel, TheCoinsButtonPaysNothingForATapAndSaysWhenNoVideoIsReady) {
    e->config().set("ads_fill_rate", "0");
    e->prefs().setInt("Coins", 5);
    open("CarouselStoreScene");
    e->runSeconds(2);
    ASSERT_TRUE(tap("Canvas/CarouselStoreScreen/Add Coins Button"));
    ASSERT_TRUE(tap("Canvas/CarouselStoreScreen/Add Coins Button"));
    EXPECT_EQ(e->prefs().getInt("Coins"), 5);
    EXPECT_EQ(component<engine::Label>("Canvas/CarouselStoreScreen/Coin Pill/Coins").text(), "5");
    EXPECT_TRUE(object("Canvas/CarouselStoreScreen/No Video Note").activeSelf());
    e->runSeconds(3);
    EXPECT_FALSE(object("Canvas/CarouselStoreScreen/No Video Note").activeSelf()) << "the note goes";
}

// One record of what is owned and in use: a striker bought in the classic store is open and ticked
// in the shop whatever the balance; a trail chosen in the shop is owned and in use in the classic
// store, which opens on it; lists stored by older builds keep every purchase.
TEST_F(Carousel, BothStoresShowWhatTheOtherSoldAndOpenOnWhatIsInUse) {
    e->prefs().setInt("Coins", 0);
    e->prefs().setString("Purchased_Striker", "-Striker3_50-Striker5_100");
    e->prefs().setString("Selected_Striker", "Striker5_100");
    open("ShopScene");
    const std::string row = "Canvas/ShopScreen/Store/Strikers/Striker ";
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const bool open = n == 1 || n == 3 || n == 5;
        EXPECT_FLOAT_EQ(component<engine::Image>(row + std::to_string(n)).color().a, open ? 1.0f : 0.4f);
        EXPECT_EQ(object(row + std::to_string(n) + "/Tick").activeSelf(), n == 5);
        // A locked item shows the balance that opens it, with a lock; an open one shows no tag.
        EXPECT_EQ(object(row + std::to_string(n) + "/Price").activeSelf(), !open);
        if (n > 1) {
            EXPECT_TRUE(object(row + std::to_string(n) + "/Price/Lock").activeSelf());
        }
    }

    // A trail chosen in the shop (unlocked by the balance) is owned and in use in the classic store.
    e->prefs().setInt("Coins", 60);
    open("ShopScene");
    ASSERT_TRUE(tap("Canvas/ShopScreen/Store/Trails/Trail 3"));
    ASSERT_TRUE(tap("ActionPanel/PurchaseConfirmationPanel/Card/Use Button"));
    EXPECT_EQ(e->prefs().getInt("Coins"), 60) << "the shop charges nothing";
    open("CarouselStoreScene");
    EXPECT_EQ(shown("Strikers"), "Striker5_100") << "opens on the striker in use";
    EXPECT_TRUE(selectedMark("Strikers"));
    EXPECT_EQ(shown("Trails"), "Trail3_50");
    EXPECT_TRUE(selectedMark("Trails"));
    EXPECT_EQ(component<engine::Label>(part("Trails", "Action Button/Label")).text(), "Selected");
    EXPECT_EQ(cost("Trails").color().a, 100.0f / 255) << "owned";
    // Choosing another owned striker in the classic store moves the shop's tick.
    press("Strikers", "Prev Button", 2);
    ASSERT_EQ(shown("Strikers"), "Striker3_50");
    press("Strikers", "Action Button");
    e->prefs().setInt("Coins", 0);
    open("ShopScene");
    EXPECT_TRUE(object(row + "3/Tick").activeSelf());
    EXPECT_FALSE(object(row + "5/Tick").activeSelf());
    EXPECT_TRUE(object("Canvas/ShopScreen/Store/Trails/Trail 3/Tick").activeSelf());
    EXPECT_FLOAT_EQ(component<engine::Image>("Canvas/ShopScreen/Store/Trails/Trail 3").color().a, 1)
        << "chosen once, kept with a smaller balance";
}

TEST_F(Carousel, AChoiceOfEitherShopDressesTheStrikerInTheNextLevel) {
    // The shop names items "Striker 5"; the carousel store names the same look "Striker5_100".
    struct Case {
        const char* striker;
        const char* trail;
        int skin;  // the numbers of the skin and the trail the striker must wear
        int trailLook;
    } cases[] = {
        {"Striker 5", "Trail 3", 5, 3},
        {"Striker5_100", "Trail3_50", 5, 3},
        {"Striker1_Free", "Trail1_Free", 1, 1},
        {"Striker6_150", "Trail4_75", 6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.striker);
        e->prefs().setString("Selected_Striker", c.striker);
        e->prefs().setString("Selected_Trail", c.trail);
        LevelSelector::SELECTED_LEVEL = 1;
        open("PlayScene");
        engine::GameObject* striker = e->findWithTag("Striker");
        ASSERT_NE(striker, nullptr);
        auto* sprite = striker->getComponent<engine::SpriteRenderer>();
        auto* trail = striker->getComponent<engine::TrailRenderer>();
        ASSERT_TRUE(sprite && sprite->sprite() && trail && trail->material());
        EXPECT_EQ(sprite->sprite()->texture,
                  engine::loadTexture(*e, "Sprites/Strikers/Striker " + std::to_string(c.skin)));
        EXPECT_EQ(trail->material()->texture,
                  engine::loadTexture(*e, "Sprites/Trails/Trail " + std::to_string(c.trailLook)));
        EXPECT_EQ(sprite->sprite()->name, c.striker);
        EXPECT_EQ(trail->material()->name, c.trail);
    }
}
