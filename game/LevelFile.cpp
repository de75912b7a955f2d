#include "game/LevelFile.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <sstream>
#include <unordered_set>

#include "engine/core/JsonSafe.h"

namespace tessaro {

size_t LevelData::tileCount() const {
    size_t n = 0;
    for (auto& m : tileMaps) n += m.tiles.size();
    return n;
}

std::string LevelReading::errorText() const {
    std::string out;
    for (auto& e : errors) {
        if (!out.empty()) out += "; ";
        out += e;
    }
    return out;
}

std::optional<LevelJson> LevelFile::Parse(std::string_view text, std::string& error) {
    auto root = engine::JsonSafe::Parse<LevelJson>(text, error, kLimits);
    if (!root) {
        error = "the level file " + error;
        return std::nullopt;
    }
    if (!root->is_object()) {
        error = std::string("the level file's root is a JSON ") + root->type_name() + ", not an object";
        return std::nullopt;
    }
    return root;
}

bool LevelFile::Index(std::string_view text, std::unordered_map<std::string, LevelSpan>& out,
                      std::string& error) {
    out.clear();
    auto kind = engine::JsonSafe::Check(text, error, kLimits);
    if (!kind) {
        error = "the level file " + error;
        return false;
    }
    if (*kind != LevelJson::value_t::object) {
        error = std::string("the level file's root is a JSON ") + engine::JsonSafe::KindName(*kind) +
                ", not an object";
        return false;
    }
    for (auto& m : engine::JsonSafe::RootMembers(text))
        out[m.key] = LevelSpan{m.keyOffset, m.valueOffset, m.valueEnd};  // a repeated name: the last
    return true;
}

std::optional<LevelJson> LevelFile::ParseEntry(std::string_view text, std::string& error) {
    engine::JsonLimits limits = kLimits;
    --limits.maxDepth;  // the entry stands inside the root
    auto entry = engine::JsonSafe::Parse<LevelJson>(text, error, limits);
    if (!entry) error = "the level entry " + error;
    return entry;
}

std::optional<LevelJson> LevelFile::ParseOnly(std::string_view text, const std::string& key,
                                              std::string& error) {
    std::unordered_map<std::string, LevelSpan> spans;
    if (!Index(text, spans, error)) return std::nullopt;
    LevelJson root = LevelJson::object();
    auto it = spans.find(key);
    if (it == spans.end()) return root;
    const LevelSpan& s = it->second;
    auto entry = ParseEntry(text.substr(s.valueOffset, s.valueEnd - s.valueOffset), error);
    if (!entry) return std::nullopt;
    root[key] = std::move(*entry);
    return root;
}

const LevelJson* LevelFile::MemberAt(const LevelJson& object, size_t position) {
    if (!object.is_object() || position >= object.size()) return nullptr;
    return &*std::next(object.begin(), static_cast<std::ptrdiff_t>(position));
}

namespace {

std::string formatNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

class EntryReader {
  public:
    LevelReading reading;

    void read(const LevelJson& entry) {
        LevelData data;
        if (!entry.is_object()) {
            error(std::string("the entry is a JSON ") + entry.type_name() + ", not an object");
            return;
        }
        const LevelJson* board = LevelFile::MemberAt(entry, 0);
        const LevelJson* pieces = LevelFile::MemberAt(entry, 1);
        if (!board) error("the entry has no member 0 (the board part)");
        if (!pieces) error("the entry has no member 1 (the pieces part)");
        if (board) readBoard(*board, data);
        if (pieces) readPieces(*pieces, data);
        if (reading.errors.empty()) reading.data = std::move(data);
    }

  private:
    void error(std::string text) { reading.errors.push_back(std::move(text)); }
    void note(std::string text) { reading.notes.push_back(std::move(text)); }

    // A number of the file as a float, checked to be finite and within the limit.
    std::optional<float> number(const LevelJson& v, const std::string& what, float limit) {
        if (!v.is_number()) {
            error(what + " is a JSON " + v.type_name() + ", not a number");
            return std::nullopt;
        }
        double d = v.get<double>();
        auto f = static_cast<float>(d);
        if (!std::isfinite(f)) {
            error(what + " is " + formatNumber(d) + ", which is not a finite number");
            return std::nullopt;
        }
        if (std::fabs(f) > limit) {
            error(what + " is " + formatNumber(d) + ", beyond the limit of " + formatNumber(limit));
            return std::nullopt;
        }
        return f;
    }

    // A vector: an array of up to three numbers; an absent vector or element reads as 0.
    std::optional<engine::Vec3> vector(const LevelJson* v, const std::string& what) {
        if (!v || v->is_null()) return engine::Vec3{};
        if (!v->is_array()) {
            error(what + " is a JSON " + v->type_name() + ", not an array of numbers");
            return std::nullopt;
        }
        float c[3] = {0, 0, 0};
        bool ok = true;
        static const char* const axis[3] = {"x", "y", "z"};
        for (size_t i = 0; i < 3 && i < v->size(); ++i) {
            auto f = number((*v)[i], what + " " + axis[i], LevelLimits::kMaxCoordinate);
            if (f)
                c[i] = *f;
            else
                ok = false;
        }
        if (!ok) return std::nullopt;
        return engine::Vec3{c[0], c[1], c[2]};
    }

