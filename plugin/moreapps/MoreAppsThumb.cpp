#include "plugin/moreapps/MoreAppsThumb.h"

#include <algorithm>
#include <climits>

#include "engine/core/JsonSafe.h"
#include "engine/io/CacheName.h"
#include "engine/io/Files.h"
#include "engine/platform/Platform.h"
#include "engine/render/SpriteAssets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/web/Address.h"
#include "engine/web/Web.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"
#include "plugin/TobrelPluginConfig.h"
#include "plugin/ui/UIManager.h"
#include "plugin/webview/WebViewManager.h"

namespace TobrelPlugin::MoreApps {

namespace fs = std::filesystem;

MoreAppsThumb::MoreAppsThumb(PluginManager& root) : root_(root), guard_(std::make_shared<Guard>()) {
    guard_->self = this;
    const engine::Config& config = root.engine().config();
    for (const char* key : {"store_host_google", "store_host_apple", "store_host_amazon"})
        if (std::string host = config.getString(key); !host.empty()) storeHosts_.push_back(std::move(host));
    storagePrefix_ = config.getString("storage_host_prefix");
    auto& files = root.engine().require<engine::Files>();
    localMoreAppsPath = (files.persistentDataPath() / "MoreApps").string();
    files.createFolder(localMoreAppsPath);
    startOnRoot(StartUp(), "MoreAppsStartUp");
}

MoreAppsThumb::~MoreAppsThumb() {
    {
        std::lock_guard lock(guard_->mutex);
        guard_->self = nullptr;
    }
    if (closedSubscription_) root_.webViewClosed.remove(closedSubscription_);
    // The routines hold this service; they end with it (the root may outlive it by a moment).
    for (engine::RoutineId id : routines_) root_.stopRoutine(id);
}

engine::RoutineId MoreAppsThumb::startOnRoot(engine::Routine routine, std::string name) {
    std::erase_if(routines_,
                  [this](engine::RoutineId id) { return !root_.engine().routines().isRunning(id); });
    const engine::RoutineId id = root_.startRoutine(std::move(routine), std::move(name));
    if (id) routines_.push_back(id);
    return id;
}

bool MoreAppsThumb::LinkAllowed(const std::string& link, const char* what) const {
    const std::string scheme = engine::addressScheme(link);
    if (scheme == "http" || scheme == "https") return true;
    if (scheme == "file" &&
        engine::addressScheme(TobrelPluginConfig::XML_URL(root_.engine().config())) == "file")
        return true;
    root_.engine().log().error(std::string("More apps: the ") + what + " " + engine::addressForLog(link) +
                               " is refused: the catalogue may only name web addresses");
    return false;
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
    // A version is kept in the stored settings, which hold UTF-8 text only: a version that is not
    // would be stored changed, differ at every launch and purge the cache each time.
    std::string unusable;
    if (!version->error().empty())
        unusable = version->error();
    else if (fetched.size() > kMaxVersionLength)
        unusable = std::to_string(fetched.size()) + " bytes are no version";
    else if (!engine::JsonSafe::IsValidUtf8(fetched))
        unusable = "it is not UTF-8 text";
    if (!unusable.empty()) {
        log.warning("Error");
        log.warning("More apps: cannot use the version file " + engine::addressForLog(versionUrl) + ": " +
                    unusable);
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
    // Only "LOAD" is a catalogue; any other root would give no entry without a word.
    const std::string root = xmlDoc->document_element().name();
    if (root != "LOAD") {
        engine().log().error("More apps: the catalogue " + file + " has the root element \"" +
                             engine::addressForLog(root.substr(0, 64)) +
                             "\", not \"LOAD\"; no thumbnail until it changes on the server");
        return false;
    }
    // The entries lie two or three levels down; a far deeper document is no catalogue, and is
    // dropped before anything walks it.
    int depth = 0, deepest = 0;
    pugi::xml_node n = xmlDoc->document_element();
    while (n && deepest <= kMaxCatalogueDepth) {
        if (pugi::xml_node child = n.first_child()) {
            n = child;
            deepest = std::max(deepest, ++depth);
            continue;
        }
        while (depth > 0 && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        n = depth > 0 ? n.next_sibling() : pugi::xml_node();
    }
    if (deepest > kMaxCatalogueDepth) {
        engine().log().error("More apps: the catalogue " + file + " nests elements more than " +
                             std::to_string(kMaxCatalogueDepth) +
                             " deep; no thumbnail until it changes on the server");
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
            if (entry->priority > kMaxRotationSlots - totalDisplay) {
                engine().log().error("More apps: catalogue entry Img " + std::to_string(n) +
                                     " is skipped: the rotation holds " + std::to_string(kMaxRotationSlots) +
                                     " slots at most");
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
        const int r = engine().launchRandom("more apps rotation").range(k, last + 1);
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
        const int r = engine().launchRandom("more apps strip").range(0, n);
        if (std::find(picks.begin(), picks.end(), r) == picks.end()) picks.push_back(r);
    }
    return picks;
}

engine::Routine MoreAppsThumb::DownloadSpriteBottom() {
    return ReadBottomsAndFetch(kMaxIconFetches);
}

engine::Routine MoreAppsThumb::ReadBottomsAndFetch(int fetchLimit) {
    engine::Engine& e = engine();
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
    // A catalogue may name far more icons than a strip shows: a pass fetches a few dozen at most,
    // the rest wait for a later pass (the strip fetches the ones it shows itself).
    int fetched = 0;
    for (auto& entry : entries) {
        if (!entry) continue;
        xmlContentBottoms.push_back(*entry);
        if (fetched >= fetchLimit) continue;
        bool failed = false;
        co_await FetchIcon(xmlContentBottoms[xmlContentBottoms.size() - 1].buttonDownloadLink, &fetched,
                           &failed);
        if (failed) co_return;
    }
}

engine::Routine MoreAppsThumb::FetchIcon(std::string link, int* fetched, bool* failed) {
    // `fetched` and `failed` live in the routine that waits for this one.
    engine::Engine& e = engine();
    const std::string folder = (fs::path(localMoreAppsPath) / kIconFolder).string();
    const std::string name = engine::CacheName::lastSegment(link);
    std::string why;
    const auto file = engine::CacheName::resolve(folder, name, &why);
    if (!file) {
        e.log().error("More apps: the icon " + engine::addressForLog(link) +
                      " is not cached: its name is refused (" + why + ")");
        co_return;
    }
    if (IsFilePresent(name, folder) || !LinkAllowed(link, "icon")) co_return;
    if (fetched) ++*fetched;
    auto icon = e.require<engine::Web>().get(link);
    co_await icon;
    if (!icon->error().empty()) {
        e.log().warning("error = " + engine::logSafe(icon->error()));
        *failed = true;
        co_return;
    }
    e.require<engine::Files>().writeBytes(*file, icon->bytes());
}

bool MoreAppsThumb::IsFilePresent(const std::string& fileToSearch, const std::string& directory) {
    auto& files = engine().require<engine::Files>();
    if (!files.folderExists(directory)) {
        files.createFolder(directory);
        return false;
    }
    // One look at the name itself, not a listing of the folder (which may hold thousands of
    // icons). Only a plain file name can match a file lying directly in the folder.
    if (fileToSearch.empty() || fileToSearch == "." || fileToSearch == ".." ||
        fileToSearch.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        return false;
    return files.fileExists(fs::path(directory) / fileToSearch);
}

int MoreAppsThumb::GetSummation(int value) {
    if (value <= 0) return value;
    const long long sum = static_cast<long long>(value) * (static_cast<long long>(value) + 1) / 2;
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

// Screen side ----------------------------------------------------------------------------------

namespace {

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    if (what.empty()) return text;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

engine::Canvas* MoreAppsThumb::ChooseCanvas(engine::Canvas* tempCanvas) {
    if (tempCanvas)
        canvas = tempCanvas->refAs<engine::Canvas>();
    else if (!canvas)
        if (engine::Canvas* fetched = root_.FetchCanvas()) canvas = fetched->refAs<engine::Canvas>();
    engine::Canvas* c = canvas.get();
    if (c) c->setRenderMode(engine::Canvas::RenderMode::ScreenSpaceOverlay);
    return c;
}

void MoreAppsThumb::DisplayMoreAppsThumb(engine::Canvas* tempCanvas, int sceneBuildIndex) {
    ChooseCanvas(tempCanvas);
    buildIndex = sceneBuildIndex;
    if (engine().require<engine::Web>().internetReachable()) startOnRoot(DisplayRoutine(), "MoreAppsDisplay");
}

engine::Routine MoreAppsThumb::DisplayRoutine() {
    while (!readyToDisplay) {
        engine().log().info("readyToDisplay = False");
        co_await engine::NextFrame{};
    }
    const std::optional<XmlContent> entry = GetXmlContent();
    if (!entry) co_return;  // no catalogue or no entry: nothing changes
    co_await FetchThumbImage(*entry);
    engine::Canvas* c = canvas.get();
    if (!c || engine().activeSceneIndex() != buildIndex) co_return;
    if (!moreAppButton) {
        auto& object = engine().createObject("MoreApps", &c->gameObject());
        auto& image = object.addComponent<engine::Image>();
        auto& button = object.addComponent<engine::Button>();
        moreAppButton = object.ref();
        moreAppButtonImage = image.refAs<engine::Image>();
        moreAppButtonComp = button.refAs<engine::Button>();
        // One subscription for the life of the service, however many thumbnails it makes.
        if (!closedSubscription_)
            closedSubscription_ = root_.webViewClosed.add([this](bool status) { WebViewClosed(status); });
        pageOpen_ = false;  // a new thumbnail: no page of this service is open over it
    }
    // A request that ends while the player reads a page (another request showed the thumbnail and
    // it was tapped) leaves that page alone: loading the next entry would hide it and replace it.
    if (pageOpen_) co_return;
    ShowThumb();
}

engine::Routine MoreAppsThumb::FetchThumbImage(XmlContent entry) {
    if (!LinkAllowed(entry.buttonDownloadLink, "thumbnail")) co_return;  // the earlier picture stays
    auto request = engine().require<engine::Web>().getTexture(entry.buttonDownloadLink);
    co_await request;
    if (!request->error().empty()) {
        engine().log().warning("error = " + engine::logSafe(request->error()));
        co_return;  // the picture fetched earlier, if any, stays
    }
    buttonThumbSprite = engine::Sprite::create(
        request->texture(), {0, 0, request->texture()->width(), request->texture()->height()},
        "MoreAppsThumb", {0, 0});
}

void MoreAppsThumb::ShowThumb() {
    const std::optional<XmlContent> entry = GetXmlContent();
    engine::Button* button = moreAppButtonComp.get();
    engine::Image* image = moreAppButtonImage.get();
    if (!entry || !button || !image) return;
    url = entry->buttonClickLink;
    const bool pageAllowed = LinkAllowed(url, "page");
    if (auto* web = root_.webView(); web && pageAllowed)
        web->loadWebView(
            url,
            [g = guard_](const std::string& address) {
                std::lock_guard lock(g->mutex);
                return g->self ? g->self->RedirectURL(address) : std::string();
            },
            [&e = engine()](std::string link) {
                const std::string line = "link = " + engine::logSafe(link);
                if (e.isMainThread())
                    e.log().info(line);
                else
                    e.post([&e, line] { e.log().info(line); });
            });
    button->onClick().removeAllListeners();
    button->onClick().addListener([g = guard_] {
        if (g->self) g->self->OpenWebView();
    });
    image->setEnabled(true);
    if (buttonThumbSprite && pageAllowed) {
        image->setSprite(buttonThumbSprite);
    } else {
        image->setEnabled(false);
        button->onClick().removeAllListeners();
    }
    engine::RectTransform& rt = image->rectTransform();
    const std::string& a = entry->align;
    std::optional<engine::Vec2> corner;
    if (a == "bottomright") corner = engine::Vec2{1, 0};
    if (a == "topright") corner = engine::Vec2{1, 1};
    if (a == "bottomleft") corner = engine::Vec2{0, 0};
    if (a == "topleft") corner = engine::Vec2{0, 1};
    if (corner) {
        rt.setAnchorMin(*corner);
        rt.setAnchorMax(*corner);
        rt.setPivot(*corner);
    }
    rt.setAnchoredPosition({0, 0});
    const float side = entry->scale * static_cast<float>(engine().require<engine::Platform>().screenHeight());
    rt.setSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, side);
    rt.setSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, side);
}

void MoreAppsThumb::OpenWebView() {
    if (auto* analytics = root_.analytics()) analytics->LogEvent("MoreApps_Clicked");
    if (moreAppsButtonClickedHandler.hasHandlers()) moreAppsButtonClickedHandler.raise();
    if (engine::Image* image = moreAppButtonImage.get()) image->setEnabled(false);
    if (auto* web = root_.webView()) web->displayWebView();
    pageOpen_ = true;
    auto& prefs = engine().prefs();
    prefs.setInt("index", prefs.getInt("index", 0) + 1);
    prefs.save();
}

std::string MoreAppsThumb::RedirectURL(const std::string& address) {
    if (auto* analytics = root_.analytics()) analytics->LogEvent("MoreApps_Redirect", {"url", address});
    if (address.find("back") != std::string::npos) {
        CloseWebView();
        return {};
    }
    for (const std::string& host : storeHosts_) {
        if (address.find(host) == std::string::npos) continue;
        {
            std::lock_guard lock(targetMutex_);
            targetUrl = replaceAll(address, storagePrefix_, "");
        }
        canShow = true;
        CloseWebView();
        return {};
    }
    return address;
}

void MoreAppsThumb::CloseWebView() {
    if (auto* web = root_.webView()) web->closeWebView();
    moreAppsClose = true;
}

void MoreAppsThumb::WebViewClosed(bool status) {
    pageOpen_ = false;
    if (!status || !engine().require<engine::Web>().internetReachable()) return;
    DisplayMoreAppsThumb(canvas.get(), 0);
    if (canShow.exchange(false)) {
        std::string target;
        {
            std::lock_guard lock(targetMutex_);
            target = targetUrl;
        }
        startOnRoot(ShowParentalDialog(std::move(target)), "MoreAppsParental");
    }
}

engine::Routine MoreAppsThumb::ShowParentalDialog(std::string target) {
    co_await engine::WaitSeconds{0.05f};
    const int num1 = engine().launchRandom("parental gate").range(1, 5);
    const int num2 = engine().launchRandom("parental gate").range(1, 9);
    UI::UIManager* ui = root_.ui();
    if (!ui) co_return;
    ui->showParentalDialog(num1, num2, [g = guard_, target](bool passed) {
        MoreAppsThumb* self = g->self;
        if (!self) return;
        if (passed)
            self->engine().require<engine::Platform>().openURL(target);
        else if (auto* web = self->root_.webView())
            web->displayWebView();
    });
}

void MoreAppsThumb::MoreAppsBottomClicked(const std::string& address) {
    engine().require<engine::Platform>().openURL(address);
}

void MoreAppsThumb::DisplayMoreAppsThumbBottom(engine::Canvas* tempCanvas) {
    ChooseCanvas(tempCanvas);
    startOnRoot(StripRoutine(), "MoreAppsStrip");
}

engine::Routine MoreAppsThumb::StripRoutine() {
    // Once the start-up has ended without a catalogue, none comes in this run: nothing to wait for.
    while (!xmlReady) {
        if (readyToDisplay) co_return;
        co_await engine::NextFrame{};
    }
    // The entries are read without fetching; only the icons the strip shows are fetched, below.
    co_await ReadBottomsAndFetch(0);
    const std::string folder = (fs::path(localMoreAppsPath) / kIconFolder).string();
    engine::Canvas* c = canvas.get();
    if (xmlContentBottoms.empty() || engine().activeSceneIndex() != 0 || !c) co_return;

    engine::Engine& e = engine();
    const float W = static_cast<float>(e.require<engine::Platform>().screenWidth());
    auto& panel = e.createObject("Background", &c->gameObject());
    engine::Ref<engine::GameObject> panelRef = panel.ref();
    auto& image = panel.addComponent<engine::Image>();
    if (auto sprite = e.require<engine::SpriteAssets>().sprite(kPanelSprite)) {
        sprite->border = {24, 24, 24, 24};
        image.setSprite(sprite);
        image.setType(engine::Image::Type::Sliced);
    }
    image.setColor(engine::Color(1, 1, 1, 0.5f));
    engine::RectTransform& rt = image.rectTransform();
    rt.setAnchorMin({0.5f, 0});
    rt.setAnchorMax({0.5f, 0});
    rt.setPivot({0.5f, 0});
    rt.setAnchoredPosition({0, 10});
    const float height = 0.25f * W / 3;
    rt.setSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 0.35f * W);
    rt.setSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, height);
    auto& layout = panel.addComponent<engine::HorizontalLayoutGroup>();
    layout.setChildAlignment(engine::TextAnchor::MiddleCenter);
    const int small = static_cast<int>(W * 0.3f / 40);
    layout.setPadding({static_cast<int>(static_cast<double>(W * 0.3f) / 3.2), small, small, small});
    layout.setSpacing(static_cast<float>(small));
    // The icons keep a square of the panel's inner height.
    layout.setChildControlWidth(false);
    layout.setChildControlHeight(false);
    layout.setChildForceExpandWidth(false);
    layout.setChildForceExpandHeight(false);
    const float iconSide = std::max(0.0f, height - 2.0f * static_cast<float>(small));
    panel.setActive(false);

    const std::vector<int> positions = GetIconArray();
    for (int at : positions) {
        bool failed = false;
        co_await FetchIcon(xmlContentBottoms[static_cast<std::size_t>(at)].buttonDownloadLink, nullptr,
                           &failed);
        if (failed) break;  // the icons not fetched stay blank
    }
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (!panelRef) co_return;
        const int at = positions[i];
        auto& icon = e.createObject("MoreAppsBottom_" + std::to_string(i), panelRef.get());
        auto& iconRect = icon.addComponent<engine::RectTransform>();
        iconRect.setSizeDelta({iconSide, iconSide});
        icon.addComponent<engine::Button>().onClick().addListener([g = guard_, at] {
            MoreAppsThumb* self = g->self;
            if (!self || at >= static_cast<int>(self->xmlContentBottoms.size())) return;
            self->engine().require<engine::Platform>().openURL(
                self->xmlContentBottoms[static_cast<std::size_t>(at)].buttonClickLink);
        });
        const std::string name = engine::CacheName::lastSegment(
            xmlContentBottoms[static_cast<std::size_t>(at)].buttonDownloadLink);
        if (!engine::CacheName::isSafe(name) || !IsFilePresent(name, folder)) continue;  // a blank place
        engine::Ref<engine::GameObject> iconRef = icon.ref();
        auto picture =
            e.require<engine::Web>().getTexture(engine::Files::fileAddress(fs::path(folder) / name));
        co_await picture;
        if (!picture->error().empty()) {
            e.log().warning("error = " + engine::logSafe(picture->error()));
            co_return;  // the panel stays hidden
        }
        if (engine::GameObject* o = iconRef.get()) {
            auto& iconImage = o->addComponent<engine::Image>();
            const auto& t = picture->texture();
            iconImage.setSprite(engine::Sprite::create(t, {0, 0, t->width(), t->height()}, name, {0, 0}));
        }
    }
    if (engine::GameObject* p = panelRef.get()) p->setActive(true);
}

}  // namespace TobrelPlugin::MoreApps
