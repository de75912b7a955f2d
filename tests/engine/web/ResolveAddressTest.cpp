// Links found in a page are made absolute against the page's address the way browsers do.
#include <gtest/gtest.h>

#include "engine/web/Address.h"

namespace {

struct Case {
    const char* reference;
    const char* resolved;
};

class ResolveAddress : public ::testing::TestWithParam<Case> {};

TEST_P(ResolveAddress, AgainstAPageInAFolder) {
    EXPECT_EQ(engine::resolveAddress("http://127.0.0.1:8765/moreapps/pages/orbithop.html?x=1#top",
                                     GetParam().reference),
              GetParam().resolved);
}

INSTANTIATE_TEST_SUITE_P(
    References, ResolveAddress,
    ::testing::Values(Case{"back.html", "http://127.0.0.1:8765/moreapps/pages/back.html"},
                      Case{"  index.html ", "http://127.0.0.1:8765/moreapps/pages/index.html"},
                      Case{"../icons/a.png", "http://127.0.0.1:8765/moreapps/icons/a.png"},
                      Case{"../../../../x", "http://127.0.0.1:8765/x"},
                      Case{"./a/./b/../c?q=1#f", "http://127.0.0.1:8765/moreapps/pages/a/c?q=1#f"},
                      Case{"/top.html", "http://127.0.0.1:8765/top.html"},
                      Case{"//cdn.example.org/y.js", "http://cdn.example.org/y.js"},
                      Case{"?page=2", "http://127.0.0.1:8765/moreapps/pages/orbithop.html?page=2"},
                      Case{"#rules", "http://127.0.0.1:8765/moreapps/pages/orbithop.html?x=1#rules"},
                      Case{"https://play.google.com/store/apps/details?id=a&referrer=b",
                           "https://play.google.com/store/apps/details?id=a&referrer=b"},
                      Case{"market://details?id=a", "market://details?id=a"},
                      Case{"", "http://127.0.0.1:8765/moreapps/pages/orbithop.html?x=1"}));

TEST(ResolveAddressOfAHost, WithoutAPath) {
    EXPECT_EQ(engine::resolveAddress("http://h", "a.html"), "http://h/a.html");
    EXPECT_EQ(engine::resolveAddress("http://h/", ".."), "http://h/");
}

}  // namespace

namespace {

struct Encoding {
    const char* address;
    const char* encoded;
};

class EncodeAddress : public ::testing::TestWithParam<Encoding> {};

TEST_P(EncodeAddress, EncodesWhatMayNotAppearOnceAndNothingElse) {
    const std::string once = engine::encodeAddress(GetParam().address);
    EXPECT_EQ(once, GetParam().encoded);
    EXPECT_EQ(engine::encodeAddress(once), once) << "a second pass changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, EncodeAddress,
    ::testing::Values(Encoding{"http://h:1/Levels/My Pack.json", "http://h:1/Levels/My%20Pack.json"},
                      Encoding{"http://h/demo assets.bundle?v=1 2", "http://h/demo%20assets.bundle?v=1%202"},
                      Encoding{"http://h/a%20b/c%2Fd", "http://h/a%20b/c%2Fd"},
                      Encoding{"http://h/100%/50%zz", "http://h/100%25/50%25zz"},
                      Encoding{"http://h/%4", "http://h/%254"},
                      Encoding{"http://h/caf\xc3\xa9<\"|>", "http://h/caf%C3%A9%3C%22%7C%3E"},
                      Encoding{"http://h/a\tb\x7f", "http://h/a%09b%7F"},
                      Encoding{"http://h/p#frag ment", "http://h/p#frag ment"},
                      Encoding{"http://user@h b/x", "http://user@h b/x"},
                      Encoding{"https://h?q=a b", "https://h?q=a%20b"}, Encoding{"http://h", "http://h"},
                      Encoding{"https://play.google.com/store/apps/details?id=a&referrer=utm_source%3DX",
                               "https://play.google.com/store/apps/details?id=a&referrer=utm_source%3DX"}));

}  // namespace
