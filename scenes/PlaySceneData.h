#pragma once
// Facts of the play scene's content that tools share with the scene builder: the tile set the
// level file can name, and the sizes of the pieces.

#include <array>
#include <string_view>

namespace tessaro {

struct PlaySceneData {
    /// The tiles a level's tile entries can name, in the order of the loader's tile list; each tile
    /// bears the name of its sprite, Sprites/Tiles/<name>.png.
    static constexpr std::array<std::string_view, 12> kTileNames = {
        "Tile_Blue", "Tile_Green", "Tile_Orange", "Tile_Purple", "Tile_Red",  "Tile_Stone",
        "Tile_Yellow", "Tile_Pink", "Tile_Brick", "Tile_Wood",   "Tile_Ice", "Tile_Metal"};
    /// The tile of the speed pads (drawn with Sprites/Pieces/SpeedPad): a tile map made only of
    /// these is a speed pad, tagged "Aimer", that halves a piece's speed at its touch.
    static constexpr std::string_view kSpeedPadTile = "SpeedPad";
    /// Radii in world units (one tile cell is one unit).
    static constexpr float kStrikerRadius = 0.3f;
    static constexpr float kCoinRadius = 0.3f;
    static constexpr float kPocketRadius = 0.45f;
    /// The moving obstacle: a bar along its own x axis.
    static constexpr float kObstacleLength = 1.5f;
    static constexpr float kObstacleThickness = 0.4f;
    static constexpr float kObstacleSpeed = 1.5f;

    /// The pieces' bodies, tuned so that a full-power shot (2700 for one 0.02 s step) crosses the
    /// board about three times and comes to rest within the three-second turn, and a gentle one
    /// stays controllable.
    /// On the shipped levels a full push (98 units/s) travels 21 to 28 units before it rests, by
    /// 2.6 s; a push of a sixth of it about 6 units.
    static constexpr float kStrikerMass = 0.55f;
    static constexpr float kStrikerDrag = 2.3f;
    static constexpr float kCoinMass = 0.55f;
    static constexpr float kCoinDrag = 2.3f;
    static constexpr float kPieceFriction = 0.05f;
    static constexpr float kPieceBounciness = 0.9f;
};

}  // namespace tessaro
