#include "plugin/moreapps/URL.h"

namespace TobrelPlugin::MoreApps {

URL::URL(std::string appName, std::string video, const std::string& appLink)
    : AppName(std::move(appName)), Video(std::move(video)), AppLink(appLink + ReferalID) {}

URL URL::FromElement(const pugi::xml_node& element) {
    return URL(element.attribute("AppName").value(), element.attribute("VideoLink").value(),
               element.attribute("AppLink").value());
}

}  // namespace TobrelPlugin::MoreApps
