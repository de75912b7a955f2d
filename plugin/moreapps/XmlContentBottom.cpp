#include "plugin/moreapps/XmlContentBottom.h"

#include "plugin/TobrelPluginConfig.h"

namespace TobrelPlugin::MoreApps {

std::string XmlContentBottom::ReferrerTag() {
    return std::string("&referrer=utm_source%3D") + TobrelPluginConfig::REFERRER_NAME +
           "%26utm_medium%3Dicon_style";
}

XmlContentBottom::XmlContentBottom(std::string download, const std::string& click)
    : buttonDownloadLink(std::move(download)), buttonClickLink(click + ReferrerTag()) {}

std::optional<XmlContentBottom> XmlContentBottom::FromElement(const pugi::xml_node& element,
                                                              std::string* why) {
    for (const char* name : {"Imagelink", "ImageClicklink"})
        if (!element.attribute(name)) {
            if (why) *why = std::string("it has no \"") + name + "\"";
            return std::nullopt;
        }
    return XmlContentBottom(element.attribute("Imagelink").value(),
                            element.attribute("ImageClicklink").value());
}

std::string XmlContentBottom::ToString() const {
    return "button = " + buttonDownloadLink + " click = " + buttonClickLink;
}

}  // namespace TobrelPlugin::MoreApps
