// The more-apps catalogue against a local storage server: the start-up sequence (version check,
// purge, cached or fetched catalogue, "App Opened"), the weighted rotation and its index, the
// strip's entries and cached icons, and bad catalogues, names and servers.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/AtomicFile.h"
#include "engine/io/Files.h"
#include "engine/web/LocalServers.h"
#include "plugin/PluginFixture.h"
#include "plugin/moreapps/MoreAppsThumb.h"
#include "sdk/analytics/AnalyticsService.h"

using namespace TobrelPlugin;
using MoreApps::MoreAppsThumb;
namespace fs = std::filesystem;

namespace {

std::string img(int priority, const std::string& name, const std::string& align = "topright",
                const std::string& scale = "0.12") {
    return "<Img priority=\"" + std::to_string(priority) + "\" scale=\"" + scale + "\" Align=\"" + align +
           "\" Imagelink=\"http://h/thumbs/" + name + ".png\" ImageClicklink=\"http://h/pages/" + name +
           ".html\"/>";
}

/// The storage server: its files, and how often each was asked for.
struct Storage {
    // Guards `files` and `hits`: the request handler runs on the server's own threads while the
    // test thread puts files and reads counts.
    std::mutex m;
    std::map<std::string, std::string> files;
    // Counted before the file is looked up, so a request answered with 404 counts as well.
    std::map<std::string, int> hits;
    // Declared after the mutex and the maps on purpose. Members are built in order and destroyed
    // in reverse, so the handler, which captures `this`, can only run while the state it uses
    // exists.
    web_test::HttpServer server{[this](httplib::Server& s) {
        s.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m);
            ++hits[req.path];
            auto it = files.find(req.path);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
    }};
    void put(const std::string& path, std::string body) {
        std::lock_guard lock(m);
        files[path] = std::move(body);
    }
    // Looking up a path that was never requested inserts it with 0, so tests can ask about any
    // path and compare with 0.
    int hitsOf(const std::string& path) {
        std::lock_guard lock(m);
        return hits[path];
    }
    std::string url(const std::string& path = "") const { return server.url(path); }
};

// Both paths start with a slash because the handler looks files up by the request path as it
// arrives.
constexpr const char* kVersionPath = "/versionInfo/Tessaro_Android.txt";
constexpr const char* kXmlPath = "/xmlForThumbs/Tessaro_Android.xml";

// One launch of the program: an engine with its own data folder, the storage server and the cache
// folder. The order of the members matters, since `e` refers into `te` and `cache` is derived from
// `e`. Anything a launch should find, such as served files, a stored version or a cached
// catalogue, has to be set up before `boot` is called.
struct Kit {
    testing_support::TestEngine te;
    engine::Engine& e = *te;
    Storage storage;
    fs::path cache = e.dataDir() / "MoreApps";

    /// Boots the root against the storage server and waits for the start-up sequence.
    MoreAppsThumb& boot(const std::string& serverUrl = "") {
        // Must be set before the root boots, because booting starts the sequence that asks this
        // server for the version. An empty argument selects the kit's own storage server.
        e.config().set("storage_server_url", serverUrl.empty() ? storage.url() : serverUrl);
        auto& root = plugin_test::bootRoot(e);
        MoreAppsThumb& t = *root.moreAppsThumb();
        // EXPECT rather than ASSERT, as ASSERT needs a function returning void and this one
        // returns a reference. If the sequence does not finish, the failure is recorded and the
        // caller carries on with a component that is not ready.
        EXPECT_TRUE(plugin_test::framesUntil(
            e, [&] { return t.readyToDisplay; }, 20));
        return t;
    }
    // Places a catalogue where start-up looks for a cached one. The folder is made first because
    // `ofstream` creates files but no folders, and binary mode keeps line breaks as given.
    void cacheCatalogue(const std::string& xml) {
        fs::create_directories(cache / "XmlForThumbs");
        std::ofstream(cache / "XmlForThumbs" / "moreApps.xml", std::ios::binary) << xml;
    }
    // Counts the analytics events sent so far under this name, so a test can see a duplicate as
    // well as a missing event.
    int events(const std::string& name) {
        int n = 0;
        for (auto& ev : e.require<sdk::analytics::AnalyticsService>().sentAsJson())
            if (ev["name"] == name) ++n;
        return n;
    }
    // Runs one pass over the strip's entries to its end by pumping frames until the routine stops.
    // It needs a booted root, which the reference from `boot` implies. It may be called
    // repeatedly, and tests do so to compare a second pass with the first.
    void runBottom(MoreAppsThumb& t) {
        auto id = PluginManager::Instance()->startRoutine(t.DownloadSpriteBottom());
        EXPECT_TRUE(plugin_test::framesUntil(
            e, [&] { return !e.routines().isRunning(id); }, 20));
    }
};

