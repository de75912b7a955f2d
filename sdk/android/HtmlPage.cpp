#include "sdk/android/HtmlPage.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/web/Address.h"

namespace sdk::android {

namespace {

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

void appendUtf8(std::string& out, unsigned long cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

/// Blanks (spaces, tabs, line breaks, no-break spaces written as text) collapsed to one space.
std::string collapse(std::string_view s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

/// The value of an attribute inside a start tag's text ("a class=x href='y'"), or nothing.
bool attributeOf(std::string_view tag, std::string_view name, std::string& value) {
    const std::string t = lower(tag);
    std::size_t i = 0;
    while ((i = t.find(name, i)) != std::string::npos) {
        const bool startOk = i > 0 && std::isspace(static_cast<unsigned char>(t[i - 1]));
        std::size_t j = i + name.size();
        while (j < t.size() && std::isspace(static_cast<unsigned char>(t[j]))) ++j;
        if (!startOk || j >= t.size() || t[j] != '=') {
            i += name.size();
            continue;
        }
        ++j;
        while (j < t.size() && std::isspace(static_cast<unsigned char>(t[j]))) ++j;
        if (j >= t.size()) return false;
        if (tag[j] == '"' || tag[j] == '\'') {
            const auto end = tag.find(tag[j], j + 1);
            value = decodeEntities(
                tag.substr(j + 1, end == std::string_view::npos ? std::string_view::npos : end - j - 1));
        } else {
            std::size_t end = j;
            while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>')
                ++end;
            value = decodeEntities(tag.substr(j, end - j));
        }
        return true;
    }
    return false;
}

bool isBlock(std::string_view name) {
    static constexpr std::string_view blocks[] = {
        "p",  "div", "br",     "li",     "ul",  "ol",      "h1",      "h2", "h3",    "h4",
        "h5", "h6",  "header", "footer", "nav", "section", "article", "tr", "table", "main"};
    return std::find(std::begin(blocks), std::end(blocks), name) != std::end(blocks);
}

}  // namespace

std::string decodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const auto semi = text.find(';', i);
        if (semi == std::string_view::npos || semi - i > 10) {
            out += '&';
            continue;
        }
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        unsigned long cp = 0;
        bool ok = true;
        if (!name.empty() && name[0] == '#') {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const std::string_view digits = name.substr(hex ? 2 : 1);
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            ok = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
        } else if (name == "amp") {
            cp = '&';
        } else if (name == "lt") {
            cp = '<';
        } else if (name == "gt") {
            cp = '>';
        } else if (name == "quot") {
            cp = '"';
        } else if (name == "apos") {
            cp = '\'';
        } else if (name == "nbsp") {
            cp = ' ';
        } else {
            ok = false;
        }
        if (!ok) {
            out += '&';
            continue;
        }
        appendUtf8(out, cp);
        i = semi;
    }
    return out;
}

HtmlPage HtmlPage::Parse(std::string_view html, const std::string& pageUrl) {
    HtmlPage page;
    page.url = pageUrl;
    std::string line, linkText, linkHref, titleText;
    bool inLink = false, inTitle = false, inH1 = false;
    std::string h1;
    auto endLine = [&] {
        std::string l = collapse(decodeEntities(line));
        if (!l.empty() && page.lines.size() < kMaxLines) page.lines.push_back(std::move(l));
        line.clear();
    };
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            const auto next = html.find('<', i);
            const std::string_view run =
                html.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i);
            if (inTitle)
                titleText += run;
            else if (!inLink)
                line += run;  // link texts show as the page's links, not in its text
            if (inLink) linkText += run;
            if (inH1) h1 += run;
            i = next == std::string_view::npos ? html.size() : next;
            continue;
        }
        if (html.substr(i, 4) == "<!--") {
            const auto end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        const auto close = html.find('>', i);
        if (close == std::string_view::npos) break;
        const std::string_view tag = html.substr(i + 1, close - i - 1);
        i = close + 1;
        const bool ending = !tag.empty() && tag[0] == '/';
        std::size_t n = ending ? 1 : 0;
        std::size_t e = n;
        while (e < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[e])))) ++e;
        const std::string name = lower(tag.substr(n, e - n));
        if (!ending && (name == "script" || name == "style")) {
            // Skip to its end tag, matched without regard to case (and without copying the page).
            std::size_t end = i;
            while ((end = html.find("</", end)) != std::string_view::npos &&
                   lower(html.substr(end + 2, name.size())) != name)
                end += 2;
            i = end == std::string_view::npos ? html.size() : end;
            continue;
        }
        if (name == "title") {
            inTitle = !ending;
            continue;
        }
        if (name == "h1") inH1 = !ending;
        if (name == "img" && !ending && page.image.empty()) {
            std::string src;
            if (attributeOf(tag, "src", src) && !src.empty())
                page.image = engine::resolveAddress(pageUrl, src);
        }
        if (name == "a") {
            if (!ending) {
                linkHref.clear();
                inLink = attributeOf(tag, "href", linkHref);
                linkText.clear();
            } else if (inLink) {
                inLink = false;
                if (page.links.size() < kMaxLinks)
                    page.links.push_back({collapse(decodeEntities(linkText)), linkHref,
                                          engine::resolveAddress(pageUrl, linkHref)});
            }
            continue;
        }
        if (isBlock(name)) endLine();
    }
    endLine();
    page.title = collapse(decodeEntities(titleText));
    if (page.title.empty()) page.title = collapse(decodeEntities(h1));
    // The title is shown on its own; its repeat as the first heading line is dropped.
    if (!page.lines.empty() && page.lines.front() == page.title) page.lines.erase(page.lines.begin());
    return page;
}

const HtmlLink* HtmlPage::find(std::string_view target) const {
    for (auto& l : links)
        if (l.text == target) return &l;
    for (auto& l : links)
        if (l.href == target || l.url == target) return &l;
    const std::string t = lower(target);
    for (auto& l : links)
        if (lower(l.text) == t) return &l;
    return nullptr;
}

}  // namespace sdk::android
