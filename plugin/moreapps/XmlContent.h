#pragma once
// XmlContent: one corner-thumbnail entry of the cross-promotion catalogue (an "Img" element of
// LOAD): its weight in the rotation, the square's side as a fraction of the screen height, the
// corner, the image to show and the page to open.

#include <optional>
#include <pugixml.hpp>
#include <string>

namespace TobrelPlugin::MoreApps {

class XmlContent {
  public:
    /// Highest priority read; a larger one would make the rotation unreasonably long.
    static constexpr int kMaxPriority = 10000;

    int priority = 0;
    float scale = 0;
    std::string align;
    std::string buttonDownloadLink;
    std::string buttonClickLink;

    XmlContent() = default;
    XmlContent(int priority_, float scale_, std::string align_, std::string download, std::string click);

    /// Reads the attributes "priority" (a decimal integer), "scale" (a decimal number from 0 to
    /// 1), "Align", "Imagelink" and "ImageClicklink". Nothing, with the reason in `why`, when one
    /// is missing or a number does not read; a negative priority reads as 0 (the entry takes no
    /// slot of the rotation) with a note in `note`.
    static std::optional<XmlContent> FromElement(const pugi::xml_node& element, std::string* why,
                                                 std::string* note = nullptr);

    /// "priority = P scale = S align = A button = D click = C".
    std::string ToString() const;
};

}  // namespace TobrelPlugin::MoreApps
