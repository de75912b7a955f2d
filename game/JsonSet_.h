#pragma once
// JsonSet_: the level loader of the play scene. On start it picks the selected level's entry out of
// the level file and builds the board: tile maps cloned from a template and filled with tiles, each
// with a tile-map collider, the striker, pocket and coin on their places, the moving obstacles, the
// camera size, and finally the grid (this component's object, which parents the tile maps) moved,
// turned and scaled. `Save` writes the board open in the editor back in the same format.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Tilemap.h"
#include "game/LevelFile.h"

namespace tessaro {

class JsonSet_ : public engine::ComponentOf<JsonSet_> {
  public:
    /// The template cloned once per tile map of the level (kept inactive in the scene).
    engine::Ref<engine::Tilemap> Tilemap_;
    /// The tiles a tile entry can name; a tile is chosen by its own name, the first match wins.
    std::vector<std::shared_ptr<engine::Tile>> tiles__;
    /// The root member to load: "Level" followed by the selected level; set on start.
    std::string sceneName_;
    /// The tile maps Save writes, in this order; filled by the editor, never by the game.
    engine::RefList<engine::Tilemap> allTileMaps;
    /// Templates of the obstacles of member 0 and member 1 of the obstacle lists.
    engine::Ref<engine::GameObject> rightObstacle;
    engine::Ref<engine::GameObject> leftObstacle;
    /// A tile map whose tiles all name this tile is a speed pad: it is tagged "Aimer" (empty: none).
    std::string speedPadTile;
    /// The camera size of the level loaded last; kept across scene loads.
    static inline float _CameraSize = 0;

    /// The authoring copy of the level file that Save rewrites; empty: Resources/Json/save.json in
    /// the built-in assets folder.
    std::filesystem::path authoringFile;
    /// Whether start loads the selected level; the editor turns it off and loads by itself.
    bool loadOnStart = true;

    /// Stores the selected level as the one Play starts, then loads it.
    void start() override;
    /// Builds the board of the level named by sceneName_. A level that cannot be built (no entry,
    /// a missing part, damaged numbers, an unreadable file) is logged in one line, nothing of it is
    /// built, and the level selection screen is loaded instead.
    void Load();
    /// The same; true when the board was built. `fallBack` false leaves the scene as it is on failure.
    bool LoadLevel(bool fallBack = true);
    /// Writes the board of the open scene into the authoring file under the scene's name: an
    /// existing member of that name is replaced in place, a new one is appended. A damaged
    /// authoring file is left untouched.
    void Save();
    /// The same; true when the file was written.
    bool SaveLevel();

    /// The board of the open scene in the level file's terms (what Save writes).
    std::optional<LevelData> Capture();

    void visitRefs(engine::RefVisitor& v) override {
        v(Tilemap_);
        v(allTileMaps);
        v(rightObstacle);
        v(leftObstacle);
    }

  private:
    void build(const LevelData& level);
    std::filesystem::path authoringPath() const;
};

}  // namespace tessaro
