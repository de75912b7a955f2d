#pragma once
// The solutions file (assets/Resources/Json/solutions.json): for each level "LevelN", the shots
// that pot its coin, each exactly the automation driver's `drag` step, and the forgiveness of the
// one-shot solution (null when the level needs more shots):
//   {"Level1": {"shots": [{"from": [540, 900], "to": [540, 772], "frames": 6}], "forgiveness": 0.84}}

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
