#include "game/JsonSet_.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/TrailRenderer.h"
#include "game/LevelFileIndex.h"
#include "progress/LevelSelector.h"
#include "progress/PrefsHandler.h"

namespace tessaro {

namespace {

constexpr const char* kLevelFileResource = "Json/save";

// Off while the striker jumps to its start, so that the jump leaves no streak; the points recorded
// before the jump go too, or the next point would join them across the board.
void setTrail(engine::GameObject& striker, bool on) {
    auto* trail = striker.getComponent<engine::TrailRenderer>();
    if (!trail) return;
    trail->setEmitting(on);
    if (!on) trail->clear();
}

}  // namespace

void JsonSet_::start() {
    if (!loadOnStart) return;
    sceneName_ = "Level" + std::to_string(LevelSelector::SELECTED_LEVEL);
    engine().prefs().setInt(PrefsHandler::LAST_PLAYER_LEVEL, LevelSelector::SELECTED_LEVEL);
    engine().prefs().save();
    Load();
}

void JsonSet_::Load() {
    (void)LoadLevel(true);
}

bool JsonSet_::LoadLevel(bool fallBack) {
    auto& e = engine();
    auto fail = [&](const std::string& why) {
        e.log().error("Level \"" + sceneName_ + "\" cannot be loaded: " + why +
                      (fallBack ? "; back to the level selection" : ""));
        if (fallBack) e.loadScene("LevelScene");
        return false;
    };

    const std::filesystem::path file = e.resourceFile(kLevelFileResource);
    if (file.empty()) {
        e.log().error(std::string("Resource not found: ") + kLevelFileResource);
        return fail("the level file Json/save is missing");
    }
    // Only the entry's bytes are read and parsed; the index notices a file that changed.
    auto reading = e.require<LevelFileIndex>().Read(file, sceneName_);
    if (!reading.data) return fail(reading.errorText());

    // The scene must hold what the board is built into.
    std::string missing;
    if (!Tilemap_) missing += " the tile map template,";
    if (!rightObstacle) missing += " the template of obstacle list 0,";
    if (!leftObstacle) missing += " the template of obstacle list 1,";
    for (const char* tag : {"Striker", "Player", "Coin"})
        if (!e.findWithTag(tag)) missing += std::string(" an object tagged \"") + tag + "\",";
    if (!missing.empty()) {
        missing.pop_back();
        return fail("the scene lacks" + missing);
    }
    // The board's effects and shakes draw from a stream of this level's own: it plays the same
    // whatever ran before it.
    e.gameplayRandom().seed(engine::Random::seedFor(sceneName_));
    build(*reading.data);
    return true;
}

void JsonSet_::build(const LevelData& level) {
    auto& e = engine();
    engine::GameObject& grid = gameObject();

    for (size_t j = 0; j < level.tileMaps.size(); ++j) {
        engine::GameObject& clone =
            e.instantiate(Tilemap_->gameObject(), engine::Vec3{0, 0, 0}, engine::Quat::identity(), &grid);
        clone.setActive(true);
        auto* map = clone.getComponent<engine::Tilemap>();
        for (const LevelTile& t : level.tileMaps[j].tiles) {
            std::shared_ptr<engine::Tile> tile;
            if (t.spriteName) {
                auto it = std::find_if(tiles__.begin(), tiles__.end(), [&](const auto& candidate) {
                    return candidate && candidate->name == *t.spriteName;
                });
                if (it != tiles__.end()) tile = *it;
            }
            map->setTile(t.cell, tile);
        }
        if (!clone.getComponent<engine::TilemapCollider2D>()) clone.addComponent<engine::TilemapCollider2D>();
        clone.setName("TileMap " + std::to_string(j + 1));
        const auto& entries = level.tileMaps[j].tiles;
        bool pads = !speedPadTile.empty() && !entries.empty() &&
                    std::all_of(entries.begin(), entries.end(), [&](const LevelTile& t) {
                        return t.spriteName && *t.spriteName == speedPadTile;
                    });
        if (pads) clone.setTag("Aimer");
    }

    engine::GameObject* striker = e.findWithTag("Striker");
    engine::GameObject* target = e.findWithTag("Player");
    engine::GameObject* coin = e.findWithTag("Coin");
    setTrail(*striker, false);
    striker->transform().setPosition(level.strikerPosition);
    target->transform().setPosition(level.targetPosition);
    coin->transform().setPosition(level.coinPosition);

    engine::GameObject* templates[2] = {rightObstacle.get(), leftObstacle.get()};
    for (int i = 0; i < 2; ++i)
        for (const LevelObstacle& o : level.obstacles[i]) {
            engine::GameObject& clone =
                e.instantiate(*templates[i], engine::Vec3{o.x, o.y, 0}, engine::Quat::identity());
            clone.transform().setEulerAngles({0, 0, o.rotation});
            clone.setActive(true);
        }

    if (engine::GameObject* cam = e.findWithTag("MainCamera"))
        if (auto* camera = cam->getComponent<engine::Camera>()) camera->setOrthographicSize(level.cameraSize);
    _CameraSize = level.cameraSize;

    grid.transform().setLocalScale(level.gridScale);
    grid.transform().setEulerAngles(level.gridRotation);
    grid.transform().setPosition(level.gridPosition);
    setTrail(*striker, true);
}

// Saving ----------------------------------------------------------------------------------------

std::filesystem::path JsonSet_::authoringPath() const {
    if (!authoringFile.empty()) return authoringFile;
    return engine().assetsDir() / "Resources" / "Json" / "save.json";
}

namespace {

// Euler angles come back from a rotation with float noise (89.99999); a thousandth of a degree is
// far below anything a level needs.
engine::Vec3 tidyAngles(engine::Vec3 a) {
    auto r = [](float v) {
        float t = std::round(v * 1000) / 1000;
        return t >= 360 ? t - 360 : t;
    };
    return {r(a.x), r(a.y), r(a.z)};
}

}  // namespace

std::optional<LevelData> JsonSet_::Capture() {
    auto& e = engine();
    LevelData d;
    for (auto& ref : allTileMaps) {
        engine::Tilemap* map = ref.get();
        if (!map) continue;
        std::vector<std::pair<engine::Vec3i, const engine::Tile*>> cells;
        for (auto& [cell, tile] : map->cells()) cells.emplace_back(cell, tile.get());
        // Cells in the order of a walk over the bounds with x fastest, then y, then z.
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
            return std::tie(a.first.z, a.first.y, a.first.x) < std::tie(b.first.z, b.first.y, b.first.x);
        });
        LevelTilemap out;
        for (auto& [cell, tile] : cells) {
            std::string name = tile->sprite ? tile->sprite->name : tile->name;
            out.tiles.push_back({cell, name});
        }
        d.tileMaps.push_back(std::move(out));
    }
    auto place = [&](const char* tag, engine::Vec3& out) {
        engine::GameObject* o = e.findWithTag(tag);
        if (!o) {
            e.log().error(std::string("Save: the scene has no object tagged \"") + tag + "\"");
            return false;
        }
        out = o->transform().position();
        return true;
    };
    if (!place("Striker", d.strikerPosition) || !place("Player", d.targetPosition) ||
        !place("Coin", d.coinPosition))
        return std::nullopt;
    const char* tags[2] = {"Obstacle_Left", "Obstacle_Right"};
    for (int i = 0; i < 2; ++i)
        for (engine::GameObject* o : e.findAllWithTag(tags[i])) {
            if (o->destroyRequested()) continue;
            engine::Vec3 p = o->transform().position();
            d.obstacles[i].push_back({p.x, p.y, tidyAngles(o->transform().eulerAngles()).z});
        }
    engine::GameObject* cam = e.findWithTag("MainCamera");
    engine::Camera* camera = cam ? cam->getComponent<engine::Camera>() : nullptr;
    if (!camera) {
        e.log().error("Save: the scene has no camera tagged \"MainCamera\"");
        return std::nullopt;
    }
    d.cameraSize = camera->orthographicSize();
    d.gridPosition = transform().position();
    d.gridRotation = tidyAngles(transform().eulerAngles());
    d.gridScale = transform().localScale();
    return d;
}

void JsonSet_::Save() {
    (void)SaveLevel();
}

bool JsonSet_::SaveLevel() {
    auto& e = engine();
    const std::string key = e.activeSceneName();
    const std::filesystem::path file = authoringPath();
    auto data = Capture();
    if (!data) return false;

    LevelJson root = LevelJson::object();
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::string text, error;
        if (!engine::readFile(file, text)) {
            e.log().error("Save: cannot read " + file.string() + "; nothing was written");
            return false;
        }
        auto parsed = LevelFile::Parse(text, error);
        if (!parsed) {
            // Writing over a file that failed to parse would lose every level in it.
            e.log().error("Save: " + file.string() + ": " + error + "; nothing was written");
            return false;
        }
        root = std::move(*parsed);
    }
    std::random_device seed;
    std::mt19937_64 random((std::uint64_t{seed()} << 32) ^ seed());
    LevelFile::Put(root, key, LevelFile::WriteEntry(*data, random));
    std::string error;
    if (!engine::writeFileAtomically(file, LevelFile::Compact(root), &error)) {
        e.log().error("Save: cannot write " + file.string() + ": " + error);
        return false;
    }
    e.log().info("Saved " + key + " to " + file.string());
    return true;
}

}  // namespace tessaro