TEST(MoreAppsCatalogue, ANewVersionPurgesFetchesAndCachesTheCatalogue) {
    // A first launch, a version that changed over a cached catalogue, and versions that differ only
    // by a line break (compared exactly: the stored text is the fetched one).
    struct Case {
        const char* name;
        const char* stored;  // "" for a first launch
        const char* served;
        const char* logged;
    } cases[] = {
        {"first launch", "", "7\n", "versionInfo = 7\n currentVersion = 0.0"},
        {"changed", "6", "7", "versionInfo = 7 currentVersion = 6"},
        {"line break added", "7", "7\n", "versionInfo = 7\n currentVersion = 7"},
        {"line break dropped", "7\n", "7", "versionInfo = 7 currentVersion = 7\n"},
    };
    // Each case gets a new kit, so stored version, cache and hit counts start empty and the
    // expected single fetch belongs to this case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit k;
        const std::string xml = "<LOAD>" + img(2, "a") + img(3, "b", "topleft") + "</LOAD>\n";
        k.storage.put(kVersionPath, c.served);
        k.storage.put(kXmlPath, xml);
        // On a first launch neither a version nor a catalogue is stored, and the log then shows
        // the current version as 0.0. In the other rows a stale catalogue is present, so comparing
        // the cached file with `xml` also proves that it was replaced.
        if (*c.stored) {
            k.e.prefs().setString("version", c.stored);
            k.cacheCatalogue("<LOAD>" + img(1, "stale") + "</LOAD>");
        }
        // An old icon is planted in every case, the first launch included, so the check that
        // `Thumbs` is gone cannot pass merely because the folder never existed.
        fs::create_directories(k.cache / "Thumbs");
        std::ofstream(k.cache / "Thumbs" / "old.png") << "stale";
        MoreAppsThumb& t = k.boot();
        EXPECT_TRUE(k.e.log().contains(c.logged)) << c.logged;
        EXPECT_TRUE(k.e.log().contains("version not matched - download xml"));
        EXPECT_EQ(k.e.prefs().getString("version"), c.served) << "stored as fetched, line break included";
        EXPECT_TRUE(t.versionIncreased);
        EXPECT_FALSE(fs::exists(k.cache / "Thumbs")) << "the purge drops every folder of the cache";
        EXPECT_EQ(k.storage.hitsOf(kXmlPath), 1) << "the catalogue is fetched again";
        std::string cached;
        engine::readFile(k.cache / "XmlForThumbs" / "moreApps.xml", cached);
        EXPECT_EQ(cached, xml);
        EXPECT_TRUE(t.xmlReady);
        ASSERT_EQ(t.xmlContents.size(), 2u);
        EXPECT_EQ(t.xmlContents[1].ToString(),
                  "priority = 3 scale = 0.12 align = topleft button = http://h/thumbs/b.png click = "
                  "http://h/pages/b.html");
        // The slots are the sum of the priorities, here 2 + 3.
        EXPECT_EQ(t.totalDisplay, 5);
        EXPECT_EQ(k.events("App Opened"), 1);
    }
}

