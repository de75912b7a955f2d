// The level file format: reading an entry by position and by key, the checks that keep a damaged
// entry from being built, and the writer that produces the same format.

#include <gtest/gtest.h>

#include <functional>

#include "game/LevelFile.h"

using namespace tessaro;

namespace {

// The values are picked so that a mix-up shows: two maps of three and one tiles, one tile without
// a sprite name, obstacle lists of one and two entries, and positions that all differ. Tests below
// rely on these exact counts and numbers, such as the 14 generated names and the text [1.5,-2,90],
// so a change here has to be carried over to them.
LevelData sampleLevel() {
    LevelData d;
    d.tileMaps.resize(2);
    d.tileMaps[0].tiles = {{{-1, 0, 0}, "Tile_Blue"}, {{0, 0, 0}, "Tile_Blue"}, {{1, 2, 0}, std::nullopt}};
    d.tileMaps[1].tiles = {{{3, -4, 0}, "Tile_Green"}};
    d.strikerPosition = {0.5f, -3.25f, 0};
    d.targetPosition = {1, 4, 0};
    d.coinPosition = {-0.1f, 1.7f, 0};
    d.obstacles[0] = {{1.5f, -2, 90}};
    d.obstacles[1] = {{-1, 1, 0}, {2, 2, 45}};
    d.cameraSize = 8.5f;
    d.gridPosition = {0.5f, -1, 0};
    d.gridRotation = {0, 0, 15};
    d.gridScale = {0.9f, 0.9f, 1};
    return d;
}

// The generator starts from the same seed on each call, so each test gets an equal entry of its
// own with the same generated names, and may damage it without touching another test.
LevelJson sampleEntry() {
    std::mt19937_64 random(7);
    return LevelFile::WriteEntry(sampleLevel(), random);
}

// The names of an entry's two members are generated, so the pieces part is reached by its
// position, member 1. The result refers into the entry: writing to it changes the entry, and the
// entry must have at least two members.
LevelJson& pieces(LevelJson& entry) {
    return std::next(entry.begin(), 1).value();
}
// Goes down by position through two generated or unnamed levels: member 0 of the entry is the
// board part, and member 0 of that is the list of tile maps.
LevelJson& tileMapList(LevelJson& entry) {
    return entry.begin().value().begin().value();
}
// Two steps further down than tileMapList: the first map, then its first tile, which for
// sampleLevel() is the "Tile_Blue" in cell (-1,0,0).
LevelJson& firstTile(LevelJson& entry) {
    return tileMapList(entry).begin().value().begin().value();
}

// Rebuilds an object with one member renamed, keeping its place.
void renameMember(LevelJson& object, const std::string& from, const std::string& to) {
    // A new object is filled member by member because adding the new name to the old object would
    // put it at the end and shift the members behind the old one, and the reader counts positions.
    LevelJson out = LevelJson::object();
    for (auto& [k, v] : object.items()) out[k == from ? to : k] = v;
    object = out;
}

}  // namespace