    const LevelJson* object(const LevelJson* v, const std::string& what) {
        if (!v) {
            error(what + " is missing");
            return nullptr;
        }
        if (!v->is_object()) {
            error(what + " is a JSON " + v->type_name() + ", not an object");
            return nullptr;
        }
        return v;
    }

    void readBoard(const LevelJson& board, LevelData& data) {
        if (!object(&board, "the board part (member 0 of the entry)")) return;
        const LevelJson* list =
            object(LevelFile::MemberAt(board, 0), "the tile map list (member 0 of the board part)");
        if (!list) return;
        int j = 0;
        for (auto& [name, map] : list->items()) {
            ++j;
            std::string where = "tile map " + std::to_string(j);
            if (!object(&map, where)) continue;
            LevelTilemap tilemap;
            int k = 0;
            for (auto& [tileName, tile] : map.items()) {
                ++k;
                std::string at = where + " tile " + std::to_string(k);
                if (!object(&tile, at)) continue;
                auto pos = tile.find("Position");
                auto cell = vector(pos == tile.end() ? nullptr : &*pos, at + " \"Position\"");
                if (!cell) continue;
                LevelTile t;
                // Truncation toward zero, as a float-to-integer conversion does.
                t.cell = {static_cast<int>(std::trunc(cell->x)), static_cast<int>(std::trunc(cell->y)),
                          static_cast<int>(std::trunc(cell->z))};
                auto sprite = tile.find("SpriteName");
                if (sprite != tile.end() && sprite->is_string()) {
                    t.spriteName = sprite->get<std::string>();
                } else if (sprite == tile.end() || !sprite->is_null()) {
                    note(at + " has no \"SpriteName\" text, so its cell stays empty");
                }
                tilemap.tiles.push_back(std::move(t));
            }
            data.tileMaps.push_back(std::move(tilemap));
        }
    }

    engine::Vec3 keyed(const LevelJson& pieces, const char* key, bool& ok) {
        auto it = pieces.find(key);
        auto v = vector(it == pieces.end() ? nullptr : &*it, std::string("\"") + key + "\"");
        if (!v) ok = false;
        return v.value_or(engine::Vec3{});
    }

    void readObstacles(const LevelJson& list, const std::string& what, std::vector<LevelObstacle>& out) {
        if (!object(&list, what)) return;
        int k = 0;
        for (auto& [name, e] : list.items()) {
            ++k;
            auto v = vector(&e, what + " entry " + std::to_string(k));
            if (v) out.push_back({v->x, v->y, v->z});
        }
    }

    void readPieces(const LevelJson& pieces, LevelData& data) {
        if (!object(&pieces, "the pieces part (member 1 of the entry)")) return;
        bool ok = true;
        data.strikerPosition = keyed(pieces, "StrikerPosition", ok);
        data.targetPosition = keyed(pieces, "TargetPosition", ok);
        data.coinPosition = keyed(pieces, "CoinPosition", ok);
        data.gridPosition = keyed(pieces, "GridPosition", ok);
        data.gridRotation = keyed(pieces, "GridRotation", ok);
        data.gridScale = keyed(pieces, "GridScale", ok);

        // Members 3 and 4 are taken by position whatever their keys.
        const LevelJson* lists = LevelFile::MemberAt(pieces, 3);
        if (!lists) {
            error("the pieces part has no member 3 (the obstacle lists)");
        } else if (object(lists, "member 3 of the pieces part (the obstacle lists)")) {
            for (size_t i = 0; i < 2; ++i) {
                const LevelJson* list = LevelFile::MemberAt(*lists, i);
                std::string what = "obstacle list " + std::to_string(i);
                if (!list)
                    error("the obstacle lists have no member " + std::to_string(i));
                else
                    readObstacles(*list, what, data.obstacles[i]);
            }
        }
        const LevelJson* size = LevelFile::MemberAt(pieces, 4);
        if (!size) {
            error("the pieces part has no member 4 (the camera size)");
        } else if (auto s = number(*size, "the camera size (member 4 of the pieces part)", 1e30f)) {
            if (*s < LevelLimits::kMinCameraSize || *s > LevelLimits::kMaxCameraSize)
                error("the camera size is " + formatNumber(*s) + "; it must lie between " +
                      formatNumber(LevelLimits::kMinCameraSize) + " and " +
                      formatNumber(LevelLimits::kMaxCameraSize));
            else
                data.cameraSize = *s;
        }
        if (ok) {
            const float s[3] = {data.gridScale.x, data.gridScale.y, data.gridScale.z};
            for (float c : s) {
                if (std::fabs(c) < LevelLimits::kMinScale || std::fabs(c) > LevelLimits::kMaxScale) {
                    error("\"GridScale\" is [" + formatNumber(s[0]) + "," + formatNumber(s[1]) + "," +
                          formatNumber(s[2]) + "]" + (pieces.contains("GridScale") ? "" : " (missing)") +
                          "; each component must lie between " + formatNumber(LevelLimits::kMinScale) +
                          " and " + formatNumber(LevelLimits::kMaxScale) + " in size");
                    break;
                }
            }
        }
    }
};

}  // namespace

LevelReading LevelFile::ReadEntry(const LevelJson& entry) {
    EntryReader r;
    r.read(entry);
    return std::move(r.reading);
}

LevelReading LevelFile::Read(const LevelJson& root, std::string_view key) {
    auto it = root.is_object() ? root.find(std::string(key)) : root.end();
    if (!root.is_object() || it == root.end()) {
        LevelReading r;
        r.errors.push_back("the level file has no entry \"" + std::string(key) + "\"");
        return r;
    }
    return ReadEntry(*it);
}

// Writing -------------------------------------------------------------------------------------

std::string LevelFile::NewGuid(std::mt19937_64& random) {
    static const char* const hex = "0123456789abcdef";
    std::uint64_t hi = random(), lo = random();
    // A random identifier: version 4, variant 10xx.
    hi = (hi & ~std::uint64_t{0xF000}) | 0x4000;
    lo = (lo & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{0x8} << 60);
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 32; ++i) {
        std::uint64_t word = i < 16 ? hi : lo;
        int shift = (15 - i % 16) * 4;
        out += hex[(word >> shift) & 0xF];
        if (i == 7 || i == 11 || i == 15 || i == 19) out += '-';
    }
    return out;
}

