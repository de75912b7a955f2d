// The plugin root: one surviving instance whose services a second root leaves untouched, routines
// run on the root, the web view's close handed over from other threads once per frame, the
// resources' templates and child lookups, the canvas search, the configuration from settings, and
// the order in which the services are made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/ui/Canvas.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginResources.h"
#include "plugin/TobrelPluginConfig.h"
#include "plugin/moreapps/MoreAppsThumb.h"
#include "scenes/PluginRoot.h"
#include "sdk/overlay/SystemOverlay.h"
#include "support/TestEngine.h"

using namespace TobrelPlugin;
using testing_support::TestEngine;

namespace {

class Marker : public engine::ComponentOf<Marker> {
  public:
    bool started = false;
    void start() override { started = true; }
};

/// Scenes "First" and "Second", each with a plugin root and one object of its own.
void addRootScenes(engine::Engine& e) {
    e.scenes().add("First", 0, [](engine::Engine& en) {
        tessaro::AddPluginRoot(en);
        en.createObject("FirstThing");
    });
    e.scenes().add("Second", 1, [](engine::Engine& en) {
        tessaro::AddPluginRoot(en).addComponent<Marker>();
        en.createObject("SecondThing");
    });
}

std::vector<engine::GameObject*> roots(engine::Engine& e) {
    std::vector<engine::GameObject*> out;
    for (auto* o : e.allObjects())
        if (o->getComponent<PluginManager>()) out.push_back(o);
    return out;
}

}  // namespace

TEST(PluginRoot, FirstRootSurvivesAndASecondOneRemovesItselfLeavingTheServicesAlone) {
    TestEngine t;
    addRootScenes(*t);
    EXPECT_FALSE(PluginManager::IsReady());
    EXPECT_EQ(PluginManager::Instance(), nullptr);
    t->config().set("development_build", "on");
    ASSERT_TRUE(t->loadSceneNow("First"));
    PluginManager* first = PluginManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(PluginManager::IsReady());
    EXPECT_TRUE(PluginManager::IsDebugBuild);
    EXPECT_EQ(first->gameObject().sceneId(), engine::Engine::kSurvivorScene);
    EXPECT_EQ(first->Resources.get(), first->gameObject().getComponent<PluginResources>());
    MoreApps::MoreAppsThumb* thumb = first->moreAppsThumb();
    ASSERT_NE(thumb, nullptr);

    // The newcomer takes the flag (every root does), then goes before its scene starts.
    t->config().set("development_build", "off");
    ASSERT_TRUE(t->loadSceneNow("Second"));
    EXPECT_FALSE(PluginManager::IsDebugBuild);
    auto list = roots(*t);
    ASSERT_EQ(list.size(), 1u) << "the duplicate is destroyed within the scene load";
    EXPECT_EQ(list[0], &first->gameObject());
    EXPECT_EQ(PluginManager::Instance(), first);
    EXPECT_EQ(first->moreAppsThumb(), thumb) << "services untouched";
    t->frame();
    EXPECT_NE(t->find("SecondThing"), nullptr);
    EXPECT_EQ(t->find("FirstThing"), nullptr);
    EXPECT_EQ(t->findObjectOfType<Marker>(true), nullptr) << "nothing of the duplicate ever started";

    ASSERT_TRUE(t->loadSceneNow("First"));
    EXPECT_EQ(PluginManager::Instance(), first);
    EXPECT_EQ(roots(*t).size(), 1u);
}

