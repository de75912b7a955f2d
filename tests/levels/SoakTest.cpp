// Soak: every level played through its solution twice over in one headless run of the real
// executable, the resident memory sampled after each level. The run must finish, log no error, and
// hold its memory: from the first level to the last the resident set may grow by less than 5 MiB
// (what a level leaves behind, times 119, would show far above that). It prints its samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "levels/GameScriptRun.h"
#include "progress/LevelSelector.h"
#include "support/TestEngine.h"
#include "tools/levels/Playthrough.h"

using nlohmann::json;
using namespace tessaro::levels;
using testing_support::shippedSolutions;

namespace {

constexpr int kRounds = 2;
constexpr long long kGrowthLimitKiB = 5 * 1024;
const json kSettings = {{"development_build", "off"}, {"analytics_ingest_url", ""}, {"ads_fill_rate", 0.0}};

// Under AddressSanitizer freed memory waits in a quarantine of up to 256 MiB before it is used
// again, so the resident set grows with every allocation whether anything leaks or not: the game
// run here gets no quarantine (the other runs of the suite keep it for use-after-free).
void withoutQuarantine() {
#ifdef __SANITIZE_ADDRESS__
    const char* given = std::getenv("ASAN_OPTIONS");
    std::string options = given && *given ? std::string(given) + ":" : std::string();
    options += "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
#endif
}

}  // namespace

TEST(Soak, EveryLevelTwiceOverHoldsItsMemory) {
    const int levels = tessaro::LevelSelector::numberOfLevels;
    std::string error;
    json script = PlaythroughScript(shippedSolutions(),
                                    {.levels = levels, .rounds = kRounds, .sampleMemory = true}, error);
    ASSERT_TRUE(error.empty()) << error;
    testing_support::TempDir dir;
    withoutQuarantine();
    auto r = testing_support::runGameScript(script, dir.path(), kSettings);
    ASSERT_EQ(r.code, 0) << r.errors.substr(r.errors.size() > 4000 ? r.errors.size() - 4000 : 0);
    ASSERT_TRUE(r.state.is_object()) << r.out;

    // No error in the log, nor anything else on standard error that says so.
    for (auto& line : r.state["log"]) EXPECT_NE(line.value("kind", ""), "error") << line.dump();
    EXPECT_EQ(r.errors.find("[error]"), std::string::npos);
    EXPECT_EQ(r.state["values"]["SELECTED_LEVEL"], 1) << "the run did not come back to level 1";

    const json& samples = r.state["memory"];
    ASSERT_TRUE(samples.is_array());
    ASSERT_EQ(samples.size(), static_cast<size_t>(levels * kRounds));
    EXPECT_EQ(samples.front()["label"], "Level1 round 1");
    EXPECT_EQ(samples.back()["label"],
              "Level" + std::to_string(levels) + " round " + std::to_string(kRounds));
    long long first = samples.front()["residentKiB"], last = samples.back()["residentKiB"], peak = 0;
    for (auto& s : samples) peak = std::max(peak, s["residentKiB"].get<long long>());
    std::printf(
        "resident memory: first level %lld KiB, last level %lld KiB, growth %lld KiB, peak %lld KiB\n", first,
        last, last - first, peak);
    for (size_t i = 0; i < samples.size(); i += static_cast<size_t>(levels) / 4)
        std::printf("  %-16s %lld KiB\n", samples[i]["label"].get<std::string>().c_str(),
                    samples[i]["residentKiB"].get<long long>());
    EXPECT_LT(last - first, kGrowthLimitKiB);
}
