// libFuzzer target: arbitrary bytes as the cross-promotion catalogue, served by the storage server
// (a folder read through file addresses) and taken through the more-apps service's start-up: the
// version check, the fetch into the cache, the read of the corner entries and the weighted
// rotation. Whatever the bytes, the start-up ends ready, the cache holds the bytes served, every
// entry read has a priority from 0 to the limit and a scale from 0 to 1, the rotation holds each
// entry's priority that many times, the entry picked matches its slot, and the strip's entries
// give cache names inside the icon folder and distinct picks.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "engine/io/CacheName.h"
#include "plugin/TobrelPluginConfig.h"
#include "plugin/moreapps/MoreAppsThumb.h"
#include "support/PluginRoot.h"

namespace {

namespace fs = std::filesystem;
using TobrelPlugin::TobrelPluginConfig;
using TobrelPlugin::MoreApps::MoreAppsThumb;
using TobrelPlugin::MoreApps::XmlContent;
using TobrelPlugin::MoreApps::XmlContentBottom;

std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::PluginKit kit;
    static const bool versioned = [] {
        fs::create_directories(kit.storage / "versionInfo");
        fuzzing::writeWhole(kit.storage / fs::path(TobrelPluginConfig::kVersionPath).relative_path(), "1");
        kit.engine->prefs().setString("version", "1");
        return true;
    }();
    (void)versioned;
    auto& e = *kit.engine;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const fs::path served = kit.storage / fs::path(TobrelPluginConfig::kXmlPath).relative_path();
    fs::create_directories(served.parent_path());
    fuzzing::writeWhole(served, xml);
    const fs::path cacheRoot = e.dataDir() / "MoreApps";
    std::error_code ec;
    fs::remove_all(cacheRoot / MoreAppsThumb::kXmlFolder, ec);
    e.log().clear();

    MoreAppsThumb thumb(*kit.root);
    fuzzing::require(kit.framesUntil([&] { return thumb.readyToDisplay; }), "the start-up ends ready");
    fuzzing::require(!thumb.versionIncreased, "an unchanged version keeps the cache");
    fuzzing::require(readWhole(cacheRoot / MoreAppsThumb::kXmlFolder / MoreAppsThumb::kXmlFile) == xml,
                     "the cache holds the catalogue as served");

    pugi::xml_document doc;
    const bool parsed = static_cast<bool>(doc.load_buffer(xml.data(), xml.size()));
    if (!parsed)
        fuzzing::require(thumb.xmlContents.empty() && e.log().contains("is not XML"),
                         "a catalogue that is not XML is refused with a line");
    const std::size_t corners = parsed ? doc.select_nodes("LOAD/Img").size() : 0;
    fuzzing::require(thumb.xmlContents.size() <= corners, "every entry read is a corner element");

    long long sum = 0;
    for (const XmlContent& c : thumb.xmlContents) {
        fuzzing::require(c.priority >= 0 && c.priority <= XmlContent::kMaxPriority, "a priority is in range");
        fuzzing::require(std::isfinite(c.scale) && c.scale >= 0 && c.scale <= 1, "a scale is in range");
        sum += c.priority;
    }
    fuzzing::require(sum == thumb.totalDisplay, "the rotation's length is the sum of the priorities");
    fuzzing::require(thumb.totalDisplay <= MoreAppsThumb::kMaxRotationSlots, "the rotation keeps its limit");
    fuzzing::require(thumb.priorities.size() == static_cast<std::size_t>(thumb.totalDisplay),
                     "the rotation has one slot per unit of priority");
    for (const XmlContent& c : thumb.xmlContents) {
        if (c.priority == 0) continue;
        const auto same = std::count_if(thumb.xmlContents.begin(), thumb.xmlContents.end(),
                                        [&](const XmlContent& o) { return o.priority == c.priority; });
        fuzzing::require(
            std::count(thumb.priorities.begin(), thumb.priorities.end(), c.priority) == same * c.priority,
            "each priority fills as many slots as it says");
    }

    // The entry picked for a stored index, in range or not.
    const int index = static_cast<int>(size % static_cast<std::size_t>(thumb.totalDisplay + 3)) - 1;
    e.prefs().setInt("index", index);
    const auto picked = thumb.GetXmlContent();
    const int slot = e.prefs().getInt("index", -7);
    fuzzing::require(slot >= 0 && (slot < thumb.totalDisplay || slot == 0), "the stored index ends in range");
    fuzzing::require(picked.has_value() == (thumb.totalDisplay > 0), "a rotation with slots picks an entry");
    if (picked)
        fuzzing::require(picked->priority == thumb.priorities[static_cast<std::size_t>(slot)],
                         "the entry picked is the one of its slot");

    // The strip: its entries, their cache names and the icons picked.
    thumb.xmlContentBottoms.clear();
    const fs::path icons = cacheRoot / MoreAppsThumb::kIconFolder;
    if (parsed)
        for (const pugi::xpath_node& node : doc.select_nodes("LOAD/Icon/Bottom"))
            if (auto entry = XmlContentBottom::FromElement(node.node(), nullptr)) {
                fuzzing::require(entry->buttonClickLink.ends_with(XmlContentBottom::ReferrerTag()),
                                 "a store link carries the referrer tag");
                const std::string name = engine::CacheName::lastSegment(entry->buttonDownloadLink);
                if (auto file = engine::CacheName::resolve(icons, name))
                    fuzzing::require(file->parent_path() == icons && file->filename() == name,
                                     "an icon is cached directly in the icon folder");
                thumb.xmlContentBottoms.push_back(*entry);
            }
    const auto picks = thumb.GetIconArray();
    const std::size_t n = thumb.xmlContentBottoms.size();
    fuzzing::require(picks.size() == std::min<std::size_t>(n, 3), "three icons, or all there are");
    for (std::size_t i = 0; i < picks.size(); ++i) {
        fuzzing::require(picks[i] >= 0 && static_cast<std::size_t>(picks[i]) < n, "a pick is an entry");
        for (std::size_t j = 0; j < i; ++j) fuzzing::require(picks[i] != picks[j], "the picks are distinct");
    }
    return 0;
}
