#include "plugin/moreapps/XmlContent.h"

#include "engine/core/Log.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace TobrelPlugin::MoreApps {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

template <class T>
bool readNumber(std::string_view text, T& out) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

XmlContent::XmlContent(int priority_, float scale_, std::string align_, std::string download,
                       std::string click)
    : priority(priority_),
      scale(scale_),
      align(std::move(align_)),
      buttonDownloadLink(std::move(download)),
      buttonClickLink(std::move(click)) {}

std::optional<XmlContent> XmlContent::FromElement(const pugi::xml_node& element, std::string* why,
                                                  std::string* note) {
    auto fail = [why](std::string reason) -> std::optional<XmlContent> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    for (const char* name : {"priority", "scale", "Align", "Imagelink", "ImageClicklink"})
        if (!element.attribute(name)) return fail(std::string("it has no \"") + name + "\"");
    XmlContent c;
    const std::string p = element.attribute("priority").value();
    if (!readNumber(p, c.priority))
        return fail("its priority \"" + engine::logSafe(p) + "\" is not a whole number");
    if (c.priority > kMaxPriority)
        return fail("its priority " + p + " is above " + std::to_string(kMaxPriority));
    if (c.priority < 0) {
        if (note) *note = "its priority " + p + " is below 0 and counts as 0";
        c.priority = 0;
    }
    const std::string s = element.attribute("scale").value();
    if (!readNumber(s, c.scale) || !std::isfinite(c.scale))
        return fail("its scale \"" + engine::logSafe(s) + "\" is not a number");
    if (c.scale < 0 || c.scale > 1) return fail("its scale " + s + " is not between 0 and 1");
    c.align = element.attribute("Align").value();
    c.buttonDownloadLink = element.attribute("Imagelink").value();
    c.buttonClickLink = element.attribute("ImageClicklink").value();
    return c;
}

std::string XmlContent::ToString() const {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, scale);
    const std::string s = ec == std::errc() ? std::string(buf, end) : std::to_string(scale);
    return "priority = " + std::to_string(priority) + " scale = " + s + " align = " + align +
           " button = " + buttonDownloadLink + " click = " + buttonClickLink;
}

}  // namespace TobrelPlugin::MoreApps
