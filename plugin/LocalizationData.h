#pragma once
// LocalizationData: one language's view of the localisation table, a map from column name to a map
// from identifier to value. The table is semicolon-separated text without quoting:
//
//   Key;English;;French;          <- line 0: the identifier column's title, then one language name
//   2;Text;Sprite                    at the start of each block of n cells
//   ok;OK;;D'accord;              <- line 1: n, then the n column names every block shares
//                                 <- lines 2..: identifier, then each language's n cells
//
// Cells of a "Font" column name a font of the built-in resources, cells of a "Sprite" column a
// picture there; every other column holds text. A language the header does not name reads the
// first block. Built once and read-only afterwards. Main thread only.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {
class Engine;
struct Font;
class Sprite;
}  // namespace engine

namespace TobrelPlugin::Localization::CSV {

/// A cell's value: a text, a font, a sprite, or nothing (a font or sprite path that named nothing).
using LocalizedValue =
    std::variant<std::monostate, std::string, std::shared_ptr<engine::Font>, std::shared_ptr<engine::Sprite>>;

/// A malformed table; the message says where.
class LocalizationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class LocalizationData {
  public:
    using ColumnMap = std::map<std::string, LocalizedValue, std::less<>>;

    /// Parses the table's lines for `language`. Fonts and sprites are loaded from the engine's
    /// built-in resources; one that is missing gives an empty value and a warning line. Throws
    /// LocalizationError for a malformed table (LocalizationManager catches it).
    LocalizationData(const std::vector<std::string>& textLines, const std::string& language,
                     engine::Engine& engine);

    /// The table's lines, each split into its cells: split once, it gives several languages'
    /// views without splitting every line again for each.
    using Table = std::vector<std::vector<std::string>>;
    static Table Split(const std::vector<std::string>& textLines);
    /// The same view as from the lines that `table` was split from.
    LocalizationData(const Table& table, const std::string& language, engine::Engine& engine);

    /// The ordinal of `lang` among the non-empty items of `arr`, compared without regard to case,
    /// counting from 0; -1 when no item matches.
    static int IndexOf(const std::vector<std::string>& arr, std::string_view lang);

    /// Column name -> identifier -> value.
    const std::map<std::string, ColumnMap, std::less<>>& data() const { return data_; }
    /// The value of an identifier in a column, or null when there is none.
    const LocalizedValue* find(std::string_view column, std::string_view id) const;

  private:
    std::map<std::string, ColumnMap, std::less<>> data_;
};

/// The text split at every `separator`, empty pieces kept ("a;;b;" gives a, "", b, "").
std::vector<std::string> splitCells(std::string_view text, char separator);

}  // namespace TobrelPlugin::Localization::CSV
