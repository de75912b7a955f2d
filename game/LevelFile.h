#pragma once
// The level file: one JSON object whose members "Level1".."Level60" are the level entries. This
// reads an entry into plain data and checks it before anything is built from it.
//
// Members with generated names are addressed by position, so the document is kept in an
// order-keeping JSON object.

#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/JsonSafe.h"
#include "engine/core/Math.h"
#include "engine/render/Tilemap.h"

namespace tessaro {

using LevelJson = nlohmann::ordered_json;

/// One tile entry: the cell (truncated toward zero) and the sprite name it asks for. A "SpriteName"
/// that is JSON null (or not a text) asks for no tile and empties the cell.
struct LevelTile {
    engine::Vec3i cell;
    std::optional<std::string> spriteName;
};

struct LevelTilemap {
    std::vector<LevelTile> tiles;
};

/// An obstacle entry: world x and y and the rotation about z in degrees.
struct LevelObstacle {
    float x = 0, y = 0, rotation = 0;
};

struct LevelData {
    std::vector<LevelTilemap> tileMaps;
    engine::Vec3 strikerPosition, targetPosition, coinPosition;
    /// Member 0 of the obstacle lists (written from "Obstacle_Left" objects) and member 1
    /// (written from "Obstacle_Right" objects).
    std::vector<LevelObstacle> obstacles[2];
    float cameraSize = 0;
    engine::Vec3 gridPosition, gridRotation, gridScale;

    size_t tileCount() const;
};

/// The limits beyond which a number is taken as a damaged file rather than a level.
struct LevelLimits {
    static constexpr float kMaxCoordinate = 10000;  // positions, cells, angles
    static constexpr float kMinCameraSize = 0.1f;
    static constexpr float kMaxCameraSize = 1000;
    static constexpr float kMinScale = 0.001f;  // absolute value of each grid scale component
    static constexpr float kMaxScale = 1000;
};

/// What reading one entry found. `errors` stop the level from being built; `notes` are problems the
/// loader tolerates (a tile entry whose sprite name is not a text) but a level checker reports.
struct LevelReading {
    std::optional<LevelData> data;  // set when there are no errors
    std::vector<std::string> errors;
    std::vector<std::string> notes;
    /// The errors joined by "; ".
    std::string errorText() const;
};

/// Where a root member of the level file stands in its text: the opening quote of its name, and
/// its value from `valueOffset` to one before `valueEnd`.
struct LevelSpan {
    size_t keyOffset = 0, valueOffset = 0, valueEnd = 0;
};

class LevelFile {
  public:
    /// What a level file may be: the format nests 7 deep; 16 MiB hold thousands of levels.
    static constexpr engine::JsonLimits kLimits{16, size_t{16} << 20};

    /// Parses the level file. Nothing (and `error` says why) when it is not valid JSON, is over the
    /// limits or its root is not an object.
    static std::optional<LevelJson> Parse(std::string_view text, std::string& error);
    /// The same, keeping of the root only the member named `key`: the whole text is still checked,
    /// but the other levels are never built in memory.
    static std::optional<LevelJson> ParseOnly(std::string_view text, const std::string& key,
                                              std::string& error);
    /// Checks the whole text as Parse does, building nothing, and finds where each root member
    /// stands (a repeated name: its last place). False, with `error`, when Parse would fail.
    static bool Index(std::string_view text, std::unordered_map<std::string, LevelSpan>& out,
                      std::string& error);
    /// Parses the text of one level entry (the value of a root member).
    static std::optional<LevelJson> ParseEntry(std::string_view text, std::string& error);
    /// Reads and checks the root member named `key` ("Level7").
    static LevelReading Read(const LevelJson& root, std::string_view key);
    /// Reads and checks a level entry.
    static LevelReading ReadEntry(const LevelJson& entry);
    /// The member at a position of an object (members count from 0 in text order), or nullptr.
    static const LevelJson* MemberAt(const LevelJson& object, size_t position);

    /// The level entry of the data, in the file's format: members without meaning get fresh
    /// identifiers from `random`, tiles and obstacles are written in list order.
    static LevelJson WriteEntry(const LevelData& data, std::mt19937_64& random);
    /// A fresh identifier in the 36-character form: 32 lower-case hex digits in groups 8-4-4-4-12.
    static std::string NewGuid(std::mt19937_64& random);
    /// A float as the shortest JSON number that reads back as the same float; whole values are
    /// written as integers ([1.5,-2,0], not [1.5,-2.0,0.0]).
    static LevelJson Number(float value);
    static LevelJson Vector(engine::Vec3 v);
    /// Sets root[key] = entry: an existing member keeps its place, a new one goes at the end.
    static void Put(LevelJson& root, const std::string& key, LevelJson entry);
    /// The compact text of a document: no spaces or line breaks between tokens.
    static std::string Compact(const LevelJson& root) { return engine::JsonSafe::Dump(root); }
};

}  // namespace tessaro
