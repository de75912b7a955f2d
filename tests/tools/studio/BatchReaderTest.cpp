// What a posted batch becomes: the records kept, the columns the console counts by.
#include <gtest/gtest.h>

#include "BatchReader.h"

namespace {

using studio::BatchReader;

TEST(BatchReaderTest, TheShapesOfABatch) {
    const struct {
        const char* what;
        std::string body;
        bool ok;
        // Records kept and records dropped. In the mixed array the empty id, the missing id, the
        // bare 3 and the numeric id are refused and "ok" is kept: 1 and 4, with the batch still
        // ok. A line that is not JSON instead fails the whole batch, so the good line before it is
        // not kept either.
        std::size_t events, refused;
    } cases[] = {
        {"the SDK's document", R"({"sdk": "x", "events": [{"id": "a"}, {"id": "b"}]})", true, 2, 0},
        {"a bare array", R"([{"id": "a"}, {"id": "b"}, {"id": "c"}])", true, 3, 0},
        {"JSON lines", "{\"id\": \"a\"}\n\n{\"id\": \"b\"}\r\n", true, 2, 0},
        {"one record", R"({"id": "a", "name": "x"})", true, 1, 0},
        {"records without an id, or not objects",
         R"([{"id": ""}, {"name": "x"}, 3, {"id": 5}, {"id": "ok"}])", true, 1, 4},
        {"not JSON", "hello", false, 0, 0},
        {"a line that is not JSON", "{\"id\": \"a\"}\nnot json\n", false, 0, 0},
        {"nothing", "  \n ", false, 0, 0},
        {"a number", "42", false, 0, 0},
    };
    for (const auto& c : cases) {
        // The second argument is the day of arrival, used for records whose own time gives none.
        const auto b = BatchReader::read(c.body, "2027-01-01");
        EXPECT_EQ(b.ok, c.ok) << c.what;
        EXPECT_EQ(b.events.size(), c.events) << c.what;
        EXPECT_EQ(b.refused, c.refused) << c.what;
        if (!c.ok) {
            EXPECT_FALSE(b.error.empty()) << c.what;
        }
    }
}

TEST(BatchReaderTest, TheColumnsComeFromTheRecord) {
    // Each record tests a different rule, and the checks below reach them by position: e[0] is id
    // "1", e[5] is id "6".
    const std::string body = R"({"player": "P", "events": [
        {"id": "1", "time": "2026-12-30T23:59:59.000Z", "session": "S", "type": "event", "name": "Level Completed",
         "parameters": {"Action": "12", "Shots": "2", "Stars": "2"}},
        {"id": "2", "time": "yesterday", "session": "S", "player": "Q", "type": "event", "name": "Level Started",
         "parameters": {"Action": "twelve"}},
        {"id": "3", "session": "S", "type": "event", "name": "Level Completed",
         "parameters": {"Action": 7, "Shots": "0", "Stars": "4"}},
        {"id": "4", "session": "T", "type": "event", "name": "Shop Opened", "parameters": {"Action": "5"}},
        {"id": "5", "session": "T", "type": "event", "name": "Ad Outcome",
         "parameters": {"kind": "rewarded", "outcome": "skipped"}},
        {"id": "6", "session": "T", "type": "event", "name": "Level Started", "parameters": {"Action": "-3"}}
    ]})";
    const auto b = BatchReader::read(body, "2027-01-01");
    ASSERT_TRUE(b.ok) << b.error;
    // Must stop the test on a wrong count, since the lines below index up to e[5].
    ASSERT_EQ(b.events.size(), 6u);
    const auto& e = b.events;
    EXPECT_EQ(e[0].day, "2026-12-30");
    EXPECT_EQ(e[0].player, "P") << "the batch's player";
    EXPECT_EQ(e[0].level, 12);
    EXPECT_EQ(e[0].shots, 2);
    EXPECT_EQ(e[0].stars, 2);
    EXPECT_EQ(e[1].day, "2027-01-01") << "a time that cannot be read: the day it arrived";
    EXPECT_EQ(e[1].player, "Q") << "the record's own player wins";
    EXPECT_FALSE(e[1].level.has_value()) << "an Action that is no number";
    EXPECT_EQ(e[2].level, 7) << "a JSON number is read too";
    // "0" is a readable number but no valid shot count, so the column stays empty.
    EXPECT_FALSE(e[2].shots.has_value());
    EXPECT_FALSE(e[2].stars.has_value()) << "stars are 1 to 3";
    // Its Action "5" would be read as a level in a level event; the name "Shop Opened" rules it
    // out.
    EXPECT_FALSE(e[3].level.has_value()) << "only level events carry a level";
    EXPECT_EQ(e[4].adKind, "rewarded");
    EXPECT_EQ(e[4].adOutcome, "skipped");
    // A level event whose Action is a number, but negative: "-3" gives no level.
    EXPECT_FALSE(e[5].level.has_value());
    EXPECT_NE(e[0].record.find("\"Shots\""), std::string::npos) << "the record is kept whole";

    // Neither the batch nor the record has a "player" here, so the batch's installId is taken
    // before the session S9.
    const auto install =
        BatchReader::read(R"({"installId": "I", "events": [{"id": "x", "session": "S9"}]})", "2027-01-01");
    EXPECT_EQ(install.events.at(0).player, "I") << "the game's SDK names the player by its installation";
    const auto noPlayer = BatchReader::read(R"([{"id": "x", "session": "S9"}])", "2027-01-01");
    EXPECT_EQ(noPlayer.events.at(0).player, "S9") << "without any player id the session stands for one";
}

}  // namespace
