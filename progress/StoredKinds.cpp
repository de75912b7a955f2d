#include "progress/StoredKinds.h"

#include "engine/core/Prefs.h"
#include "progress/LevelInfo.h"
#include "progress/LevelSelector.h"
#include "progress/PrefsHandler.h"

namespace tessaro {

void StoredKinds::Declare(engine::Prefs& prefs) {
    using Kind = engine::Prefs::Kind;
    for (const char* key : {PrefsHandler::COINS, PrefsHandler::LAST_PLAYER_LEVEL, "FirstOpen", "PA"})
        prefs.declareKind(key, Kind::Integer);
    for (const char* key :
         {PrefsHandler::SELECTED_STRIKER, PrefsHandler::SELECTED_TRAIL, PrefsHandler::PURCHASED_STRIKERS,
          PrefsHandler::PURCHASED_TRAILS, "MusicPref", "SfxPref"})
        prefs.declareKind(key, Kind::Text);
    for (int n = 1; n <= LevelSelector::numberOfLevels; ++n) prefs.declareKind(LevelInfo::Key(n), Kind::Text);
}

}  // namespace tessaro