// Writes and reads back without a text in between. The floats are compared exactly, with no
// tolerance, so a value like -0.1f has to come back as the very same float.
TEST(LevelFile, WrittenEntryReadsBackTheSameLevel) {
    LevelJson entry = sampleEntry();
    auto r = LevelFile::ReadEntry(entry);
    ASSERT_TRUE(r.data.has_value()) << r.errorText();
    const LevelData want = sampleLevel();
    const LevelData& got = *r.data;
    ASSERT_EQ(got.tileMaps.size(), 2u);
    // The sizes are asserted before the loops so that indexing with the wanted count cannot run
    // past what was read.
    for (size_t j = 0; j < 2; ++j) {
        ASSERT_EQ(got.tileMaps[j].tiles.size(), want.tileMaps[j].tiles.size());
        for (size_t k = 0; k < want.tileMaps[j].tiles.size(); ++k) {
            EXPECT_EQ(got.tileMaps[j].tiles[k].cell, want.tileMaps[j].tiles[k].cell);
            // The third tile of the first map has no sprite name, so this also covers a missing
            // name coming back as missing and not as an empty text.
            EXPECT_EQ(got.tileMaps[j].tiles[k].spriteName, want.tileMaps[j].tiles[k].spriteName);
        }
    }
    EXPECT_EQ(got.strikerPosition, want.strikerPosition);
    EXPECT_EQ(got.targetPosition, want.targetPosition);
    EXPECT_EQ(got.coinPosition, want.coinPosition);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(got.obstacles[i].size(), want.obstacles[i].size());
        for (size_t k = 0; k < want.obstacles[i].size(); ++k) {
            EXPECT_EQ(got.obstacles[i][k].x, want.obstacles[i][k].x);
            EXPECT_EQ(got.obstacles[i][k].y, want.obstacles[i][k].y);
            EXPECT_EQ(got.obstacles[i][k].rotation, want.obstacles[i][k].rotation);
        }
    }
    EXPECT_EQ(got.cameraSize, want.cameraSize);
    EXPECT_EQ(got.gridPosition, want.gridPosition);
    EXPECT_EQ(got.gridRotation, want.gridRotation);
    EXPECT_EQ(got.gridScale, want.gridScale);
    // Notes are remarks on odd values that the reader accepts, such as a sprite name that is a
    // number. What the writer produces must give none.
    EXPECT_TRUE(r.notes.empty());
}

TEST(LevelFile, WriterUsesTheFormatsTextForm) {
    LevelJson entry = sampleEntry();
    std::string text = LevelFile::Compact(entry);
    // This holds for the whole entry only because no sprite name in sampleLevel() contains a
    // space.
    EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos);
    // The pieces part holds its members in the fixed order, with whole numbers as integers.
    std::string p = LevelFile::Compact(pieces(entry));
    // rfind with position 0 looks at the start of the text only, so this is a "begins with" check.
    // The expected text stops after the opening brace of the obstacle lists because a generated
    // name follows there.
    EXPECT_EQ(
        p.rfind(R"({"StrikerPosition":[0.5,-3.25,0],"TargetPosition":[1,4,0],"CoinPosition":[-0.1,1.7,0],)"
                R"("ObstacleArr":{)",
                0),
        0u)
        << p;
    // The search starts at the colon, since the name before it is generated. The closing brace at
    // the end shows that the first list holds this one obstacle and no more.
    EXPECT_NE(p.find(R"(:[1.5,-2,90]})"), std::string::npos) << p;
    // The final brace closes the pieces part, so "GridScale" is shown to be the last member.
    EXPECT_NE(
        p.find(
            R"("CameraSize":8.5,"GridPosition":[0.5,-1,0],"GridRotation":[0,0,15],"GridScale":[0.9,0.9,1]})"),
        std::string::npos)
        << p;
    EXPECT_EQ(LevelFile::Compact(firstTile(entry)), R"({"Position":[-1,0,0],"SpriteName":"Tile_Blue"})");

    // Every generated name is a fresh lower-case identifier of the 8-4-4-4-12 form.
    // Checked by hand: GCC 12 warns inside the regex library once it is optimised.
    auto isGuid = [](const std::string& k) {
        // The length is checked first, so k[14] and k[19] are within the text. Index 14 opens the
        // third group and holds the version digit 4; index 19 opens the fourth group and holds the
        // variant digit, one of 8, 9, a and b.
        if (k.size() != 36 || k[14] != '4' || std::string("89ab").find(k[19]) == std::string::npos)
            return false;
        // Groups of 8, 4, 4, 4 and 12 digits with four dashes make 36 characters, which puts the
        // dashes at 8, 13, 18 and 23. An upper-case hex digit fails too.
        for (size_t i = 0; i < k.size(); ++i) {
            bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            if (dash ? k[i] != '-' : !((k[i] >= '0' && k[i] <= '9') || (k[i] >= 'a' && k[i] <= 'f')))
                return false;
        }
        return true;
    };
    // One set serves the whole recursive walk, so a name used twice is found even when the two
    // uses lie at different depths.
    std::set<std::string> names;
    // A std::function is used because the lambda has to call itself by name. The walk ends at a
    // value that is no object: a number, a text, a null or the array of a vector.
    std::function<void(const LevelJson&)> collect = [&](const LevelJson& j) {
        if (!j.is_object()) return;
        for (auto& [k, v] : j.items()) {
            // These are the fixed member names of the format. A key outside this list counts as
            // generated and must pass isGuid.
            bool named = k == "Position" || k == "SpriteName" || k == "StrikerPosition" ||
                         k == "TargetPosition" || k == "CoinPosition" || k == "ObstacleArr" ||
                         k == "CameraSize" || k == "GridPosition" || k == "GridRotation" || k == "GridScale";
            if (!named) {
                EXPECT_TRUE(isGuid(k)) << k;
                EXPECT_TRUE(names.insert(k).second) << "repeated name " << k;
            }
            // The walk also goes below the fixed names, because "ObstacleArr" holds generated
            // ones.
            collect(v);
        }
    };
    collect(entry);
    // The sum is 14: the board and pieces parts, the map list, two maps, 3 + 1 tiles, two obstacle
    // lists and 1 + 2 obstacles.
    EXPECT_EQ(names.size(),
              2u /*entry*/ + 1 /*board*/ + 2 /*maps*/ + 4 /*tiles*/ + 2 /*lists*/ + 3 /*obstacles*/);
}

