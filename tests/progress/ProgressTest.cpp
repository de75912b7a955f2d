// Stored progress: level records, the coin balance, purchase lists and the stored keys' defaults.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>

#include "engine/core/Engine.h"
#include "engine/ui/Label.h"
#include "progress/CoinsHandler.h"
#include "progress/Level.h"
#include "progress/LevelInfo.h"
#include "progress/PrefsHandler.h"
#include "progress/PurchaseList.h"
#include "progress/StoreItems.h"
#include "support/TestEngine.h"

using namespace tessaro;
using testing_support::TestEngine;

namespace {

// The stored settings as a fresh process would read them from disk, once the saves landed.
std::unique_ptr<engine::Prefs> reread(engine::Engine& e) {
    e.prefs().flush();  // what was saved is on the disk once the engine's writer has written it
    auto p = std::make_unique<engine::Prefs>(e.log(), e.prefs().file());
    p->load();
    return p;
}

}  // namespace

TEST(Progress, FreshInstallReadsAsNothing) {
    TestEngine e;
    EXPECT_EQ(CoinsHandler::GetCoins(*e), 0);
    EXPECT_TRUE(LevelInfo::GetAllLevelInfo(*e).empty());
    EXPECT_FALSE(LevelInfo::GetLevelInfo(*e, 1).has_value());
    EXPECT_EQ(e->prefs().getString(PrefsHandler::SELECTED_STRIKER), "");
    EXPECT_EQ(e->prefs().getString(PrefsHandler::SELECTED_TRAIL), "");
}

TEST(Progress, SavedRecordIsCompactJsonInFieldOrderAndOnDisk) {
    TestEngine e;
    int saves = e->prefs().saveCount();
    LevelInfo::SaveLevelInfo(*e, Level{7, 2, 0});
    EXPECT_EQ(e->prefs().saveCount(), saves + 1);
    EXPECT_EQ(reread(*e)->getString("Level7"), R"({"levelNo":7,"stars":2,"TotalCoins":0})");

    // A later save replaces the record rather than adding one.
    LevelInfo::SaveLevelInfo(*e, Level{7, 3, 0});
    EXPECT_EQ(reread(*e)->getString("Level7"), R"({"levelNo":7,"stars":3,"TotalCoins":0})");
    ASSERT_TRUE(LevelInfo::GetLevelInfo(*e, 7).has_value());
    EXPECT_EQ(LevelInfo::GetLevelInfo(*e, 7)->stars, 3);
}

TEST(Progress, AllLevelInfoIsTheUnbrokenRunFromLevelOne) {
    struct Case {
        std::set<int> stored;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{1, 2, 4}, {1, 2}},
        {{2, 3}, {}},
        {{1, 2, 3}, {1, 2, 3}},
        {{1}, {1}},
    };
    for (const auto& c : cases) {
        TestEngine e;
        for (int n : c.stored) LevelInfo::SaveLevelInfo(*e, Level{n, n % 3 + 1, 0});
        std::vector<int> got;
        auto all = LevelInfo::GetAllLevelInfo(*e);
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].levelNo, static_cast<int>(i) + 1);
            EXPECT_EQ(all[i].stars, all[i].levelNo % 3 + 1);
            got.push_back(all[i].levelNo);
        }
        EXPECT_EQ(got, c.expected) << "stored " << c.stored.size() << " records";
    }
}

TEST(Progress, RecordTextReadsByMemberName) {
    struct Case {
        const char* text;
        std::optional<Level> expected;
    };
    const Case cases[] = {
        {R"({"levelNo":3,"stars":2})", Level{3, 2, 0}},                 // older record without TotalCoins
        {R"({"stars":1,"TotalCoins":9,"levelNo":5})", Level{5, 1, 9}},  // members in another order
        {R"({})", Level{0, 0, 0}},
        {R"({"levelNo":4,"stars":"3"})", Level{4, 0, 0}},         // a text is no number
        {R"({"levelNo":4,"stars":9999999999})", Level{4, 0, 0}},  // beyond 32 bits
        {R"({"levelNo":4,"stars":2.5})", Level{4, 0, 0}},
        {R"([1,2,0])", std::nullopt},
        {R"({"levelNo":4,)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Level::FromJson(c.text), c.expected) << c.text;
}

TEST(Progress, DamagedStoredRecordIsLoggedAndReadsAsNoStars) {
    TestEngine e;
    e->prefs().setString("Level1", "{not json");
    e->prefs().setInt("Level2", 5);  // an integer where a text belongs
    auto one = LevelInfo::GetLevelInfo(*e, 1);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(*one, (Level{1, 0, 0}));
    EXPECT_TRUE(e->log().contains("Level record Level1 is not a JSON object"));
    auto all = LevelInfo::GetAllLevelInfo(*e);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1], (Level{2, 0, 0}));
}

TEST(Progress, CanBuyAtAndAroundTheBalance) {
    struct Case {
        int balance, cost;
        bool expected;
    };
    const Case cases[] = {{5, 5, true}, {5, 6, false}, {5, 4, true},
                          {0, 0, true}, {0, 1, false}, {INT_MIN, INT_MAX, false}};
    for (const auto& c : cases) {
        TestEngine e;
        e->prefs().setInt(PrefsHandler::COINS, c.balance);
        EXPECT_EQ(CoinsHandler::CanBuy(*e, c.cost), c.expected) << c.balance << " - " << c.cost;
    }
}

