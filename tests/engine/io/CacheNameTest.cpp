// CacheName: names from outside text either stay a plain file name directly inside the cache
// folder or are refused with a reason.
#include <gtest/gtest.h>

#include "engine/io/CacheName.h"

using engine::CacheName;
namespace fs = std::filesystem;

namespace {

struct NameCase {
    std::string name;
    bool safe;
};

class CacheNameCases : public ::testing::TestWithParam<NameCase> {};

TEST_P(CacheNameCases, AcceptsPlainNamesAndRefusesTheRest) {
    const NameCase& c = GetParam();
    const fs::path folder = "/data/MoreApps/Thumbs";
    std::string why;
    auto file = CacheName::resolve(folder, c.name, &why);
    EXPECT_EQ(file.has_value(), c.safe) << why;
    EXPECT_EQ(why.empty(), c.safe);
    if (file) {
        EXPECT_EQ(file->parent_path(), folder);
        EXPECT_EQ(file->filename().string(), c.name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, CacheNameCases,
    ::testing::Values(NameCase{"icon.png", true}, NameCase{"Moi Ce Jeu (2).PNG", true}, NameCase{"...", true},
                      NameCase{".hidden", true}, NameCase{"ümlaut.png", true},
                      NameCase{std::string(CacheName::kMaxLength, 'a'), true}, NameCase{"", false},
                      NameCase{".", false}, NameCase{"..", false}, NameCase{"../x", false},
                      NameCase{"a/b", false}, NameCase{"/etc/passwd", false}, NameCase{"a\\..\\b", false},
                      NameCase{std::string("a\0b", 3), false}, NameCase{"line\nbreak", false},
                      NameCase{"del\x7f", false}, NameCase{std::string(300, 'a'), false},
                      NameCase{std::string(CacheName::kMaxLength + 1, 'a'), false}));

TEST(CacheName, LastSegmentOfAddresses) {
    EXPECT_EQ(CacheName::lastSegment("http://h/icons/game.png"), "game.png");
    EXPECT_EQ(CacheName::lastSegment("game.png"), "game.png");
    EXPECT_EQ(CacheName::lastSegment("http://h/icons/"), "");
    EXPECT_EQ(CacheName::lastSegment("http://h/icons/.."), "..");
}

}  // namespace
