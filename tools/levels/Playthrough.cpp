#include "tools/levels/Playthrough.h"

namespace tessaro::levels {

using nlohmann::json;

json PlaythroughScript(const SolutionsFile::Levels& solutions, const PlaythroughOptions& options,
                       std::string& error) {
    for (int n = 1; n <= options.levels; ++n) {
        auto it = solutions.find(n);
        if (it == solutions.end() || it->second.shots.empty()) {
            error = "Level" + std::to_string(n) + " has no solution";
            return json::array();
        }
    }
    auto wait = [&](const char* path) {
        return json{{"wait", {{"shown", path}, {"seconds", options.waitSeconds}}}};
    };
    json steps = json::array({{{"level", 1}}, {{"load", "PlayScene"}}});
    for (int round = 1; round <= options.rounds; ++round) {
        for (int n = 1; n <= options.levels; ++n) {
            const auto& shots = solutions.at(n).shots;
            // The board comes up at the same frame after its load as a level opened with the load
            // step, so each level plays exactly as the solutions replay plays it.
            steps.push_back(wait(kPlayScreen));
            for (size_t i = 0; i < shots.size(); ++i) {
                if (int frames = FramesOf(solutions.at(n).waitBefore(i)); frames > 0)
                    steps.push_back({{"frames", frames}});
                steps.push_back({{"drag", shots[i].toJson()}});
                if (i + 1 < shots.size()) steps.push_back({{"frames", kFramesBetweenShots}});
            }
            // Three stars lead to Next; fewer to the offer of the third star, declined, which
            // then leads to Next.
            const char* button = shots.size() == 1 ? kNextButton : kNoThanksButton;
            steps.push_back(wait(button));
            if (options.sampleMemory)
                steps.push_back(
                    {{"memory", "Level" + std::to_string(n) + " round " + std::to_string(round)}});
            steps.push_back({{"tap", button}});
            if (shots.size() != 1) {
                steps.push_back(wait(kNextButton));
                steps.push_back({{"tap", kNextButton}});
            }
        }
    }
    steps.push_back(wait(kPlayScreen));
    return steps;
}

}  // namespace tessaro::levels