TEST(Progress, CreditsAndDebitsAreStoredAndSaved) {
    struct Case {
        int balance, credit, debit, expected;
    };
    const Case cases[] = {
        {5, 3, 0, 8},
        {2, 0, 5, -3},                 // a debit beyond the balance is not refused here
        {INT_MAX - 1, 5, 0, INT_MAX},  // held at the 32-bit limit instead of wrapping
    };
    for (const auto& c : cases) {
        TestEngine e;
        e->prefs().setInt(PrefsHandler::COINS, c.balance);
        int saves = e->prefs().saveCount();
        if (c.credit) CoinsHandler::CreditCoins(*e, c.credit);
        if (c.debit) CoinsHandler::DebitCoins(*e, c.debit);
        EXPECT_EQ(CoinsHandler::GetCoins(*e), c.expected);
        EXPECT_EQ(reread(*e)->getInt(PrefsHandler::COINS), c.expected);
        EXPECT_EQ(e->prefs().saveCount(), saves + (c.credit ? 1 : 0) + (c.debit ? 1 : 0));
        EXPECT_EQ(e->log().contains("Reduce Coins = " + std::to_string(c.debit)), c.debit != 0);
    }
}

TEST(Progress, BalanceChangesShowInTheCoinsLabel) {
    TestEngine e;
    e->prefs().setInt(PrefsHandler::COINS, 5);
    auto& other = e->createObject("Score").addComponent<engine::Label>();
    other.setText("untouched");
    auto& holder = e->createObject("Balance");
    holder.setTag("Coins");
    auto& label = holder.addComponent<engine::Label>();
    CoinsHandler::CreditCoins(*e, 3);
    EXPECT_EQ(label.text(), "8");
    CoinsHandler::DebitCoins(*e, 12);
    EXPECT_EQ(label.text(), "-4");
    e->prefs().setInt(PrefsHandler::COINS, 1234567);
    CoinsHandler::UpdateScreen(*e);
    EXPECT_EQ(label.text(), "1234567");  // plain decimal, no grouping
    EXPECT_EQ(other.text(), "untouched");
    EXPECT_FALSE(e->log().contains("Coins Text not found"));
}

TEST(Progress, BalanceWithoutALabelIsStoredAndLogged) {
    TestEngine e;
    CoinsHandler::CreditCoins(*e, 4);
    EXPECT_EQ(CoinsHandler::GetCoins(*e), 4);
    EXPECT_TRUE(e->log().contains("Coins Text not found"));
}

TEST(Progress, PurchaseListsAppendAfterAMark) {
    TestEngine e;
    PurchaseList::Append(*e, PrefsHandler::PURCHASED_STRIKERS, "Striker3");
    EXPECT_EQ(reread(*e)->getString(PrefsHandler::PURCHASED_STRIKERS), "-Striker3");
    PurchaseList::Append(*e, PrefsHandler::PURCHASED_STRIKERS, "Striker5");
    EXPECT_EQ(reread(*e)->getString(PrefsHandler::PURCHASED_STRIKERS), "-Striker3-Striker5");
    EXPECT_FALSE(e->prefs().hasKey(PrefsHandler::PURCHASED_TRAILS));
}

TEST(Progress, PurchaseListsMatchWholePieces) {
    struct Case {
        const char* stored;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {"-Striker3-Striker5", "Striker5", true},
        {"-Striker3-Striker5", "Striker3", true},
        {"-Striker35", "Striker3", false},
        {"-Striker3", "striker3", false},
        {"--Striker3-", "Striker3", true},
        {"--", "", false},
        {"", "", false},
        {"Trail1_Free", "Trail1_Free", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PurchaseList::Contains(c.stored, c.name), c.expected) << c.stored << " / " << c.name;
}

// Both stores' names of an item map to its place; anything else to 0.
TEST(StoreItems, EitherStoresNameMapsToThePlace) {
    struct Case {
        const char* word;
        const char* name;
        int place;
    } cases[] = {
        {"Striker", "Striker 3", 3}, {"Striker", "Striker3_50", 3}, {"Striker", "Striker1_Free", 1},
        {"Trail", "Trail 6", 6},     {"Trail", "Trail6_150", 6},    {"Trail", "Striker 3", 0},
        {"Striker", "Striker", 0},   {"Striker", "Striker 3x", 0},  {"Striker", "Strikers 3", 0},
        {"Striker", "", 0},          {"Striker", "Striker _50", 0}, {"Striker", "Striker123456", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(StoreItems::Position(c.word, c.name), c.place) << c.name;
}

// Ownership is one record: the free first item, and every place in the stored list whichever
// store's names it holds; owning again adds nothing.
TEST(StoreItems, OwnershipReadsEitherStoresNamesAndOwningTwiceAddsNothing) {
    TestEngine t;
    t->prefs().setString(PrefsHandler::PURCHASED_STRIKERS, "-Striker3_50-Striker 5");
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(StoreItems::Owned(*t, "Strikers", n), n == 1 || n == 3 || n == 5) << n;
    EXPECT_FALSE(StoreItems::Owned(*t, "Trails", 3));
    StoreItems::Own(*t, "Strikers", "Striker 3");
    StoreItems::Own(*t, "Trails", "Trail 2");
    EXPECT_EQ(t->prefs().getString(PrefsHandler::PURCHASED_STRIKERS), "-Striker3_50-Striker 5");
    EXPECT_EQ(t->prefs().getString(PrefsHandler::PURCHASED_TRAILS), "-Trail 2");
    t->prefs().setString(PrefsHandler::SELECTED_TRAIL, "Trail4_75");
    EXPECT_EQ(StoreItems::SelectedPosition(*t, "Trails"), 4);
    EXPECT_EQ(StoreItems::SelectedPosition(*t, "Strikers"), 1) << "nothing stored: the free one";
}
