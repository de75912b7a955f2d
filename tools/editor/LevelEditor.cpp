#include "tools/editor/LevelEditor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/AtomicFile.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/JsonSet_.h"
#include "game/LevelFile.h"
#include "scenes/PlayScene.h"
#include "scenes/PlaySceneData.h"

namespace tessaro::editor {

namespace {

constexpr float kGridStep = 0.25f;
constexpr float kGridTurn = 15;
constexpr float kGridScaleStep = 1.05f;
constexpr float kCameraStep = 0.5f;
constexpr float kObstacleTurn = 15;

bool isObstacle(const engine::GameObject& o) {
    return (o.compareTag("Obstacle_Left") || o.compareTag("Obstacle_Right")) && o.activeInHierarchy() &&
           !o.destroyRequested();
}

// True when a world point lies on an obstacle's bar (with a little slack for the mouse).
bool onBar(const engine::GameObject& o, engine::Vec3 world) {
    engine::Vec3 local = o.transform().inverseTransformPoint(world);
    return std::fabs(local.x) <= PlaySceneData::kObstacleLength / 2 + 0.1f &&
           std::fabs(local.y) <= PlaySceneData::kObstacleThickness / 2 + 0.15f;
}

}  // namespace

void LevelEditor::start() {
    auto& e = engine();
    savedTimeScale_ = e.time().timeScale;
    e.mutableTime().timeScale = 0;  // nothing moves by itself while editing
    JsonSet_* l = loader.get();
    if (!l) {
        e.log().error("Level editor: the scene has no level loader");
        return;
    }
    const std::string key = "Level" + std::to_string(level);
    l->sceneName_ = key;
    bool inFile = false;
    if (auto text = e.loadTextResource("Json/save")) {
        std::string error;
        auto root = LevelFile::ParseOnly(*text, key, error);
        if (!root) e.log().error("Level editor: " + error + "; starting an empty board");
        inFile = root && root->contains(key);
    }
    if (inFile && l->LoadLevel(false)) {
        for (auto* child : l->gameObject().children())
            if (auto* map = child->getComponent<engine::Tilemap>())
                maps_.push_back(map->refAs<engine::Tilemap>());
    }
    if (auto* striker = e.findWithTag("Striker"))
        if (auto* trail = striker->getComponent<engine::TrailRenderer>()) {
            trail->setEmitting(false);
            trail->clear();
        }
    if (maps_.empty()) AddTileMap();
    show(inFile ? "Editing " + key : "New level " + key);
}

void LevelEditor::onDestroy() {
    engine().mutableTime().timeScale = savedTimeScale_;
}

void LevelEditor::show(std::string message) {
    std::string tile = tile_ < 0 ? std::string("eraser")
                       : static_cast<size_t>(tile_) < PlaySceneData::kTileNames.size()
                           ? std::string(PlaySceneData::kTileNames[static_cast<size_t>(tile_)])
                           : std::string("?");
    float size = 0;
    if (auto* cam = engine::Camera::main(engine())) size = cam->orthographicSize();
    char camera[32];
    std::snprintf(camera, sizeof camera, "%.2f", static_cast<double>(size));
    statusText_ = message + "\nTileMap " + std::to_string(current_ + 1) + " of " +
                  std::to_string(maps_.size()) + " | " + tile + " | camera " + camera + " | S saves";
    if (auto* label = status.get()) label->setText(statusText_);
    engine().log().info("Level editor: " + message);
}

engine::Vec3 LevelEditor::mouseWorld() const {
    auto* cam = engine::Camera::main(engine());
    auto* input = engine().find<engine::Input>();
    if (!cam || !input) return {};
    engine::Vec2 m = input->mousePosition();
    engine::Vec3 w = cam->screenToWorld({m.x, m.y, -cam->transform().position().z});
    return {w.x, w.y, 0};
}

void LevelEditor::update() {
    auto* input = engine().find<engine::Input>();
    if (!input) return;
    engine::Vec3 at = mouseWorld();
    if (input->getMouseButtonDown(0)) painting_ = !BeginDrag(at);
    if (input->getMouseButton(0)) {
        if (dragged_)
            DragTo(at);
        else if (painting_)
            PaintAt(at);
    }
    if (input->getMouseButtonUp(0)) {
        EndDrag();
        painting_ = false;
    }
    if (input->getMouseButton(1)) EraseAt(at);
    if (float wheel = input->mouseScrollDelta().y; wheel != 0) ChangeCameraSize(-wheel * kCameraStep);

    for (size_t i = 0; i < PlaySceneData::kTileNames.size() && i < 9; ++i)
        if (input->getKeyDown(SDLK_1 + static_cast<SDL_Keycode>(i))) SelectTile(i);
    if (input->getKeyDown(SDLK_x)) SelectEraser();
    if (input->getKeyDown(SDLK_TAB)) NextTileMap();
    if (input->getKeyDown(SDLK_n)) AddTileMap();
    if (input->getKeyDown(SDLK_o)) PlaceObstacle(0, at);
    if (input->getKeyDown(SDLK_p)) PlaceObstacle(1, at);
    if (input->getKeyDown(SDLK_r)) RotateObstacleAt(at, kObstacleTurn);
    if (input->getKeyDown(SDLK_t)) RotateObstacleAt(at, -kObstacleTurn);
    if (input->getKeyDown(SDLK_DELETE) || input->getKeyDown(SDLK_BACKSPACE)) RemoveObstacleAt(at);
    if (input->getKeyDown(SDLK_EQUALS) || input->getKeyDown(SDLK_KP_PLUS)) ChangeCameraSize(kCameraStep);
    if (input->getKeyDown(SDLK_MINUS) || input->getKeyDown(SDLK_KP_MINUS)) ChangeCameraSize(-kCameraStep);
    if (input->getKeyDown(SDLK_LEFT)) MoveGrid({-kGridStep, 0});
    if (input->getKeyDown(SDLK_RIGHT)) MoveGrid({kGridStep, 0});
    if (input->getKeyDown(SDLK_UP)) MoveGrid({0, kGridStep});
    if (input->getKeyDown(SDLK_DOWN)) MoveGrid({0, -kGridStep});
    if (input->getKeyDown(SDLK_q)) RotateGrid(kGridTurn);
    if (input->getKeyDown(SDLK_e)) RotateGrid(-kGridTurn);
    if (input->getKeyDown(SDLK_LEFTBRACKET)) ScaleGrid(1 / kGridScaleStep);
    if (input->getKeyDown(SDLK_RIGHTBRACKET)) ScaleGrid(kGridScaleStep);
    if (input->getKeyDown(SDLK_s)) Save();
    if (input->getKeyDown(SDLK_ESCAPE)) engine().requestQuit();
}

void LevelEditor::SelectTile(size_t index) {
    JsonSet_* l = loader.get();
    if (!l || index >= l->tiles__.size()) return;
    tile_ = static_cast<int>(index);
    show("Painting with " + l->tiles__[index]->name);
}

void LevelEditor::SelectEraser() {
    tile_ = -1;
    show("Erasing");
}

void LevelEditor::NextTileMap() {
    std::erase_if(maps_, [](const auto& m) { return !m; });
    if (maps_.empty()) return;
    current_ = (current_ + 1) % static_cast<int>(maps_.size());
    show("Painting on TileMap " + std::to_string(current_ + 1));
}

engine::Tilemap& LevelEditor::AddTileMap() {
    JsonSet_& l = *loader;
    // Made as the loader makes them: at the grid's origin, under the grid, named by number.
    engine::GameObject& grid = l.gameObject();
    engine::GameObject& clone = engine().instantiate(l.Tilemap_->gameObject(), grid.transform().position(),
                                                     grid.transform().rotation(), &grid);
    clone.transform().setLocalPosition({0, 0, 0});
    clone.transform().setLocalRotation(engine::Quat::identity());
    clone.transform().setLocalScale({1, 1, 1});
    clone.setActive(true);
    maps_.push_back(clone.getComponent<engine::Tilemap>()->refAs<engine::Tilemap>());
    clone.setName("TileMap " + std::to_string(maps_.size()));
    current_ = static_cast<int>(maps_.size()) - 1;
    show("New tile map " + clone.name());
    return *maps_.back();
}

void LevelEditor::PaintAt(engine::Vec3 world) {
    if (tile_ < 0) return EraseAt(world);
    JsonSet_* l = loader.get();
    if (!l || current_ >= static_cast<int>(maps_.size()) || !maps_[static_cast<size_t>(current_)]) return;
    engine::Tilemap& map = *maps_[static_cast<size_t>(current_)];
    auto& tile = l->tiles__[static_cast<size_t>(tile_)];
    engine::Vec3i cell = map.worldToCell(world);
    if (map.getTile(cell) != tile) map.setTile(cell, tile);
}

void LevelEditor::EraseAt(engine::Vec3 world) {
    if (current_ >= static_cast<int>(maps_.size()) || !maps_[static_cast<size_t>(current_)]) return;
    engine::Tilemap& map = *maps_[static_cast<size_t>(current_)];
    engine::Vec3i cell = map.worldToCell(world);
    if (map.hasTile(cell)) map.setTile(cell, nullptr);
}

bool LevelEditor::BeginDrag(engine::Vec3 world) {
    dragged_.reset();
    struct Piece {
        const char* tag;
        float radius;
    };
    const Piece pieces[] = {{"Striker", PlaySceneData::kStrikerRadius},
                            {"Coin", PlaySceneData::kCoinRadius},
                            {"Player", PlaySceneData::kPocketRadius}};
    for (const Piece& p : pieces) {
        engine::GameObject* o = engine().findWithTag(p.tag);
        if (o && engine::Vec2::distance(o->transform().position().xy(), world.xy()) <= p.radius + 0.05f) {
            dragged_ = o->ref();
            break;
        }
    }
    if (!dragged_)
        if (engine::GameObject* o = ObstacleAt(world)) dragged_ = o->ref();
    if (!dragged_) return false;
    grabOffset_ = dragged_->transform().position() - world;
    return true;
}

void LevelEditor::DragTo(engine::Vec3 world) {
    if (engine::GameObject* o = dragged_.get()) {
        engine::Vec3 p = world + grabOffset_;
        o->transform().setPosition({p.x, p.y, o->transform().position().z});
    }
}

void LevelEditor::EndDrag() {
    if (engine::GameObject* o = dragged_.get()) {
        engine::Vec3 p = o->transform().position();
        char where[64];
        std::snprintf(where, sizeof where, " at (%.2f, %.2f)", static_cast<double>(p.x),
                      static_cast<double>(p.y));
        show("Moved " + o->name() + where);
    }
    dragged_.reset();
}

engine::GameObject* LevelEditor::PlaceObstacle(int list, engine::Vec3 world) {
    JsonSet_* l = loader.get();
    engine::GameObject* templ = l ? (list == 0 ? l->rightObstacle.get() : l->leftObstacle.get()) : nullptr;
    if (!templ) return nullptr;
    engine::GameObject& clone =
        engine().instantiate(*templ, engine::Vec3{world.x, world.y, 0}, engine::Quat::identity());
    clone.setActive(true);
    show("Placed an obstacle of list " + std::to_string(list) + " (" + clone.tag() + ")");
    return &clone;
}

engine::GameObject* LevelEditor::ObstacleAt(engine::Vec3 world) const {
    for (const char* tag : {"Obstacle_Left", "Obstacle_Right"})
        for (engine::GameObject* o : engine().findAllWithTag(tag))
            if (isObstacle(*o) && onBar(*o, world)) return o;
    return nullptr;
}

void LevelEditor::RotateObstacleAt(engine::Vec3 world, float degrees) {
    if (engine::GameObject* o = ObstacleAt(world)) {
        float z = o->transform().eulerAngles().z + degrees;
        o->transform().setEulerAngles({0, 0, std::fmod(z + 360.0f, 360.0f)});
        show("Turned " + o->name() + " to " +
             std::to_string(static_cast<int>(std::lround(o->transform().eulerAngles().z))) + " degrees");
    }
}

void LevelEditor::RemoveObstacleAt(engine::Vec3 world) {
    if (engine::GameObject* o = ObstacleAt(world)) {
        engine().destroy(*o);
        show("Removed " + o->name());
    }
}

void LevelEditor::ChangeCameraSize(float delta) {
    auto* cam = engine::Camera::main(engine());
    if (!cam) return;
    float size = std::clamp(cam->orthographicSize() + delta, 1.0f, 50.0f);
    cam->setOrthographicSize(size);
    show("Camera size");
}

void LevelEditor::MoveGrid(engine::Vec2 delta) {
    if (JsonSet_* l = loader.get()) {
        l->transform().translate({delta.x, delta.y, 0});
        show("Moved the grid");
    }
}

void LevelEditor::RotateGrid(float degrees) {
    if (JsonSet_* l = loader.get()) {
        engine::Vec3 a = l->transform().eulerAngles();
        l->transform().setEulerAngles({a.x, a.y, std::fmod(a.z + degrees + 360.0f, 360.0f)});
        show("Turned the grid");
    }
}

void LevelEditor::ScaleGrid(float factor) {
    if (JsonSet_* l = loader.get()) {
        engine::Vec3 s = l->transform().localScale();
        auto scaled = [&](float v) { return std::clamp(v * factor, 0.05f, 20.0f); };
        l->transform().setLocalScale({scaled(s.x), scaled(s.y), s.z});
        show("Scaled the grid");
    }
}

bool LevelEditor::Save() {
    JsonSet_* l = loader.get();
    if (!l) return false;
    std::erase_if(maps_, [](const auto& m) { return !m; });
    l->allTileMaps = maps_;
    bool ok = l->SaveLevel();
    show(ok ? "Saved Level" + std::to_string(level) : "Not saved: see the log");
    return ok;
}

// The editor scene -------------------------------------------------------------------------------

std::string RegisterEditorScene(engine::Engine& engine, int level) {
    std::string name = "Level" + std::to_string(level);
    engine.scenes().add(name, -1, [level](engine::Engine& e) {
        PlayBoard board = BuildPlayBoard(e);
        board.loader->loadOnStart = false;

        auto& canvasObject = e.createObject("Editor Canvas");
        canvasObject.addComponent<engine::Canvas>();
        auto& statusObject = e.createObject("Editor Status", &canvasObject);
        auto& rect = statusObject.addComponent<engine::RectTransform>();
        rect.setAnchorMin({0, 1});
        rect.setAnchorMax({1, 1});
        rect.setPivot({0.5f, 1});
        rect.setSizeDelta({-40, 140});
        rect.setAnchoredPosition({0, -20});
        auto& label = statusObject.addComponent<engine::Label>();
        label.setFontSize(36);
        label.setWrap(true);

        auto& editorObject = e.createObject("Level Editor");
        auto& editor = editorObject.addComponent<LevelEditor>();
        editor.level = level;
        editor.loader = board.loader;
        editor.status = label.refAs<engine::Label>();
    });
    return name;
}

}  // namespace tessaro::editor