// The served and the cached catalogue hold differently named entries, so the icon link at the end
// shows which one was read. The planted icon shows that no purge took place.
TEST(MoreAppsCatalogue, AnUnchangedVersionUsesTheCacheWithoutFetching) {
    Kit k;
    k.storage.put(kVersionPath, "7");
    k.storage.put(kXmlPath, "<LOAD>" + img(1, "server") + "</LOAD>");
    k.e.prefs().setString("version", "7");
    k.cacheCatalogue("<LOAD>" + img(1, "cached") + "</LOAD>");
    fs::create_directories(k.cache / "Thumbs");
    std::ofstream(k.cache / "Thumbs" / "icon.png") << "kept";
    MoreAppsThumb& t = k.boot();
    EXPECT_FALSE(t.versionIncreased);
    EXPECT_FALSE(k.e.log().contains("version not matched"));
    EXPECT_EQ(k.storage.hitsOf(kXmlPath), 0);
    EXPECT_TRUE(fs::exists(k.cache / "Thumbs" / "icon.png"));
    ASSERT_EQ(t.xmlContents.size(), 1u);
    EXPECT_EQ(t.xmlContents[0].buttonDownloadLink, "http://h/thumbs/cached.png");
    EXPECT_EQ(k.events("App Opened"), 1);
}

// A catalogue and the rotation it should give. Names in `offered` are icon link stems, and an
// entry that no slot offers is left out of the map altogether.
struct RotationCase {
    std::string name;
    std::vector<std::pair<int, std::string>> entries;  // priority, name
    int slots;
    std::map<std::string, int> offered;  // how many slots offer each entry
};

class MoreAppsRotation : public ::testing::TestWithParam<RotationCase> {};

// A slot stores a priority, not an entry. `GetXmlContent` takes the priority at the stored index
// and returns the first entry that has it. The loop sets the index to each slot in turn and
// tallies the answers, which makes the result independent of the shuffle.
TEST_P(MoreAppsRotation, SlotsHoldPrioritiesAndOfferTheFirstEntryOfEach) {
    const RotationCase& c = GetParam();
    Kit k;
    // Served and stored version agree, so the cached catalogue is used and the server needs no
    // catalogue file.
    k.storage.put(kVersionPath, "1");
    k.e.prefs().setString("version", "1");
    std::string xml = "<LOAD>";
    for (auto& [p, n] : c.entries) xml += img(p, n);
    k.cacheCatalogue(xml + "</LOAD>");
    MoreAppsThumb& t = k.boot();
    EXPECT_EQ(t.totalDisplay, c.slots);
    ASSERT_EQ(static_cast<int>(t.priorities.size()), c.slots);
    std::map<std::string, int> offered;
    for (int i = 0; i < c.slots; ++i) {
        k.e.prefs().setInt("index", i);
        auto entry = t.GetXmlContent();
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->priority, t.priorities[static_cast<std::size_t>(i)]);
        ++offered[fs::path(entry->buttonDownloadLink).stem().string()];
        EXPECT_EQ(k.e.prefs().getInt("index"), i) << "choosing moves nothing";
    }
    EXPECT_EQ(offered, c.offered);
    // An index at or past the end wraps to slot 0 and is stored.
    const int saves = k.e.prefs().saveCount();
    // With no slots this sets the index to 0, which is already at the end. The reset must still be
    // saved, and the call must return no entry instead of reading slot 0 of an empty list.
    k.e.prefs().setInt("index", c.slots);
    auto wrapped = t.GetXmlContent();
    EXPECT_EQ(k.e.prefs().getInt("index"), 0);
    EXPECT_GT(k.e.prefs().saveCount(), saves);
    if (c.slots > 0) {
        ASSERT_TRUE(wrapped);
        EXPECT_EQ(wrapped->priority, t.priorities[0]);
    } else {
        EXPECT_FALSE(wrapped);
    }
}

// An entry fills as many slots as its priority. With {2, a} and {2, b} all four slots hold the
// value 2, so `a`, the first match, is offered four times and `b` not at all. A priority of 0
// fills no slot, so {0, zero} and {1, one} give a single slot.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, MoreAppsRotation,
    ::testing::Values(RotationCase{"TwoAndThree", {{2, "a"}, {3, "b"}}, 5, {{"a", 2}, {"b", 3}}},
                      RotationCase{"EqualPriorities", {{2, "a"}, {2, "b"}}, 4, {{"a", 4}}},
                      RotationCase{"PriorityZero", {{0, "zero"}, {1, "one"}}, 1, {{"one", 1}}},
                      RotationCase{"AllZero", {{0, "a"}, {0, "b"}}, 0, {}},
                      RotationCase{"NoEntries", {}, 0, {}}),
    [](const auto& p) { return p.param.name; });

