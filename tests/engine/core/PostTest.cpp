// Engine::post: functions handed over from other threads run on the main thread at the beginning
// of the next frame, in the order each thread posted them, none lost; and the random identifiers.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/RandomId.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {
class StartProbe : public ComponentOf<StartProbe> {
  public:
    std::vector<std::string>* trace = nullptr;
    void start() override { trace->push_back("start"); }
};
}  // namespace

TEST(Post, FunctionsFromManyThreadsRunOnTheMainThreadNextFrameInOrder) {
    testing_support::TestEngine t;
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    {
        std::vector<std::jthread> threads;
        for (int k = 0; k < kThreads; ++k)
            threads.emplace_back([&, k] {
                for (int i = 0; i < kEach; ++i)
                    t->post([&, k, i] {
                        if (!t->isMainThread()) ++offMain;
                        seen[static_cast<size_t>(k)].push_back(i);
                    });
            });
    }
    bool onOther = true;
    std::jthread([&] { onOther = t->isMainThread(); }).join();
    EXPECT_FALSE(onOther);
    EXPECT_TRUE(t->isMainThread());
    for (auto& s : seen) EXPECT_TRUE(s.empty()) << "nothing runs before the next frame";
    t->frame();
    EXPECT_EQ(offMain.load(), 0);
    for (auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(s[static_cast<size_t>(i)], i);
    }
}

TEST(Post, RunsAtTheBeginPhaseAndPostsMadeWhileRunningWaitAFrame) {
    testing_support::TestEngine t;
    std::vector<std::string> trace;
    auto& probe = t->createObject("P").addComponent<StartProbe>();
    probe.trace = &trace;
    t->post([&] {
        trace.push_back("posted");
        t->post([&] { trace.push_back("posted later"); });
    });
    t->frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"posted", "start"})) << "before the start hooks";
    t->frame();
    EXPECT_EQ(trace.back(), "posted later");
}

TEST(Post, WaitingFunctionsAreDroppedUnrunWithTheEngine) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> alive = token;
    bool ran = false;
    {
        testing_support::TestEngine t;
        t->post([token, &ran] { ran = true; });
        token.reset();
        EXPECT_FALSE(alive.expired());
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(alive.expired()) << "the captured state is released";
}

TEST(RandomId, UuidsHaveTheirFormAndDifferEveryTime) {
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = randomUuid();
        ASSERT_TRUE(isUuidText(id)) << id;
        EXPECT_EQ(id[14], '4');
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 1000u);
    for (const char* bad : {"", "0123456789abcdef0123456789abcdef", "0123456-89ab-cdef-0123-456789abcdef0",
                            "01234567-89AB-cdef-0123-456789abcdef", "01234567+89ab-cdef-0123-456789abcdef"})
        EXPECT_FALSE(isUuidText(bad)) << bad;
    EXPECT_EQ(randomHex(5).size(), 5u);
    // Not the engine's seeded numbers: two engines with the same seed still get different ids.
    EXPECT_NE(randomHex(32), randomHex(32));
}
