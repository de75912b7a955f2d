#pragma once
// The level editor (`tessaro --edit N`): the play board of level N (or an empty board) in an
// authoring mode. Tiles are painted and erased on the grid with the mouse, the striker, pocket,
// coin and obstacles are dragged, obstacles of both kinds are placed, turned and removed, the
// camera size and the grid's position, rotation and scale are set, and a key press saves the board
// into the authoring copy of the level file under "Level" followed by N.
//
// Mouse: left button paints with the chosen tile (or erases with the eraser) and drags a piece it
// presses on; right button erases; the wheel changes the camera size.
// Keys: 1-6 choose a tile, X the eraser, Tab the next tile map, N a new tile map, O / P place an
// obstacle of list 0 / list 1 at the mouse, R / T turn the obstacle under the mouse by +15 / -15
// degrees, Delete removes it, = / - change the camera size, arrows move the grid, Q / E turn it,
// [ / ] scale it, S saves, Escape quits. The world stands still while editing.

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Tilemap.h"

namespace engine {
class Label;
}

namespace tessaro {
class JsonSet_;
}

namespace tessaro::editor {

class LevelEditor : public engine::ComponentOf<LevelEditor> {
  public:
    /// The level being edited; the scene is named "Level" followed by it.
    int level = 0;
    engine::Ref<JsonSet_> loader;
    /// Where the editor tells what it is doing (optional).
    engine::Ref<engine::Label> status;

    /// Loads the level when the level file has it, else starts an empty board with one tile map.
    void start() override;
    /// Turns the mouse and keys into the operations below.
    void update() override;
    void onDestroy() override;

    // Operations ----------------------------------------------------------------------------------
    void SelectTile(size_t index);
    void SelectEraser();
    void NextTileMap();
    /// A new empty tile map, which becomes the one painted on.
    engine::Tilemap& AddTileMap();
    /// Paints the chosen tile (or erases, with the eraser) in the cell under a world point of the
    /// current tile map.
    void PaintAt(engine::Vec3 world);
    void EraseAt(engine::Vec3 world);
    /// Grabs the piece (striker, pocket, coin or obstacle) under a world point; false when none.
    bool BeginDrag(engine::Vec3 world);
    void DragTo(engine::Vec3 world);
    void EndDrag();
    /// Places an obstacle of list 0 (from the loader's rightObstacle) or list 1 (leftObstacle).
    engine::GameObject* PlaceObstacle(int list, engine::Vec3 world);
    /// The obstacle under a world point, or null.
    engine::GameObject* ObstacleAt(engine::Vec3 world) const;
    void RotateObstacleAt(engine::Vec3 world, float degrees);
    void RemoveObstacleAt(engine::Vec3 world);
    void ChangeCameraSize(float delta);
    void MoveGrid(engine::Vec2 delta);
    void RotateGrid(float degrees);
    void ScaleGrid(float factor);
    /// Saves the board under "Level" followed by the level number; true when written.
    bool Save();

    const std::vector<engine::Ref<engine::Tilemap>>& tileMaps() const { return maps_; }
    int currentTileMap() const { return current_; }
    /// The chosen tile, or -1 for the eraser.
    int currentTile() const { return tile_; }
    const std::string& statusText() const { return statusText_; }

  private:
    void show(std::string message);
    engine::Vec3 mouseWorld() const;

    std::vector<engine::Ref<engine::Tilemap>> maps_;
    int current_ = 0;
    int tile_ = 0;
    engine::Ref<engine::GameObject> dragged_;
    engine::Vec3 grabOffset_;
    bool painting_ = false;
    float savedTimeScale_ = 1;
    std::string statusText_;
};

/// Registers the editor scene of a level ("Level" followed by the number) and returns its name;
/// `tessaro --edit N` opens it like any first scene (in a window, or headless for tests).
std::string RegisterEditorScene(engine::Engine& engine, int level);

}  // namespace tessaro::editor
