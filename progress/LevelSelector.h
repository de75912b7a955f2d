#pragma once
// LevelSelector: the level selection grid. When the level scene starts it builds one page of
// numbered level buttons from a template: levels up to one past the unbroken run of records from
// level 1 are open and show the stars of their record, the rest are locked. Tapping an open level
// starts it; the page's vertical offset is kept for the run (`loc`), so the player comes back to
// the same place. Its class-level values name the level the play scene plays and how many levels
// the game has; they live for the whole run and are never stored. Main thread only.
//
// The icon template: a button on its root, a label below it (the number), and a child
// "LockStatus" whose first child is the star row (three star images) and whose second child is
// the lock mark.

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Prefs.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TextAnchor.h"
#include "progress/PrefsHandler.h"

namespace tessaro {

class LevelSelector : public engine::ComponentOf<LevelSelector> {
  public:
    /// The level the play scene plays: set by a tapped level, by Play and by Next.
    static inline std::int32_t SELECTED_LEVEL = 0;
    /// How many levels the game has; nothing changes it after start.
    static inline std::int32_t numberOfLevels = 60;

    /// The stored "LastLevel" when it names one of the levels (1 to numberOfLevels), else 1: a
    /// value from an older build or edited by hand never opens a level that does not exist.
    static std::int32_t StoredLastLevel(const engine::Prefs& prefs) {
        const int last = prefs.getInt(PrefsHandler::LAST_PLAYER_LEVEL, 1);
        return last >= 1 && last <= numberOfLevels ? last : 1;
    }
    /// The page's vertical local offset when a level was last started from the grid.
    static inline float loc = 0;

    engine::Ref<engine::GameObject> levelHolder;
    /// Inactive in the scene; its clones are switched on.
    engine::Ref<engine::GameObject> levelIcon;
    engine::Ref<engine::GameObject> thisCanvas;
    engine::Ref<engine::GameObject> contentholder;
    engine::Vec2 iconSpacing{0, 0};
    std::shared_ptr<engine::Sprite> FilledsStar;
    /// The icon template's rectangle, taken at start: the grid's cell size.
    engine::ScreenRect iconDimensions{};
    std::int32_t currentLevelCount = 0;

    void LoadPanels();
    void SetUpGrid(engine::GameObject& panel, engine::TextAnchor alignment);
    void LoadIcons(std::int32_t numberOfIcons, engine::GameObject& parentObject);
    void StartGamePlay(std::int32_t level);

    void start() override;
    void visitRefs(engine::RefVisitor& v) override {
        v(levelHolder);
        v(levelIcon);
        v(thisCanvas);
        v(contentholder);
    }

  private:
    /// The tap handler of an open icon: reads its label back and starts that level.
    void iconTapped(engine::GameObject& icon);
};

}  // namespace tessaro
