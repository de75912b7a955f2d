// The driver's bundle step: a scene bundle file opened as the game does, its scene then loaded by
// name; a refused bundle fails the step with the reason.
#include <gtest/gtest.h>

#include "app/ScriptDriver.h"
#include "engine/bundle/BundleAutomation.h"
#include "engine/bundle/ZipArchive.h"
#include "engine/core/AtomicFile.h"
#include "support/TestEngine.h"

using nlohmann::json;

TEST(BundleStep, OpensASceneBundleForALaterLoad) {
    testing_support::TestEngine t;
    tessaro::app::ScriptDriver driver(*t);
    engine::AddBundleAutomation(*t, driver);
    engine::ZipWriter zip;
    zip.add("manifest.json", R"({"name": "b", "kind": "scenes", "scenes": ["s.json"]})");
    zip.add("s.json", R"({"name": "FromBundle", "objects": [{"name": "Thing"}]})");
    const auto file = t.dir.path() / "b.bundle";
    ASSERT_TRUE(engine::writeFileAtomically(file, zip.finish()));
    ASSERT_TRUE(engine::writeFileAtomically(t.dir.path() / "bad.bundle", "not a zip"));

    std::string failure;
    json ok = json::array({{{"bundle", file.string()}}, {{"load", "FromBundle"}}});
    ASSERT_EQ(driver.run(ok, failure), 0) << failure;
    EXPECT_EQ(driver.state()["scene"], "FromBundle");
    EXPECT_TRUE(t->find("Thing"));

    for (const auto& [step, says] : std::vector<std::pair<json, std::string>>{
             {{{"bundle", (t.dir.path() / "bad.bundle").string()}}, "step 0 (bundle): bundle '"},
             {{{"bundle", (t.dir.path() / "bad.bundle").string()}}, "refused: not a ZIP archive"},
             {{{"bundle", 3}}, "needs the path of a bundle file"}}) {
        EXPECT_EQ(driver.run(json::array({step}), failure), 1);
        EXPECT_NE(failure.find(says), std::string::npos) << failure;
    }
}
