#include "plugin/moreapps/MoreAppsVideo.h"

#include "engine/platform/Platform.h"
#include "engine/ui/Label.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoPlayer.h"
#include "engine/web/Address.h"
#include "engine/web/Web.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"
#include "plugin/TobrelPluginConfig.h"

namespace TobrelPlugin::MoreApps {

engine::Label* MoreAppsVideo::GameText() const {
    return gameObject().getComponentInChildren<engine::Label>(true);
}

engine::RawImage* MoreAppsVideo::ImageObj() const {
    return gameObject().getComponentInChildren<engine::RawImage>(true);
}

engine::VideoPlayer* MoreAppsVideo::Screen() const {
    return gameObject().getComponentInChildren<engine::VideoPlayer>(true);
}

void MoreAppsVideo::showChildren(bool on) {
    for (engine::GameObject* child : gameObject().children()) child->setActive(on);
}

void MoreAppsVideo::awake() {
    showChildren(false);
    if (auto* screen = Screen()) screen->gameObject().setActive(true);
    if (auto* image = ImageObj()) image->setColor(engine::Color::clear());
    if (engine().require<engine::Web>().internetReachable())
        startRoutine(DownloadXML(), "DownloadXML");
    else
        showChildren(false);
}

engine::Routine MoreAppsVideo::DownloadXML() {
    const std::string address = TobrelPluginConfig::VIDEO_XML_URL(engine().config());
    auto request = engine().require<engine::Web>().get(address);
    co_await request;
    if (!request->error().empty()) co_return;  // the component stays blank
    auto doc = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result r = doc->load_buffer(request->text().data(), request->text().size());
    if (!r) {
        engine().log().error("More apps video: the catalogue " + engine::addressForLog(address) +
                             " is not XML (" + r.description() + ")");
        co_return;
    }
    *xmlDoc_ = std::move(doc);
    GetContents();
    Prepare();
}

void MoreAppsVideo::GetContents() {
    URL.clear();
    if (!*xmlDoc_) return;
    for (const pugi::xpath_node& node : (*xmlDoc_)->select_nodes("LOAD/Link"))
        URL.push_back(MoreApps::URL::FromElement(node.node()));
}

void MoreAppsVideo::Prepare() {
    if (!*xmlDoc_ || URL.empty()) return;  // nothing to pick: the component stays blank
    CurrentPlaying = engine().launchRandom("promo video").range(0, static_cast<int>(URL.size()));
    const MoreApps::URL& entry = URL[static_cast<std::size_t>(CurrentPlaying)];
    if (auto* label = GameText()) label->setText(entry.AppName);
    // A catalogue from the web names web videos only: it never makes the game read its own files.
    const std::string scheme = engine::addressScheme(entry.Video);
    const bool fileCatalogue =
        engine::addressScheme(TobrelPluginConfig::VIDEO_XML_URL(engine().config())) == "file";
    if (scheme != "http" && scheme != "https" && !(scheme == "file" && fileCatalogue)) {
        engine().log().error("More apps video: the video " + engine::addressForLog(entry.Video) +
                             " is refused: the catalogue may only name web addresses");
        return;
    }
    if (auto* screen = Screen()) {
        screen->setUrl(entry.Video);
        screen->prepare();
    }
}

void MoreAppsVideo::update() {
    engine::VideoPlayer* screen = Screen();
    if (!screen || !screen->isPrepared()) return;
    if (!screen->error().empty()) {
        // The video broke off or cannot go on (the player has said why, once): the card goes.
        for (engine::GameObject* child : gameObject().children())
            if (child->activeSelf()) {
                showChildren(false);
                break;
            }
        return;
    }
    showChildren(true);
    if (auto* image = ImageObj()) {
        image->setColor(engine::Color::white());
        image->setTexture(vidTexture);
    }
    screen->setTargetTexture(vidTexture);
    screen->play();
}

void MoreAppsVideo::onPointerClick(const engine::PointerEvent&) {
    engine::GameObject* b = box.get();
    if (!b || !b->activeInHierarchy()) return;
    if (CurrentPlaying < 0 || static_cast<std::size_t>(CurrentPlaying) >= URL.size()) {
        engine().log().error("More apps video: a tap before the catalogue arrived has nothing to open");
        return;
    }
    engine().require<engine::Platform>().openURL(URL[static_cast<std::size_t>(CurrentPlaying)].AppLink);
    if (auto* root = PluginManager::Instance())
        if (auto* analytics = root->analytics()) analytics->LogEvent("Promo Video Clicked");
}

void MoreAppsVideo::visitRefs(engine::RefVisitor& v) {
    v(box);
}

}  // namespace TobrelPlugin::MoreApps
