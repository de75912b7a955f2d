#pragma once
// URL: one entry of the promo video catalogue (a "Link" element of LOAD): the promoted app's name,
// its video and its store link with the video's referrer tag. Missing attributes read as empty.

#include <pugixml.hpp>
#include <string>

namespace TobrelPlugin::MoreApps {

class URL {
  public:
    /// Appended to every store link of the promo video, with no separator.
    static constexpr const char* ReferalID = "&referrer=utm_source%3DTessaro_moreapps%26utm_medium%3Dvideo";

    std::string AppName;
    std::string Video;
    std::string AppLink;

    URL() = default;
    /// `appLink` is the store link as the catalogue gives it; the referrer tag is appended here.
    URL(std::string appName, std::string video, const std::string& appLink);

    static URL FromElement(const pugi::xml_node& element);
};

}  // namespace TobrelPlugin::MoreApps
