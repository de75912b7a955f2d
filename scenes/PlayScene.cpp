#include "scenes/PlayScene.h"

#include <string>

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteAssets.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/JsonSet_.h"
#include "scenes/AudioPlayer.h"
#include "scenes/EffectTemplates.h"
#include "scenes/PlaySceneData.h"
#include "scenes/PlayScreens.h"
#include "scenes/PluginRoot.h"

namespace tessaro {

namespace {

constexpr float kPixelsPerUnit = kBoardPixelsPerUnit;
constexpr int kWallsOrder = BoardOrder::kWalls, kPocketOrder = BoardOrder::kPocket,
              kObstacleOrder = BoardOrder::kObstacle, kCoinOrder = BoardOrder::kCoin,
              kTrailOrder = BoardOrder::kTrail, kStrikerOrder = BoardOrder::kStriker;

// Pieces rebound off each other and off the walls (surfaces mix to the larger bounciness).
constexpr engine::PhysicsMaterial2D kPieceSurface{PlaySceneData::kPieceFriction,
                                                  PlaySceneData::kPieceBounciness};

engine::SpriteRenderer& addSprite(engine::Engine& e, engine::GameObject& o, const std::string& path,
                                  int order) {
    auto& r = o.addComponent<engine::SpriteRenderer>();
    r.setSprite(engine::loadSprite(e, path, kPixelsPerUnit));
    r.setSortingOrder(order);
    return r;
}

engine::GameObject& makePiece(engine::Engine& e, const char* name, const char* tag,
                              const std::string& picture, int order, float radius, float mass, float drag) {
    auto& o = e.createObject(name);
    o.setTag(tag);
    addSprite(e, o, picture, order);
    auto& body = o.addComponent<engine::Rigidbody2D>();
    body.setGravityScale(0);
    body.setMass(mass);
    body.setDrag(drag);
    body.setFreezeRotation(true);
    body.setContinuousCollision(true);
    body.setSharedMaterial(kPieceSurface);
    o.addComponent<engine::CircleCollider2D>().setRadius(radius);
    return o;
}

// An obstacle template: a bar along its own x axis that its movement component drives.
engine::GameObject& makeObstacleTemplate(engine::Engine& e, const char* name, const char* tag) {
    auto& o = e.createObject(name);
    o.setTag(tag);
    addSprite(e, o, std::string("Sprites/Pieces/") + tag, kObstacleOrder);
    auto& body = o.addComponent<engine::Rigidbody2D>();
    body.setBodyType(engine::RigidbodyType2D::Kinematic);
    body.setGravityScale(0);
    body.setSharedMaterial(kPieceSurface);
    o.addComponent<engine::BoxCollider2D>().setSize(
        {PlaySceneData::kObstacleLength, PlaySceneData::kObstacleThickness});
    o.setActive(false);
    return o;
}

}  // namespace

PlayBoard BuildPlayBoard(engine::Engine& e) {
    PlayBoard b;
    // The grid stands at the origin, unturned and at scale 1: tile maps are made there before the
    // level's grid placement is applied.
    auto& grid = e.createObject("Grid");
    auto& loader = grid.addComponent<JsonSet_>();
    b.grid = grid.ref();
    b.loader = loader.refAs<JsonSet_>();

    auto& mapTemplate = e.createObject("Wall Template");
    auto& map = mapTemplate.addComponent<engine::Tilemap>();
    map.cellSize = {1, 1, 0};
    mapTemplate.addComponent<engine::TilemapRenderer>().setSortingOrder(kWallsOrder);
    mapTemplate.setActive(false);
    loader.Tilemap_ = map.refAs<engine::Tilemap>();
    for (auto name : PlaySceneData::kTileNames) {
        auto tile = std::make_shared<engine::Tile>();
        tile->name = std::string(name);
        tile->sprite = engine::loadSprite(e, "Sprites/Tiles/" + tile->name, kPixelsPerUnit);
        loader.tiles__.push_back(std::move(tile));
    }
    auto pad = std::make_shared<engine::Tile>();
    pad->name = std::string(PlaySceneData::kSpeedPadTile);
    pad->sprite = engine::loadSprite(e, "Sprites/Pieces/SpeedPad", kPixelsPerUnit);
    loader.tiles__.push_back(std::move(pad));
    loader.speedPadTile = std::string(PlaySceneData::kSpeedPadTile);

    // The list written from left-moving obstacles is rebuilt from `rightObstacle`, so that template
    // moves left (it starts on the right); the other list the other way. A saved board loads back
    // with every obstacle moving as it did.
    b.rightObstacle = makeObstacleTemplate(e, "Obstacle Moving Left", "Obstacle_Left").ref();
    b.leftObstacle = makeObstacleTemplate(e, "Obstacle Moving Right", "Obstacle_Right").ref();
    loader.rightObstacle = b.rightObstacle;
    loader.leftObstacle = b.leftObstacle;

    auto& pocket = e.createObject("Pocket");
    pocket.setTag("Player");
    addSprite(e, pocket, "Sprites/Pieces/Pocket", kPocketOrder);
    // A piece drops once its centre is well over the hole, not when it grazes the rim.
    auto& mouth = pocket.addComponent<engine::CircleCollider2D>();
    mouth.setRadius(PlaySceneData::kPocketRadius * 0.5f);
    mouth.setIsTrigger(true);
    // The pieces stand apart until a level puts them in place, so that they do not push each other.
    pocket.transform().setPosition({0, 4, 0});
    b.pocket = pocket.ref();

    b.coin = makePiece(e, "Coin", "Coin", "Sprites/Pieces/Coin", kCoinOrder, PlaySceneData::kCoinRadius,
                       PlaySceneData::kCoinMass, PlaySceneData::kCoinDrag)
                 .ref();

    auto& striker =
        makePiece(e, "Striker", "Striker", "Sprites/Pieces/Striker", kStrikerOrder,
                  PlaySceneData::kStrikerRadius, PlaySceneData::kStrikerMass, PlaySceneData::kStrikerDrag);
    // The box lies within the disc: it changes no contact while on, and the shot switches it off.
    striker.addComponent<engine::BoxCollider2D>().setSize({0.4f, 0.4f});
    auto& trail = striker.addComponent<engine::TrailRenderer>();
    trail.setTime(0.35f);
    trail.setWidth(PlaySceneData::kStrikerRadius * 1.6f, 0);
    trail.setColors(engine::Color{1, 1, 1, 0.8f}, engine::Color{1, 1, 1, 0});
    trail.setSortingOrder(kTrailOrder);
    striker.transform().setPosition({0, -4, 0});
    b.striker = striker.ref();

    // The main camera sits under a holder that the camera shake moves, so that a pan or a zoom of
    // the camera itself and a shake never fight over one position.
    auto& holder = e.createObject("Camera Holder");
    auto& camera = e.createObject("Main Camera", &holder);
    camera.setTag("MainCamera");
    camera.transform().setLocalPosition({0, 0, -10});
    auto& cam = camera.addComponent<engine::Camera>();
    cam.setOrthographicSize(8);
    cam.setBackgroundColor(engine::Color::bytes(28, 34, 48));
    b.camera = camera.ref();
    b.cameraHolder = holder.ref();
    return b;
}

void BuildPlayScene(engine::Engine& e) {
    // Until the home screen (the first scene) carries the plugin root, the play scene does; a root
    // brought along from an earlier scene makes this one remove itself. The same for the audio
    // player.
    AddPluginRoot(e);
    AddAudioHandler(e);
    PlayBoard board = BuildPlayBoard(e);
    BuildPlayGame(e, board);
}

}  // namespace tessaro