TEST(MoreAppsCatalogue, TheShuffleDependsOnTheLaunchNotOnTheCatalogueOrder) {
    // 40 slots of four entries, shuffled at each launch (its own data folder, the seed from the
    // system): two launches give two orders, barring a rare coincidence; a fixed launch seed gives
    // the same order again.
    auto launch = [](long long seed) {
        // A new kit per call makes this a separate launch with nothing carried over from the one
        // before.
        Kit k;
        // Set before booting, since the shuffle takes place during start-up. The value 0 leaves
        // the seed to the system; the other values used below fix it.
        k.e.config().set("launch_random_seed", seed);
        k.storage.put(kVersionPath, "1");
        k.e.prefs().setString("version", "1");
        k.cacheCatalogue("<LOAD>" + img(10, "a") + img(11, "b") + img(12, "c") + img(7, "d") + "</LOAD>");
        MoreAppsThumb& t = k.boot();
        std::vector<int> sorted = t.priorities;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> filled;
        // Builds seven 7s, ten 10s, eleven 11s and twelve 12s, 40 slots in all. The priorities are
        // listed in ascending order so that the result is already sorted and can be compared
        // directly. They are all different, so each value stands for one entry.
        for (int p : {7, 10, 11, 12}) filled.insert(filled.end(), static_cast<std::size_t>(p), p);
        EXPECT_EQ(sorted, filled) << "every slot of every entry, once";
        return t.priorities;
    };
    int differing = 0;
    // Each comparison adds 0 or 1. One equal pair of the five is tolerated, because two system
    // seeds may by chance give the same order.
    for (int pair = 0; pair < 5; ++pair) differing += launch(0) != launch(0);
    EXPECT_GE(differing, 4) << "pairs of launches with different rotations, of 5";
    EXPECT_EQ(launch(77), launch(77)) << "the setting repeats a launch";
    EXPECT_NE(launch(77), launch(78));
}

// A catalogue with something wrong in it, the number of corner entries that should survive, and a
// piece of the log line that should explain the rest.
struct BadCatalogue {
    std::string name;
    std::string xml;
    std::size_t entries;  // the readable corner entries
    std::string logPart;
};

class MoreAppsBadCatalogue : public ::testing::TestWithParam<BadCatalogue> {};

TEST_P(MoreAppsBadCatalogue, ReadsWhatItCanAndSaysWhy) {
    const BadCatalogue& c = GetParam();
    Kit k;
    // No version is stored, so this one counts as new and the catalogue under test is fetched from
    // the server.
    k.storage.put(kVersionPath, "2");
    k.storage.put(kXmlPath, c.xml);
    MoreAppsThumb& t = k.boot();
    EXPECT_TRUE(t.readyToDisplay);
    EXPECT_EQ(t.xmlContents.size(), c.entries);
    EXPECT_TRUE(k.e.log().contains(c.logPart)) << c.logPart;
    // The total must match the priorities as kept, not as written. In the case with -2 and 3 both
    // entries are kept and the total is 3 only if the first is held as 0.
    int total = 0;
    for (auto& x : t.xmlContents) total += x.priority;
    EXPECT_EQ(t.totalDisplay, total);
    if (c.entries == 0) {
        EXPECT_FALSE(t.GetXmlContent());
    }
}

