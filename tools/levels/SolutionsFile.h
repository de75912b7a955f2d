#pragma once
// The solutions file (assets/Resources/Json/solutions.json): for each level "LevelN", the shots
// that pot its coin, each exactly the automation driver's `drag` step with the seconds of game time
// to wait before it ("wait"), the forgiveness of the one-shot solution (null when the level needs
// more shots) and its timing window (the width in seconds of the run of start times around its
// wait, earlier and later, at which the first shot still pots; null when not measured):
//   {"Level1": {"shots": [{"from": [540, 900], "to": [540, 772], "frames": 6, "wait": 0}],
//               "forgiveness": 0.84, "timingWindow": 1.5}}
// The first shot's wait counts from the load of the play scene; a later shot's from the end of the
// turn before it. Files without "wait" or "timingWindow" read as waits of 0 and no window.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/levels/PlayTrial.h"

namespace tessaro::levels {

struct SolutionEntry {
    std::vector<Drag> shots;
    std::optional<float> forgiveness;
    std::vector<double> waits = {};  // seconds before each shot; missing entries are 0
    std::optional<float> timingWindow = std::nullopt;

    double waitBefore(size_t shot) const { return shot < waits.size() ? waits[shot] : 0; }
};

class SolutionsFile {
  public:
    using Levels = std::map<int, SolutionEntry>;
    /// Reads the text; nullopt with a reason for anything but an object of "LevelN" entries of that
    /// form.
    static std::optional<Levels> Parse(std::string_view text, std::string& error);
    /// The text, levels in number order, one level a line.
    static std::string Write(const Levels& levels);
};

}  // namespace tessaro::levels