// Number has to work from the float itself. Widened to double first, 0.1f would print as
// 0.10000000149011612 and not as 0.1.
TEST(LevelFile, NumbersAreTheShortestTextOfTheFloat) {
    struct Case {
        float value;
        const char* text;
    };
    // A whole number gets no ".0", 0.001 is not written with an exponent, and negative zero loses
    // its sign.
    const Case cases[] = {{0, "0"},        {-2, "-2"},       {1.5f, "1.5"}, {0.1f, "0.1"},
                          {-3.7f, "-3.7"}, {1e-3f, "0.001"}, {-0.0f, "0"}};
    for (const auto& c : cases) EXPECT_EQ(LevelFile::Number(c.value).dump(), c.text) << c.value;
}

// Truncation and rounding down differ below zero: -1.7 becomes -1, where rounding down would give
// -2, and -0.5 becomes 0.
TEST(LevelFile, CellsAreTruncatedTowardZero) {
    LevelJson entry = sampleEntry();
    struct Case {
        LevelJson position;
        engine::Vec3i cell;
    };
    const Case cases[] = {
        {{2.9, -1.7, 0}, {2, -1, 0}},
        {{-0.5, 0.99, 3.2}, {0, 0, 3}},
        {{4}, {4, 0, 0}},  // a missing element reads as 0
        {LevelJson::array(), {0, 0, 0}},
        {nullptr, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // One entry serves all the cases, since each case overwrites the same member and leaves
        // nothing behind for the next.
        firstTile(entry)["Position"] = c.position;
        auto r = LevelFile::ReadEntry(entry);
        ASSERT_TRUE(r.data) << r.errorText();
        EXPECT_EQ(r.data->tileMaps[0].tiles[0].cell, c.cell) << c.position.dump();
    }
    // Here the member is gone altogether, not null as in the last case, and the cell still reads
    // as (0,0,0).
    firstTile(entry).erase("Position");
    auto r = LevelFile::ReadEntry(entry);
    ASSERT_TRUE(r.data) << r.errorText();
    EXPECT_EQ(r.data->tileMaps[0].tiles[0].cell, (engine::Vec3i{0, 0, 0}));
}

// Null is the plain way to ask for no tile and leaves no note. A number or an array also gives no
// tile, but the reader leaves one note about it, and the level still loads.
TEST(LevelFile, SpriteNameThatIsNoTextAsksForNoTile) {
    struct Case {
        LevelJson name;
        bool noted;
    };
    const Case cases[] = {{nullptr, false}, {42, true}, {LevelJson::array({"Tile_Blue"}), true}};
    for (const auto& c : cases) {
        LevelJson entry = sampleEntry();
        firstTile(entry)["SpriteName"] = c.name;
        auto r = LevelFile::ReadEntry(entry);
        ASSERT_TRUE(r.data) << r.errorText();
        EXPECT_FALSE(r.data->tileMaps[0].tiles[0].spriteName.has_value());
        EXPECT_EQ(r.notes.size(), c.noted ? 1u : 0u) << c.name.dump();
    }
}

// Positions count from 0: the three piece positions are members 0 to 2, the obstacle lists member
// 3 and the camera size member 4.
TEST(LevelFile, MembersThreeAndFourAreTakenByPositionWhateverTheirKeys) {
    LevelJson entry = sampleEntry();
    renameMember(pieces(entry), "ObstacleArr", "Walls");
    renameMember(pieces(entry), "CameraSize", "Zoom");
    auto r = LevelFile::ReadEntry(entry);
    ASSERT_TRUE(r.data) << r.errorText();
    EXPECT_EQ(r.data->cameraSize, 8.5f);
    EXPECT_EQ(r.data->obstacles[0].size(), 1u);
    EXPECT_EQ(r.data->obstacles[1].size(), 2u);

    // Keys alone do not help when the positions hold something else.
    LevelJson swapped = sampleEntry();
    LevelJson& p = pieces(swapped);
    // All the right names are there, but with the camera size and the obstacle lists changed
    // round. The reader then finds the number 8.5 at position 3, where it wants an object.
    LevelJson reordered = LevelJson::object();
    for (const char* k : {"StrikerPosition", "TargetPosition", "CoinPosition", "CameraSize", "ObstacleArr",
                          "GridPosition", "GridRotation", "GridScale"})
        reordered[k] = p[k];
    p = reordered;
    auto bad = LevelFile::ReadEntry(swapped);
    EXPECT_FALSE(bad.data);
    EXPECT_NE(bad.errorText().find("member 3 of the pieces part (the obstacle lists) is a JSON number"),
              std::string::npos)
        << bad.errorText();
}

TEST(LevelFile, EmptyListsAndMissingKeyedVectorsAreFine) {
    LevelJson entry = sampleEntry();
    // Only the contents of the two lists are emptied. The lists themselves must stay, as an entry
    // with a single obstacle list is refused.
    for (auto& [k, list] : pieces(entry)["ObstacleArr"].items()) list = LevelJson::object();
    tileMapList(entry) = LevelJson::object();
    // A keyed member missing reads as zero; renaming keeps the positions of the others.
    renameMember(pieces(entry), "StrikerPosition", "Unused");
    // "GridRotation" is member 6, behind those read by position, so it can be erased outright.
    // Erasing "StrikerPosition", member 0, would move the obstacle lists from position 3 to 2.
    pieces(entry).erase("GridRotation");
    auto r = LevelFile::ReadEntry(entry);
    ASSERT_TRUE(r.data) << r.errorText();
    EXPECT_TRUE(r.data->tileMaps.empty());
    EXPECT_TRUE(r.data->obstacles[0].empty());
    EXPECT_TRUE(r.data->obstacles[1].empty());
    EXPECT_EQ(r.data->strikerPosition, (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(r.data->gridRotation, (engine::Vec3{0, 0, 0}));
}

TEST(LevelFile, DamagedEntriesAreRefusedWithTheReason) {
    // The error is a fragment that errorText() must contain, so a case does not pin down the whole
    // message.
    struct Case {
        const char* what;
        std::function<void(LevelJson&)> damage;
        const char* error;
    };
    const Case cases[] = {
        {"entry not an object", [](LevelJson& e) { e = LevelJson::array(); }, "the entry is a JSON array"},
        {"no pieces part", [](LevelJson& e) { e.erase(std::next(e.begin(), 1).key()); },
         "the entry has no member 1 (the pieces part)"},
        {"empty entry", [](LevelJson& e) { e = LevelJson::object(); },
         "the entry has no member 0 (the board part)"},
        {"board without list", [](LevelJson& e) { e.begin().value() = LevelJson::object(); },
         "the tile map list (member 0 of the board part) is missing"},
        {"pieces part cut after member 3",
         [](LevelJson& e) {
             // Erases member 4 again and again until members 0 to 3 are left, so the camera size
             // is the first one missing.
             LevelJson& p = pieces(e);
             while (p.size() > 4) p.erase(std::next(p.begin(), 4).key());
         },
         "the pieces part has no member 4 (the camera size)"},
        {"pieces part cut after member 2",
         [](LevelJson& e) {
             // One member fewer than in the case before: the obstacle lists and the camera size
             // are both gone, and the message has to name member 3.
             LevelJson& p = pieces(e);
             while (p.size() > 3) p.erase(std::next(p.begin(), 3).key());
         },
         "the pieces part has no member 3 (the obstacle lists)"},
        {"one obstacle list",
         [](LevelJson& e) {
             LevelJson& l = pieces(e)["ObstacleArr"];
             l.erase(std::next(l.begin(), 1).key());
         },
         "the obstacle lists have no member 1"},
        {"camera size 0", [](LevelJson& e) { pieces(e)["CameraSize"] = 0; }, "the camera size is 0"},
        {"camera size 1e9", [](LevelJson& e) { pieces(e)["CameraSize"] = 1e9; }, "the camera size is 1e+09"},
        {"camera size text", [](LevelJson& e) { pieces(e)["CameraSize"] = "8"; },
         "is a JSON string, not a number"},
        {"camera size beyond float", [](LevelJson& e) { pieces(e)["CameraSize"] = 1e39; },
         "which is not a finite number"},
        {"grid scale 0",
         [](LevelJson& e) {
             // A single zero among the three components is enough for the scale to be refused.
             pieces(e)["GridScale"] = {1, 0, 1};
         },
         "\"GridScale\" is [1,0,1]"},
        {"grid scale missing", [](LevelJson& e) { pieces(e).erase("GridScale"); },
         "\"GridScale\" is [0,0,0] (missing)"},
        {"absurd position",
         [](LevelJson& e) {
             pieces(e)["CoinPosition"] = {1e7, 0, 0};
         },
         "\"CoinPosition\" x is 1e+07, beyond the limit"},
        {"position not a vector", [](LevelJson& e) { pieces(e)["StrikerPosition"] = "0,0,0"; },
         "\"StrikerPosition\" is a JSON string"},
        {"vector element not a number",
         [](LevelJson& e) {
             // A null standing inside a vector is an error, unlike an element that is left out,
             // which the cell test above shows reading as 0.
             pieces(e)["GridRotation"] = {0, nullptr, 0};
         },
         "\"GridRotation\" y is a JSON null"},
        {"absurd cell",
         [](LevelJson& e) {
             // 3e9 is above 2147483647, the largest 32-bit int. The message counts maps and tiles
             // from 1, whereas the obstacle lists below are counted from 0.
             firstTile(e)["Position"] = {3e9, 0, 0};
         },
         "tile map 1 tile 1 \"Position\" x is 3e+09"},
        {"tile not an object", [](LevelJson& e) { tileMapList(e).begin().value().begin().value() = 5; },
         "tile map 1 tile 1 is a JSON number"},
        {"obstacle not a vector",
         [](LevelJson& e) { pieces(e)["ObstacleArr"].begin().value().begin().value() = LevelJson::object(); },
         "obstacle list 0 entry 1 is a JSON object"},
    };
    // Each case damages a fresh entry, so one kind of damage cannot hide behind another.
    for (const auto& c : cases) {
        LevelJson entry = sampleEntry();
        c.damage(entry);
        auto r = LevelFile::ReadEntry(entry);
        EXPECT_FALSE(r.data.has_value()) << c.what;
        EXPECT_NE(r.errorText().find(c.error), std::string::npos) << c.what << ": " << r.errorText();
    }
}

// These are refused while the text is parsed: a text cut short, a root that is no object, NaN,
// which JSON does not have, and 1e999, which is too large for a double. A missing level is found
// only later, by Read.
TEST(LevelFile, FileLevelProblems) {
    std::string error;
    EXPECT_FALSE(LevelFile::Parse(R"({"Level1": {)", error));
    EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
    EXPECT_FALSE(LevelFile::Parse(R"([1,2])", error));
    EXPECT_NE(error.find("root is a JSON array"), std::string::npos) << error;
    EXPECT_FALSE(LevelFile::Parse(R"({"Level1": NaN})", error));
    EXPECT_FALSE(LevelFile::Parse(R"({"Level1": 1e999})", error));

    auto root = LevelFile::Parse(R"({"Level1":{}})", error);
    ASSERT_TRUE(root);
    auto missing = LevelFile::Read(*root, "Level2");
    EXPECT_FALSE(missing.data);
    EXPECT_EQ(missing.errorText(), "the level file has no entry \"Level2\"");
}

// "Level2" is put twice to show that its value is replaced, even by one of another type, and that
// the member is neither repeated nor moved behind "Level3". The unknown "Level9" goes to the end.
TEST(LevelFile, PutReplacesInPlaceAndAppendsNewLevels) {
    std::string error;
    auto root = LevelFile::Parse(R"({"Level1":1,"Level2":2,"Level3":3})", error);
    ASSERT_TRUE(root);
    LevelFile::Put(*root, "Level2", "two");
    LevelFile::Put(*root, "Level2", "again");
    LevelFile::Put(*root, "Level9", 9);
    EXPECT_EQ(LevelFile::Compact(*root), R"({"Level1":1,"Level2":"again","Level3":3,"Level9":9})");
}

// ParseOnly keeps one level but must judge the whole text as Parse does. Damage in "Level2" makes
// it fail even where "Level1" is sound, whether it comes before or after the wanted entry.
TEST(LevelFile, ReadingOneLevelAgreesWithReadingTheWholeFile) {
    const char* texts[] = {
        R"({"Level1":{"a":[1,{"b":null}],"c":{"d":[[2.5,-3],[]]}},"Level2":{"x":1},"Level3":[true,"s"]})",
        R"({"Level2":5,"Level1":"text"})",
        R"({"Level1":{"a":1},"Level1":{"b":2},"Level2":0})",  // a repeated name: the last value
        R"({"Level2":{}})",
        R"({})",
        R"({"Level1":{"a":1},"Level2":{"b":)",
        R"({"Level2":1e999,"Level1":{}})",
        R"({"Level1":{}} trailing)",
        R"([{"Level1":{}}])",
        R"("Level1")",
        R"(7)",
        "",
    };
    for (const char* text : texts) {
        std::string wholeError, oneError;
        auto whole = LevelFile::Parse(text, wholeError);
        auto one = LevelFile::ParseOnly(text, "Level1", oneError);
        ASSERT_EQ(whole.has_value(), one.has_value()) << text << "\n" << wholeError << "\n" << oneError;
        if (!whole) {
            // Only the first 30 characters of the whole-file error have to open the other message;
            // the wording may differ after that.
            EXPECT_EQ(oneError.rfind(wholeError.substr(0, 30), 0), 0u) << text << "\n"
                                                                       << wholeError << "\n"
                                                                       << oneError;
            continue;
        }
        // The expected root holds the wanted entry alone. Where the text lacks "Level1", as in
        // {"Level2":{}}, the result is an empty object and no error; where the name is repeated,
        // it is {"b":2}.
        LevelJson expected = LevelJson::object();
        if (whole->contains("Level1")) expected["Level1"] = (*whole)["Level1"];
        EXPECT_EQ(*one, expected) << text;
    }
}
