#pragma once
// StoredKinds: the kinds of value the game keeps under its stored keys (integers for the balance,
// the last level and the switches read as numbers, texts for names, lists and level records), so
// that tools and the automation driver refuse a value of another kind for them.

namespace engine {
class Prefs;
}

namespace tessaro {

class StoredKinds {
  public:
    StoredKinds() = delete;

    /// Declares the kinds of the progress, audio and privacy keys and of the level records
    /// "Level1" to "Level" + numberOfLevels.
    static void Declare(engine::Prefs& prefs);
};

}  // namespace tessaro
