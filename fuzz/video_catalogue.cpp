// libFuzzer target: arbitrary bytes as the promo video catalogue, served by the storage server (a
// folder read through file addresses) and read by a promo video component made for each input.
// Whatever the bytes, the component reads one entry per "LOAD/Link" element with the referrer tag
// on its store link, picks one of them, puts its name on the label (and the label draws it), and
// refuses a video that is neither a web address nor, the catalogue being a file, a file address.
// The component has no video player: decoding a video is the player's business, not the
// catalogue's.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "engine/ui/Label.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/web/Address.h"
#include "plugin/TobrelPluginConfig.h"
#include "plugin/moreapps/MoreAppsVideo.h"
#include "support/PluginRoot.h"

namespace {

namespace fs = std::filesystem;
using TobrelPlugin::TobrelPluginConfig;
using TobrelPlugin::MoreApps::MoreAppsVideo;

bool webOrFile(const std::string& address) {
    const std::string scheme = engine::addressScheme(address);
    return scheme == "http" || scheme == "https" || scheme == "file";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::PluginKit kit;
    auto& e = *kit.engine;
    // The component fetches its catalogue only when the network is reported reachable.
    e.config().set("network", "on");
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const fs::path served = kit.storage / fs::path(TobrelPluginConfig::kVideoXmlPath).relative_path();
    fs::create_directories(served.parent_path());
    fuzzing::writeWhole(served, xml);
    e.log().clear();

    auto& promo = e.createObject("PromoVideo");
    promo.addComponent<engine::RectTransform>().placeInParent({90, 700, 900, 560});
    auto& box = e.createObject("Box", &promo);
    auto& title = e.createObject("Title", &promo);
    auto& label = title.addComponent<engine::Label>();
    label.setText("placeholder");
    e.createObject("Screen", &promo).addComponent<engine::RawImage>();
    auto& video = promo.addComponent<MoreAppsVideo>();
    video.box = box.ref();

    pugi::xml_document doc;
    const bool parsed = static_cast<bool>(doc.load_buffer(xml.data(), xml.size()));
    const bool read = kit.framesUntil([&] { return video.xmlDoc() || e.log().contains("is not XML"); }, 30);
    fuzzing::require(read, "the catalogue is read or refused");
    fuzzing::require((video.xmlDoc() != nullptr) == parsed,
                     "the component reads the catalogue a parse reads");
    if (parsed) {
        const auto links = doc.select_nodes("LOAD/Link");
        fuzzing::require(video.URL.size() == links.size(), "one entry per link element");
        std::size_t i = 0;
        for (const pugi::xpath_node& node : links) {
            const auto& entry = video.URL[i++];
            fuzzing::require(entry.AppLink == std::string(node.node().attribute("AppLink").value()) +
                                                  TobrelPlugin::MoreApps::URL::ReferalID,
                             "a store link carries the referrer tag");
        }
        if (!video.URL.empty()) {
            fuzzing::require(video.CurrentPlaying >= 0 &&
                                 static_cast<std::size_t>(video.CurrentPlaying) < video.URL.size(),
                             "the entry picked is one of the catalogue's");
            const auto& entry = video.URL[static_cast<std::size_t>(video.CurrentPlaying)];
            fuzzing::require(label.text() == entry.AppName, "the label shows the entry's name");
            fuzzing::require(e.log().contains("More apps video: the video ") != webOrFile(entry.Video),
                             "a video that is not a web or file address is refused");
            (void)label.renderedTexture();
        }
    }
    e.destroy(promo);
    e.frame();
    return 0;
}
