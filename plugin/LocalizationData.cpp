#include "plugin/LocalizationData.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/Engine.h"
#include "engine/render/SpriteAssets.h"
#include "engine/ui/Font.h"

namespace TobrelPlugin::Localization::CSV {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kWhiteSpace) - first + 1);
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool hasExtension(const std::filesystem::path& file, std::initializer_list<const char*> extensions) {
    const std::string ext = lower(file.extension().string());
    return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return ext == e; });
}

LocalizedValue loadFont(engine::Engine& engine, const std::string& path) {
    const auto file = engine.resourceFile(path, engine::Engine::ResourceKind::Font);
    if (file.empty() || !hasExtension(file, {".ttf"})) {
        engine.log().warning("Localization: font not found: " + path);
        return {};
    }
    if (auto font = engine::Font::load(engine, path)) return font;
    return {};
}

LocalizedValue loadSprite(engine::Engine& engine, const std::string& path) {
    const auto file = engine.resourceFile(path, engine::Engine::ResourceKind::Image);
    if (file.empty() || !hasExtension(file, {".png", ".jpg"})) {
        engine.log().warning("Localization: sprite not found: " + path);
        return {};
    }
    if (auto sprite = engine::loadSprite(engine, path)) return sprite;
    return {};
}

}  // namespace

std::vector<std::string> splitCells(std::string_view text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

int LocalizationData::IndexOf(const std::vector<std::string>& arr, std::string_view lang) {
    const std::string wanted = lower(lang);
    int ordinal = 0;
    for (const auto& item : arr) {
        if (item.empty()) continue;
        if (lower(item) == wanted) return ordinal;
        ++ordinal;
    }
    return -1;
}

LocalizationData::Table LocalizationData::Split(const std::vector<std::string>& textLines) {
    Table table;
    table.reserve(textLines.size());
    for (const auto& line : textLines) table.push_back(splitCells(line, ';'));
    return table;
}

LocalizationData::LocalizationData(const std::vector<std::string>& textLines, const std::string& language,
                                   engine::Engine& engine)
    : LocalizationData(Split(textLines), language, engine) {}

LocalizationData::LocalizationData(const Table& table, const std::string& language, engine::Engine& engine) {
    if (table.size() < 2) throw LocalizationError("the table has fewer than two lines");

    const int k = IndexOf(table[0], language);

    const std::vector<std::string>& columnLine = table[1];
    const std::string_view count = trim(columnLine[0]);
    long long n = -1;
    const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
    if (count.empty() || ec != std::errc() || end != count.data() + count.size() || n < 0)
        throw LocalizationError("the column count \"" + columnLine[0] +
                                "\" on line 2 is not a decimal integer");
    if (static_cast<long long>(columnLine.size()) - 1 < n)
        throw LocalizationError("line 2 names " + std::to_string(columnLine.size() - 1) + " columns, not " +
                                std::to_string(n));
    std::vector<std::string> columns(columnLine.begin() + 1, columnLine.begin() + 1 + n);
    for (const auto& name : columns)
        if (!data_.emplace(name, ColumnMap{}).second)
            throw LocalizationError("the column \"" + name + "\" is named twice on line 2");

    // A language the header does not name (-1), like the identifier title (0), reads the first block.
    const size_t blockStart = static_cast<size_t>(n) * static_cast<size_t>(std::max(k - 1, 0)) + 1;
    const size_t needed = blockStart + static_cast<size_t>(n);

    for (size_t i = 2; i < table.size(); ++i) {
        const std::vector<std::string>& cells = table[i];
        const std::string id(trim(cells[0]));
        if (id.empty()) continue;
        if (cells.size() < needed)
            throw LocalizationError("line " + std::to_string(i + 1) + " (\"" + id + "\") has " +
                                    std::to_string(cells.size()) + " cells; the " + language +
                                    " block needs " + std::to_string(needed));
        for (size_t j = 0; j < columns.size(); ++j) {
            const std::string& cell = cells[blockStart + j];
            if (cell.empty()) continue;
            LocalizedValue value;
            if (columns[j] == "Font")
                value = loadFont(engine, cell);
            else if (columns[j] == "Sprite")
                value = loadSprite(engine, cell);
            else
                value = cell;
            if (!data_[columns[j]].emplace(id, std::move(value)).second)
                throw LocalizationError("the identifier \"" + id + "\" has a second " + columns[j] +
                                        " value on line " + std::to_string(i + 1));
        }
    }
}

const LocalizedValue* LocalizationData::find(std::string_view column, std::string_view id) const {
    auto c = data_.find(column);
    if (c == data_.end()) return nullptr;
    auto v = c->second.find(id);
    return v == c->second.end() ? nullptr : &v->second;
}

}  // namespace TobrelPlugin::Localization::CSV
