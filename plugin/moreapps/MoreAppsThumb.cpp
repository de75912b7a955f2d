#include "plugin/moreapps/MoreAppsThumb.h"

#include <climits>

#include "engine/io/CacheName.h"
#include "engine/io/Files.h"
#include "engine/web/Address.h"
#include "engine/web/Web.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"
#include "plugin/TobrelPluginConfig.h"

namespace TobrelPlugin::MoreApps {

namespace fs = std::filesystem;

MoreAppsThumb::MoreAppsThumb(PluginManager& root) : root_(root) {
    auto& files = root.engine().require<engine::Files>();
    localMoreAppsPath = (files.persistentDataPath() / "MoreApps").string();
    files.createFolder(localMoreAppsPath);
    routines_.push_back(root.startRoutine(StartUp(), "MoreAppsStartUp"));
}

MoreAppsThumb::~MoreAppsThumb() {
    // The routines hold this service; they end with it (the root may outlive it by a moment).
    for (engine::RoutineId id : routines_) root_.stopRoutine(id);
}

engine::Engine& MoreAppsThumb::engine() const {
    return root_.engine();
}

engine::Routine MoreAppsThumb::StartUp() {
    engine::Engine& e = engine();
    auto& web = e.require<engine::Web>();
    auto& files = e.require<engine::Files>();
    auto& log = e.log();

    // The version check.
    const std::string versionUrl = TobrelPluginConfig::VERSION_URL(e.config());
    auto version = web.get(versionUrl);
    co_await version;
    const std::string& fetched = version->text();
    if (!version->error().empty() || fetched.size() > kMaxVersionLength) {
        log.warning("Error");
        log.warning("More apps: cannot use the version file " + engine::addressForLog(versionUrl) + ": " +
                    (version->error().empty() ? std::to_string(fetched.size()) + " bytes are no version"
                                              : version->error()));
    } else {
        const std::string current = e.prefs().getString("version", "0.0");
        log.info("versionInfo = " + fetched + " currentVersion = " + current);
        if (auto* analytics = root_.analytics()) analytics->LogEvent("App Opened");
        if (fetched != current) {
            log.info("version not matched - download xml");
            e.prefs().setString("version", fetched);
            e.prefs().save();
            versionIncreased = true;
        }
    }

    // The purge: every folder directly in the cache root goes, with its contents.
    if (versionIncreased)
        for (const fs::path& folder : files.listFolders(localMoreAppsPath)) files.deleteFolder(folder);

    // The catalogue: from the cache, else fetched into it.
    const std::string folder = (fs::path(localMoreAppsPath) / kXmlFolder).string();
    const fs::path file = *engine::CacheName::resolve(folder, kXmlFile);
    if (IsFilePresent(kXmlFile, folder)) {
        LoadXml(file.string());
    } else {
        const std::string xmlUrl = TobrelPluginConfig::XML_URL(e.config());
        auto xml = web.get(xmlUrl);
        co_await xml;
        if (!xml->error().empty()) {
            log.warning("Error");
            log.warning("More apps: cannot fetch the catalogue " + engine::addressForLog(xmlUrl) + ": " +
                        xml->error());
            readyToDisplay = true;
            co_return;
        }
        files.writeBytes(file, xml->bytes());
        if (IsFilePresent(kXmlFile, folder)) LoadXml(file.string());
    }
    xmlReady = true;
    DownloadXmlContents();
    readyToDisplay = true;
}

bool MoreAppsThumb::LoadXml(const std::string& file) {
    xmlDoc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result r = xmlDoc->load_file(file.c_str());
    if (!r) {
        engine().log().error("More apps: the catalogue " + file + " is not XML (" + r.description() +
                             " at byte " + std::to_string(r.offset) +
                             "); no thumbnail until it changes on the server");
        xmlDoc->reset();
        return false;
    }
    return true;
}

void MoreAppsThumb::DownloadXmlContents() {
    xmlContents.clear();
    totalDisplay = 0;
    int n = 0;
    if (xmlDoc)
        for (const pugi::xpath_node& node : xmlDoc->select_nodes("LOAD/Img")) {
            ++n;
            std::string why, note;
            auto entry = XmlContent::FromElement(node.node(), &why, &note);
            if (!entry) {
                engine().log().error("More apps: catalogue entry Img " + std::to_string(n) +
                                     " is skipped: " + why);
                continue;
            }
            if (!note.empty())
                engine().log().warning("More apps: catalogue entry Img " + std::to_string(n) + ": " + note);
            totalDisplay += entry->priority;
            xmlContents.push_back(std::move(*entry));
        }
    InitializePrioritiesArray();
}

void MoreAppsThumb::InitializePrioritiesArray() {
    priorities.assign(static_cast<std::size_t>(totalDisplay), 0);
    std::size_t at = 0;
    for (const XmlContent& c : xmlContents)
        for (int i = 0; i < c.priority; ++i) priorities[at++] = c.priority;
    // Shuffle: each slot from the first on swaps with a slot drawn from itself to the last.
    const int last = static_cast<int>(priorities.size()) - 1;
    for (int k = 0; k <= last; ++k) {
        const int r = engine().random().range(k, last + 1);
        std::swap(priorities[static_cast<std::size_t>(k)], priorities[static_cast<std::size_t>(r)]);
    }
}

std::optional<XmlContent> MoreAppsThumb::GetXmlContent() {
    auto& prefs = engine().prefs();
    int i = prefs.getInt("index", 0);
    if (i >= totalDisplay || i < 0) {
        prefs.setInt("index", 0);
        prefs.save();
        i = 0;
    }
    if (xmlContents.empty() || priorities.empty()) return std::nullopt;
    const int wanted = priorities[static_cast<std::size_t>(i)];
    for (const XmlContent& c : xmlContents)
        if (c.priority == wanted) return c;
    return std::nullopt;
}

std::vector<int> MoreAppsThumb::GetIconArray() {
    const int n = static_cast<int>(xmlContentBottoms.size());
    std::vector<int> picks;
    // Three distinct positions, or every position when there are fewer entries (drawn in turn,
    // each again until it differs from the ones before).
    while (static_cast<int>(picks.size()) < std::min(n, 3)) {
        const int r = engine().random().range(0, n);
        if (std::find(picks.begin(), picks.end(), r) == picks.end()) picks.push_back(r);
    }
    return picks;
}

engine::Routine MoreAppsThumb::DownloadSpriteBottom() {
    engine::Engine& e = engine();
    auto& web = e.require<engine::Web>();
    auto& files = e.require<engine::Files>();
    const std::string folder = (fs::path(localMoreAppsPath) / kIconFolder).string();
    xmlContentBottoms.clear();
    if (!xmlDoc) co_return;
    // Copied first: the document may be replaced while this routine waits for a fetch.
    std::vector<pugi::xml_node> elements;
    for (const pugi::xpath_node& node : xmlDoc->select_nodes("LOAD/Icon/Bottom"))
        elements.push_back(node.node());
    std::vector<std::optional<XmlContentBottom>> entries;
    int n = 0;
    for (const pugi::xml_node& element : elements) {
        std::string why;
        auto entry = XmlContentBottom::FromElement(element, &why);
        ++n;
        if (!entry)
            e.log().error("More apps: catalogue entry Bottom " + std::to_string(n) + " is skipped: " + why);
        entries.push_back(std::move(entry));
    }
    for (auto& entry : entries) {
        if (!entry) continue;
        xmlContentBottoms.push_back(*entry);
        const std::string link = entry->buttonDownloadLink;
        const std::string name = engine::CacheName::lastSegment(link);
        std::string why;
        const auto file = engine::CacheName::resolve(folder, name, &why);
        if (!file) {
            e.log().error("More apps: the icon " + engine::addressForLog(link) +
                          " is not cached: its name is refused (" + why + ")");
            continue;
        }
        if (IsFilePresent(name, folder)) continue;
        auto icon = web.get(link);
        co_await icon;
        if (!icon->error().empty()) {
            e.log().warning("error = " + icon->error());
            co_return;
        }
        files.writeBytes(*file, icon->bytes());
    }
}

bool MoreAppsThumb::IsFilePresent(const std::string& fileToSearch, const std::string& directory) {
    auto& files = engine().require<engine::Files>();
    if (!files.folderExists(directory)) {
        files.createFolder(directory);
        return false;
    }
    for (const fs::path& f : files.listFiles(directory))
        if (engine::CacheName::lastSegment(f.string()) == fileToSearch) return true;
    return false;
}

int MoreAppsThumb::GetSummation(int value) {
    if (value <= 0) return value;
    const long long sum = static_cast<long long>(value) * (static_cast<long long>(value) + 1) / 2;
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

}  // namespace TobrelPlugin::MoreApps