TEST(PluginRoot, RunAsCoroutineRunsTheActionBeforeItReturnsAndEndsAFrameLater) {
    TestEngine t;
    addRootScenes(*t);
    ASSERT_TRUE(t->loadSceneNow("First"));
    PluginManager& root = *PluginManager::Instance();
    int calls = 0;
    const engine::RoutineId id = root.RunAsCoroutine([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(t->routines().isRunning(id));
    t->frame();
    EXPECT_FALSE(t->routines().isRunning(id));
    EXPECT_EQ(calls, 1);
    // Routines on the root outlive scene loads.
    const engine::RoutineId later = root.startRoutine([](int& n) -> engine::Routine {
        co_await engine::WaitSeconds{0.5f};
        ++n;
    }(calls));
    ASSERT_TRUE(t->loadSceneNow("Second"));
    t->runFrames(31);
    EXPECT_FALSE(t->routines().isRunning(later));
    EXPECT_EQ(calls, 2);
}

TEST(PluginRoot, WebViewClosesFromOtherThreadsAreRaisedOncePerFrame) {
    TestEngine t;
    addRootScenes(*t);
    ASSERT_TRUE(t->loadSceneNow("First"));
    PluginManager& root = *PluginManager::Instance();
    auto& flag = root.moreAppsThumb()->moreAppsClose;

    // Without a handler the flag is cleared and nothing is raised; a later handler does not see it.
    flag = true;
    t->frame();
    EXPECT_FALSE(flag.load());
    std::vector<bool> raised;
    const int id = root.webViewClosed.add([&](bool status) { raised.push_back(status); });
    t->frame();
    EXPECT_TRUE(raised.empty());

    // Many closes from the callback thread within one frame: one event, always true.
    std::jthread([&] {
        for (int i = 0; i < 100; ++i) flag = true;
    }).join();
    t->frame();
    EXPECT_EQ(raised, std::vector<bool>{true});
    t->runFrames(3);
    EXPECT_EQ(raised.size(), 1u);
    flag = true;
    t->frame();
    EXPECT_EQ(raised.size(), 2u);

    root.webViewClosed.remove(id);
    flag = true;
    t->frame();
    EXPECT_EQ(raised.size(), 2u);
    EXPECT_FALSE(flag.load());
}

TEST(PluginRoot, ResourcesDeactivateTheTemplatesAndFindChildrenByPath) {
    TestEngine t;
    t->scenes().add("WithTemplates", 0, [](engine::Engine& e) {
        auto& root = tessaro::AddPluginRoot(e);
        auto& res = *root.getComponent<PluginResources>();
        auto& dialogs = e.createObject("Dialogs", &root);
        auto make = [&](const char* name) {
            auto& o = e.createObject(name, &dialogs);
            e.createObject("Panel", &o).addComponent<Marker>();
            return o.ref();
        };
        res.RateUsDialog = make("RateUsDialog");
        res.ParentalGate = make("ParentalGate");
        res.Feedback = make("Feedback");
        res.RateUsStar = make("RateUsStar");
    });
    ASSERT_TRUE(t->loadSceneNow("WithTemplates"));
    PluginResources& res = *PluginManager::Instance()->Resources;
    for (auto* tpl : {&res.RateUsDialog, &res.ParentalGate, &res.Feedback, &res.RateUsStar}) {
        ASSERT_TRUE(tpl->alive());
        EXPECT_FALSE((*tpl)->activeSelf()) << (*tpl)->name();
    }
    struct Case {
        const char* name;
        const char* expectedPath;  // null: nothing found
    } cases[] = {{"Dialogs", "PluginManager/Dialogs"},
                 {"Dialogs/Feedback", "PluginManager/Dialogs/Feedback"},
                 {"Dialogs/Feedback/Panel", "PluginManager/Dialogs/Feedback/Panel"},
                 {"Panel", nullptr},                      // a plain name is a direct child only
                 {"Feedback", "PluginManager/Feedback"},  // the scene data's own template
                 {"Dialogs/Nothing", nullptr},
                 {"Nothing", nullptr},
                 {"", nullptr}};
    for (const auto& c : cases) {
        engine::GameObject* o = res.GetSceneObject(c.name);
        if (!c.expectedPath) {
            EXPECT_EQ(o, nullptr) << c.name;
            EXPECT_EQ(res.GetChildComponent<Marker>(c.name), nullptr) << c.name;
            continue;
        }
        ASSERT_NE(o, nullptr) << c.name;
        EXPECT_EQ(o->path(), c.expectedPath);
    }
    EXPECT_NE(res.GetChildComponent<Marker>("Dialogs/RateUsStar/Panel"), nullptr);
    EXPECT_EQ(res.GetChildComponent<Marker>("Dialogs/RateUsStar"), nullptr) << "object without one";
    // A clone of a template starts inactive.
    auto& clone = t->instantiate(*res.Feedback);
    EXPECT_FALSE(clone.activeSelf());
}

TEST(PluginRoot, FetchCanvasFindsTheFirstActiveCanvasOfTheGame) {
    TestEngine t;
    t->scenes().add("Canvases", 0, [](engine::Engine& e) {
        tessaro::AddPluginRoot(e);
        auto& overlay = e.createObject("AdOverlay");
        overlay.addComponent<sdk::SystemOverlay>();
        e.createObject("Bar", &overlay).addComponent<engine::Canvas>();
        auto& off = e.createObject("Off");
        off.addComponent<engine::Canvas>();
        off.setActive(false);
        e.createObject("Game UI").addComponent<engine::Canvas>();
        e.createObject("Second UI").addComponent<engine::Canvas>();
    });
    ASSERT_TRUE(t->loadSceneNow("Canvases"));
    PluginManager& root = *PluginManager::Instance();
    ASSERT_NE(root.FetchCanvas(), nullptr);
    EXPECT_EQ(root.FetchCanvas()->gameObject().name(), "Game UI");
    t->destroy(*t->find("Game UI"));
    t->destroy(*t->find("Second UI"));
    t->frame();
    EXPECT_EQ(root.FetchCanvas(), nullptr) << "only overlays and inactive canvases are left";
}

TEST(PluginRoot, ConfigurationComesFromTheSettings) {
    setenv("TESSARO_STORE_URL", "https://store.example/", 1);
    TestEngine t;
    unsetenv("TESSARO_STORE_URL");
    auto& c = t->config();
    c.set("storage_server_url", "https://storage.example");
    c.set("web_server_url", "http://web.example:8080/");
    c.set("feedback_mail", "help@studio.example");
    struct Case {
        std::string value;
        const char* expected;
    } cases[] = {
        {TobrelPluginConfig::XML_URL(c), "https://storage.example/xmlForThumbs/Tessaro_Android.xml"},
        {TobrelPluginConfig::VERSION_URL(c), "https://storage.example/versionInfo/Tessaro_Android.txt"},
        {TobrelPluginConfig::VIDEO_XML_URL(c),
         "https://storage.example/VideoMoreapps/xmlForVideos/TessaroVideo.xml"},
        {TobrelPluginConfig::APP_STORE_URL(c),
         "https://store.example/store/apps/details?id=com.tobrel.tessaro"},
        {TobrelPluginConfig::SERVER_URL(c), "http://web.example:8080/"},
        {TobrelPluginConfig::FEEDBACK_URL(c), "http://web.example:8080/vexel/pp_feedback.php"},
        {TobrelPluginConfig::PRIVACY_POLICY_URL(c), "http://web.example:8080/privacypolicy.php"},
        {TobrelPluginConfig::TERMS_OF_SERVICE_URL(c), "http://web.example:8080/terms_of_service.php"},
        {TobrelPluginConfig::FEEDBACK_MAIL(c), "help@studio.example"},
    };
    for (const auto& k : cases) EXPECT_EQ(k.value, k.expected);
}

TEST(PluginRoot, ShippedAnalyticsKeysHaveTheirFormAndAreSecret) {
    TestEngine t;
    for (const char* key :
         {TobrelPluginConfig::kFlurryAndroidKeySetting, TobrelPluginConfig::kFlurryIosKeySetting}) {
        const std::string v = t->config().getString(key);
        ASSERT_EQ(v.size(), 20u) << key;
        for (char ch : v) EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) << key;
        EXPECT_TRUE(engine::Config::isSecret(key)) << key << " must never be logged";
        EXPECT_EQ(t->config().redacted()[key], "***");
    }
    EXPECT_NE(TobrelPluginConfig::FLURRY_ANDROID(t->config()), TobrelPluginConfig::FLURRY_IOS(t->config()));
}

TEST(PluginRoot, ServicesAreCreatedInTheirOrderEachSeeingOnlyThoseBeforeIt) {
    // Every line logged while the root builds its services is taken with the set of services that
    // exist at that moment. A broken table, an unknown ad network and a refused catalogue address
    // make the localisation, the ads and the more-apps service each log while they are made.
    TestEngine t;
    t->config().set("ads_networks", "NoSuchNetwork");
    t->config().set("storage_server_url", "gopher://127.0.0.1/");
    t->scenes().add("Root", 0, [](engine::Engine& en) {
        tessaro::AddPluginRoot(en).getComponent<PluginResources>()->Localization = "Key;English\nbroken";
    });
    std::vector<std::pair<std::string, std::string>> seen;  // line, services that exist
    t->log().addListener([&](const engine::LogEntry& entry) {
        PluginManager* root = PluginManager::Instance();
        if (!root) return;
        std::string services;
        if (root->localization()) services += "localization ";
        if (root->ui()) services += "ui ";
        if (root->analytics()) services += "analytics ";
        if (root->adManager()) services += "ads ";
        if (root->webView()) services += "webview ";
        if (root->moreAppsThumb()) services += "moreapps ";
        seen.emplace_back(entry.text, services);
    });
    ASSERT_TRUE(t->loadSceneNow("Root"));
    const auto servicesAt = [&](std::string_view start) -> std::string {
        for (const auto& [line, services] : seen)
            if (line.starts_with(start)) return services;
        return "(no line \"" + std::string(start) + "\")";
    };
    EXPECT_EQ(servicesAt("LocalizationException:"), "") << "the localisation comes first";
    EXPECT_EQ(servicesAt("Analytics: session"), "localization ui ")
        << "analytics after the dialog facade, before the ads";
    EXPECT_EQ(servicesAt("Web request refused, only http"), "localization ui analytics ads webview ")
        << "the more-apps service comes last and starts its catalogue at once";
}