// Faults differ in reach. An entry with a missing or unreadable attribute is dropped and its
// neighbours stay; a negative priority keeps its entry without slots, while one above 10000 loses
// it. A document that is not XML, has another root or nests too deeply yields no entries at all.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, MoreAppsBadCatalogue,
    ::testing::Values(
        BadCatalogue{"NotXml", "<html><body>502 Bad Gateway", 0, "is not XML"},
        BadCatalogue{"Empty", "", 0, "is not XML"},
        BadCatalogue{"MissingAttribute",
                     "<LOAD><Img priority=\"2\" scale=\"0.1\" Align=\"topleft\" Imagelink=\"x\"/>" +
                         img(1, "ok") + "</LOAD>",
                     1, "has no \"ImageClicklink\""},
        BadCatalogue{"PriorityNotANumber",
                     "<LOAD>" + img(1, "ok") +
                         "<Img priority=\"high\" scale=\"0.1\" Align=\"a\" Imagelink=\"x\" "
                         "ImageClicklink=\"y\"/></LOAD>",
                     1, "priority \"high\" is not a whole number"},
        BadCatalogue{"ScaleNotANumber", "<LOAD>" + img(1, "bad", "topleft", "big") + "</LOAD>", 0,
                     "scale \"big\" is not a number"},
        BadCatalogue{"ScaleOutOfRange", "<LOAD>" + img(1, "bad", "topleft", "-0.5") + "</LOAD>", 0,
                     "is not between 0 and 1"},
        BadCatalogue{"NegativePriority", "<LOAD>" + img(-2, "neg") + img(3, "ok") + "</LOAD>", 2,
                     "below 0 and counts as 0"},
        BadCatalogue{"HugePriority", "<LOAD>" + img(2000000000, "huge") + img(3, "ok") + "</LOAD>", 1,
                     "is above 10000"},
        BadCatalogue{"RotationFull",
                     [] {
                         // Ten entries of 10000 fill the 100000 slots exactly. The eleventh no
                         // longer fits, and neither does `late`, although it needs just one slot,
                         // so ten entries remain.
                         std::string xml = "<LOAD>";
                         for (int i = 0; i < 11; ++i) xml += img(10000, "big" + std::to_string(i));
                         return xml + img(1, "late") + "</LOAD>";
                     }(),
                     10, "is skipped: the rotation holds 100000 slots at most"},
        BadCatalogue{"OtherRoot", "<CATALOGUE>" + img(2, "a") + "</CATALOGUE>", 0,
                     "has the root element \"CATALOGUE\", not \"LOAD\""},
        BadCatalogue{"NestedAMillionDeep",
                     [] {
                         // The readable entry comes before the nesting, so the expected count of 0
                         // shows that the whole document is refused rather than read up to the
                         // point where it gets too deep.
                         std::string xml = "<LOAD>" + img(2, "a");
                         for (int i = 0; i < 1000000; ++i) xml += "<a>";
                         for (int i = 0; i < 1000000; ++i) xml += "</a>";
                         return xml + "</LOAD>";
                     }(),
                     0, "nests elements more than 32 deep"},
        BadCatalogue{"DeepButWithinTheBound",
                     [] {
                         // The root and 31 nested elements make 32 levels, exactly the bound. The
                         // entry after the nesting must be read too, hence two entries. There is
                         // no complaint to look for, so the log part is the ordinary version line.
                         std::string xml = "<LOAD>" + img(2, "a");
                         for (int i = 0; i < 31; ++i) xml += "<a>";
                         for (int i = 0; i < 31; ++i) xml += "</a>";
                         return xml + img(3, "b") + "</LOAD>";
                     }(),
                     2, "versionInfo = 2"}),
    [](const auto& p) { return p.param.name; });

TEST(MoreAppsCatalogue, LaunchesAfterTheFirstUseTheCacheWhateverBytesTheVersionHolds) {
    // The stored settings keep UTF-8 text only; a version that is not must not be stored changed,
    // or every launch would see a new version, purge the cache and fetch the catalogue again.
    for (const std::string& version :
         {std::string("7\n"), std::string("7\xff\xfe"), std::string("\xc0\xaf")}) {
        // The server and the data folder live outside the loop and are shared by the three
        // launches. A kit would give every launch a new folder, so the engine is built by hand
        // here.
        Storage storage;
        storage.put(kVersionPath, version);
        storage.put(kXmlPath, "<LOAD>" + img(2, "a") + "</LOAD>");
        testing_support::TempDir dir;
        for (int launch = 0; launch < 3; ++launch) {
            engine::Engine e(testing_support::testOptions(dir.path()));
            e.config().set("storage_server_url", storage.url());
            MoreAppsThumb& t = *plugin_test::bootRoot(e).moreAppsThumb();
            ASSERT_TRUE(plugin_test::framesUntil(
                e, [&] { return t.readyToDisplay; }, 20));
            EXPECT_EQ(t.xmlContents.size(), 1u) << "launch " << launch;
        }
        // One catalogue fetch over three launches means that only the first saw a new version,
        // while the version itself is asked for at each launch.
        EXPECT_EQ(storage.hitsOf(kXmlPath), 1) << testing::PrintToString(version);
        EXPECT_EQ(storage.hitsOf(kVersionPath), 3);
    }
}

