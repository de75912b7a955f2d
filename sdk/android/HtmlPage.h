#pragma once
// HtmlPage: what the scripted web view reads from a fetched page: its title, its visible text as
// lines, and its links (text and address, made absolute against the page's address). A tolerant
// reader for the plain pages of the studio's servers, not a browser: scripts and styles are
// skipped, entities decoded, and nothing in the page is ever run.

#include <string>
#include <string_view>
#include <vector>

namespace sdk::android {

struct HtmlLink {
    std::string text;  // the link's visible text, blanks collapsed
    std::string href;  // as written in the page
    std::string url;   // absolute
};

class HtmlPage {
  public:
    static constexpr std::size_t kMaxLines = 40;
    static constexpr std::size_t kMaxLinks = 100;

    std::string url;
    std::string title;
    std::vector<std::string> lines;
    std::vector<HtmlLink> links;
    /// The first picture of the page (absolute address), or empty.
    std::string image;

    static HtmlPage Parse(std::string_view html, const std::string& pageUrl);
    /// The link whose text equals `target`, else whose written or absolute address does (exact
    /// first, then ignoring case in the text); null when none does.
    const HtmlLink* find(std::string_view target) const;
};

/// Decodes the character references of HTML text (&amp; &lt; &#39; &#x2F; ...).
std::string decodeEntities(std::string_view text);

}  // namespace sdk::android
