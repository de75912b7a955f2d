#pragma once
// XmlContentBottom: one bottom-strip entry of the cross-promotion catalogue (a "Bottom" element of
// LOAD/Icon): the icon's address and the promoted app's store link with the strip's referrer tag.

#include <optional>
#include <pugixml.hpp>
#include <string>

namespace TobrelPlugin::MoreApps {

class XmlContentBottom {
  public:
    /// Appended to every store link of the strip, with no separator: the links carry a query.
    static std::string ReferrerTag();

    std::string buttonDownloadLink;
    std::string buttonClickLink;

    XmlContentBottom() = default;
    /// `click` is the store link as the catalogue gives it; the referrer tag is appended here.
    XmlContentBottom(std::string download, const std::string& click);

    /// Reads "Imagelink" and "ImageClicklink"; nothing, with the reason in `why`, when one is missing.
    static std::optional<XmlContentBottom> FromElement(const pugi::xml_node& element, std::string* why);

    /// "button = D click = C".
    std::string ToString() const;
};

}  // namespace TobrelPlugin::MoreApps
