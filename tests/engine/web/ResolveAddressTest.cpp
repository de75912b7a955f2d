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