// The total is 2, not 2 - 5 = -3, and both slots lead to the entry with the positive priority.
TEST(MoreAppsCatalogue, ANegativePriorityTakesNoSlot) {
    Kit k;
    k.storage.put(kVersionPath, "2");
    k.storage.put(kXmlPath, "<LOAD>" + img(-5, "neg") + img(2, "ok") + "</LOAD>");
    MoreAppsThumb& t = k.boot();
    EXPECT_EQ(t.totalDisplay, 2);
    for (int i = 0; i < 2; ++i) {
        k.e.prefs().setInt("index", i);
        EXPECT_EQ(t.GetXmlContent()->buttonDownloadLink, "http://h/thumbs/ok.png");
    }
}

TEST(MoreAppsCatalogue, AServerThatIsDownOrSilentStillEndsTheStartUp) {
    {
        // Nothing is cached here and the connection is refused, so start-up ends without a
        // catalogue and without reporting that the app was opened.
        Kit k;
        MoreAppsThumb& t = k.boot("http://127.0.0.1:" + std::to_string(web_test::closedPort()));
        EXPECT_TRUE(t.readyToDisplay);
        EXPECT_FALSE(t.xmlReady);
        EXPECT_FALSE(t.versionIncreased);
        EXPECT_TRUE(k.e.log().contains("Error"));
        EXPECT_EQ(k.events("App Opened"), 0);
        EXPECT_FALSE(t.GetXmlContent());
    }
    {
        // Accepts the request and then holds the connection open without answering, so the client
        // has to give up by itself. Declared before the kit so that it outlives the engine talking
        // to it.
        web_test::RawServer silent([](const web_test::Connection& c) {
            c.readRequest();
            while (c.pause(50)) {
            }
        });
        Kit k;
        // Keeps the wait for the silent server well within the limit `boot` sets for the start-up
        // sequence.
        k.e.config().set("web_timeout", 0.5);
        k.cacheCatalogue("<LOAD>" + img(1, "cached") + "</LOAD>");
        MoreAppsThumb& t = k.boot(silent.url(""));
        EXPECT_TRUE(t.readyToDisplay);
        EXPECT_TRUE(t.xmlReady) << "the cached catalogue serves while the server is silent";
        EXPECT_EQ(t.xmlContents.size(), 1u);
    }
}

// The three entries are spread over two `Icon` groups, and the pass reads them as one list in
// document order.
TEST(MoreAppsCatalogue, StripEntriesGetTheirIconsCachedOnce) {
    Kit k;
    k.storage.put(kVersionPath, "1");
    k.storage.put(kXmlPath,
                  "<LOAD><Icon>"
                  "<Bottom Imagelink=\"" +
                      k.storage.url("/icons/a.png") +
                      "\" ImageClicklink=\"https://play.google.com/store/apps/details?id=a\"/>"
                      "<Bottom Imagelink=\"" +
                      k.storage.url("/icons/b.png") +
                      "\" ImageClicklink=\"https://play.google.com/store/apps/details?id=b\"/>"
                      "</Icon><Icon><Bottom Imagelink=\"" +
                      k.storage.url("/icons/c.png") + "\" ImageClicklink=\"x?y=1\"/></Icon></LOAD>");
    k.storage.put("/icons/a.png", "A-bytes");
    k.storage.put("/icons/b.png", "B-bytes");
    k.storage.put("/icons/c.png", "C-bytes");
    MoreAppsThumb& t = k.boot();
    k.runBottom(t);
    ASSERT_EQ(t.xmlContentBottoms.size(), 3u);
    // The link already has a query, so the referrer is joined with `&`. Its own `=` and `&` are
    // percent-encoded as %3D and %26, which keeps it a single parameter.
    EXPECT_EQ(t.xmlContentBottoms[2].ToString(),
              "button = " + k.storage.url("/icons/c.png") +
                  " click = x?y=1&referrer=utm_source%3DWendimar%26utm_medium%3Dicon_style");
    std::string bytes;
    engine::readFile(k.cache / "Thumbs" / "b.png", bytes);
    EXPECT_EQ(bytes, "B-bytes");
    // The second pass must rebuild the list, not append to it: the count stays at 3 instead of
    // growing to 6.
    k.runBottom(t);
    EXPECT_EQ(k.storage.hitsOf("/icons/a.png"), 1) << "a cached icon is read without a fetch";
    EXPECT_EQ(t.xmlContentBottoms.size(), 3u);
}