LevelJson LevelFile::Number(float value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15f)
        return static_cast<std::int64_t>(value);
    // The shortest decimal text of the float, read back as a double, prints the same way.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return d;
}

LevelJson LevelFile::Vector(engine::Vec3 v) {
    LevelJson a = LevelJson::array();
    a.push_back(Number(v.x));
    a.push_back(Number(v.y));
    a.push_back(Number(v.z));
    return a;
}

void LevelFile::Put(LevelJson& root, const std::string& key, LevelJson entry) {
    root[key] = std::move(entry);
}

namespace {

// Adds members under fresh names that never repeat within the object, appended without searching
// the object's keys.
class Unnamed {
  public:
    Unnamed(LevelJson& object, std::mt19937_64& random, size_t expected = 0)
        : object_(object.get_ref<LevelJson::object_t&>()), random_(random) {
        object_.reserve(expected);
        names_.reserve(expected);
    }
    void add(LevelJson value) {
        std::string name;
        do name = LevelFile::NewGuid(random_);
        while (!names_.insert(name).second);
        object_.emplace_back(std::move(name), std::move(value));
    }

  private:
    LevelJson::object_t& object_;
    std::mt19937_64& random_;
    std::unordered_set<std::string> names_;
};

}  // namespace

LevelJson LevelFile::WriteEntry(const LevelData& data, std::mt19937_64& random) {
    LevelJson entry = LevelJson::object();
    Unnamed entryParts(entry, random);
    LevelJson list = LevelJson::object();
    Unnamed maps(list, random);
    for (auto& map : data.tileMaps) {
        LevelJson m = LevelJson::object();
        Unnamed tiles(m, random, map.tiles.size());
        for (auto& t : map.tiles) {
            LevelJson tile = LevelJson::object();
            tile["Position"] = LevelJson::array({t.cell.x, t.cell.y, t.cell.z});
            tile["SpriteName"] = t.spriteName ? LevelJson(*t.spriteName) : LevelJson(nullptr);
            tiles.add(std::move(tile));
        }
        maps.add(std::move(m));
    }
    LevelJson board = LevelJson::object();
    Unnamed(board, random).add(std::move(list));
    entryParts.add(std::move(board));

    LevelJson pieces = LevelJson::object();
    pieces["StrikerPosition"] = Vector(data.strikerPosition);
    pieces["TargetPosition"] = Vector(data.targetPosition);
    pieces["CoinPosition"] = Vector(data.coinPosition);
    LevelJson lists = LevelJson::object();
    Unnamed bothLists(lists, random);
    for (auto& obstacles : data.obstacles) {
        LevelJson l = LevelJson::object();
        Unnamed entries(l, random, obstacles.size());
        for (auto& o : obstacles) entries.add(Vector({o.x, o.y, o.rotation}));
        bothLists.add(std::move(l));
    }
    pieces["ObstacleArr"] = std::move(lists);
    pieces["CameraSize"] = Number(data.cameraSize);
    pieces["GridPosition"] = Vector(data.gridPosition);
    pieces["GridRotation"] = Vector(data.gridRotation);
    pieces["GridScale"] = Vector(data.gridScale);
    entryParts.add(std::move(pieces));
    return entry;
}

}  // namespace tessaro