// An entry joins the list before its icon is fetched, so the failing one still counts and the list
// holds two. The third icon is available on the server, so its 0 hits can only mean that the pass
// stopped early.
TEST(MoreAppsCatalogue, AFailedIconFetchEndsThePass) {
    Kit k;
    k.storage.put(kVersionPath, "1");
    auto bottom = [&](const std::string& name) {
        return "<Bottom Imagelink=\"" + k.storage.url("/icons/" + name) + "\" ImageClicklink=\"s?id=" + name +
               "\"/>";
    };
    k.storage.put(kXmlPath, "<LOAD><Icon>" + bottom("a.png") + bottom("missing.png") + bottom("c.png") +
                                "</Icon></LOAD>");
    k.storage.put("/icons/a.png", "A");
    k.storage.put("/icons/c.png", "C");
    MoreAppsThumb& t = k.boot();
    k.runBottom(t);
    EXPECT_TRUE(k.e.log().contains("error = "));
    EXPECT_EQ(t.xmlContentBottoms.size(), 2u) << "the entries after the failure are not read in this pass";
    EXPECT_EQ(k.storage.hitsOf("/icons/c.png"), 0);
}

class MoreAppsHostileIconName : public ::testing::TestWithParam<std::string> {};

// A refused name is milder than a failed fetch: the pass goes on to the next entry. The good icon
// placed after the bad one shows this, as it must end up in the cache.
TEST_P(MoreAppsHostileIconName, IsRefusedAndNothingIsWrittenOutsideTheCache) {
    Kit k;
    k.storage.put(kVersionPath, "1");
    // The parameter is appended as it is, so it becomes the tail of the link from which the file
    // name is taken.
    const std::string link = k.storage.url("/icons/") + GetParam();
    k.storage.put(kXmlPath, "<LOAD><Icon><Bottom Imagelink=\"" + link +
                                "\" ImageClicklink=\"s?id=x\"/><Bottom Imagelink=\"" +
                                k.storage.url("/icons/ok.png") +
                                "\" ImageClicklink=\"s?id=ok\"/></Icon></LOAD>");
    k.storage.put("/icons/ok.png", "OK");
    MoreAppsThumb& t = k.boot();
    k.runBottom(t);
    EXPECT_TRUE(k.e.log().contains("its name is refused")) << GetParam();
    EXPECT_EQ(t.xmlContentBottoms.size(), 2u) << "the entry stays, only its icon is not cached";
    // The only files written under the data folder are the settings, the analytics queue, the log,
    // the catalogue and the one good icon.
    for (auto& f : fs::recursive_directory_iterator(k.e.dataDir())) {
        if (!f.is_regular_file()) continue;
        // Paths are compared relative to the data folder, whose location changes from run to run.
        // The first component then tells whether a file belongs to the cache.
        const fs::path rel = fs::relative(f.path(), k.e.dataDir());
        if (*rel.begin() != "MoreApps") continue;
        EXPECT_TRUE(rel == fs::path("MoreApps/XmlForThumbs/moreApps.xml") ||
                    rel == fs::path("MoreApps/Thumbs/ok.png"))
            << rel;
    }
    EXPECT_TRUE(fs::exists(k.cache / "Thumbs" / "ok.png"));
}

// Covers the parent and current folder, a link that ends in a slash and so has no name, slashes
// and backslashes both encoded and plain, a control character written as an XML reference, and a
// name longer than the 255 bytes that common file systems allow.
INSTANTIATE_TEST_SUITE_P(Names, MoreAppsHostileIconName,
                         ::testing::Values("..", "", ".", "a%2F..%5Cb\\..\\x", "tab&#1;name",
                                           std::string(300, 'a')));

TEST(MoreAppsCatalogue, AWebCatalogueNeverCopiesTheDevicesOwnFiles) {
    Kit k;
    const fs::path secret = k.te.dir.path() / "secret.png";
    std::ofstream(secret) << "private";
    k.storage.put(kVersionPath, "1");
    k.storage.put(kXmlPath, "<LOAD><Icon><Bottom Imagelink=\"file://" + secret.string() +
                                "\" ImageClicklink=\"s?id=x\"/></Icon></LOAD>");
    MoreAppsThumb& t = k.boot();
    k.runBottom(t);
    EXPECT_TRUE(k.e.log().contains("is refused: the catalogue may only name web addresses"));
    EXPECT_FALSE(fs::exists(k.cache / "Thumbs" / "secret.png"));
    EXPECT_EQ(t.xmlContentBottoms.size(), 1u);
}

TEST(MoreAppsCatalogue, IconPositionsAreDistinctAndAsManyAsThereAreEntriesUpToThree) {
    Kit k;
    // A closed port gives a quick start-up with no catalogue, leaving the list free to be filled
    // by hand below.
    MoreAppsThumb& t = k.boot("http://127.0.0.1:" + std::to_string(web_test::closedPort()));
    for (int n : {0, 1, 2, 3, 7}) {
        // All entries are identical, so distinct picks must come from distinct positions and not
        // from comparing contents. The sizes include an empty list, which must give no picks, and
        // 7, which must give three.
        t.xmlContentBottoms.assign(static_cast<std::size_t>(n), MoreApps::XmlContentBottom("i", "c"));
        // Repeated because one lucky draw could hide a duplicate or a position out of range.
        for (int round = 0; round < 20; ++round) {
            auto picks = t.GetIconArray();
            ASSERT_EQ(picks.size(), static_cast<std::size_t>(std::min(n, 3))) << n;
            std::set<int> distinct(picks.begin(), picks.end());
            EXPECT_EQ(distinct.size(), picks.size());
            for (int p : picks) EXPECT_TRUE(p >= 0 && p < n);
        }
    }
}

TEST(MoreAppsCatalogue, FilePresenceAndSummation) {
    Kit k;
    MoreAppsThumb& t = k.boot("http://127.0.0.1:" + std::to_string(web_test::closedPort()));
    const fs::path dir = k.e.dataDir() / "MoreApps" / "Probe";
    // This call also creates the folder as a side effect, and the `ofstream` below relies on it
    // because it cannot create folders itself.
    EXPECT_FALSE(t.IsFilePresent("a.png", dir.string()));
    EXPECT_TRUE(fs::is_directory(dir)) << "a missing folder is made";
    std::ofstream(dir / "a.png") << "x";
    EXPECT_TRUE(t.IsFilePresent("a.png", dir.string()));
    // The name has to match exactly, letter case included.
    EXPECT_FALSE(t.IsFilePresent("A.png", dir.string()));
    // The sum of 1 to n, so 4 gives 4 + 3 + 2 + 1 = 10. Zero and negative numbers come back
    // unchanged. For 100000 the sum would be 5000050000, more than an `int` holds, and the result
    // stops at `INT_MAX`.
    EXPECT_EQ(MoreAppsThumb::GetSummation(4), 10);
    EXPECT_EQ(MoreAppsThumb::GetSummation(1), 1);
    EXPECT_EQ(MoreAppsThumb::GetSummation(0), 0);
    EXPECT_EQ(MoreAppsThumb::GetSummation(-3), -3);
    EXPECT_EQ(MoreAppsThumb::GetSummation(100000), INT_MAX);
}

}  // namespace
