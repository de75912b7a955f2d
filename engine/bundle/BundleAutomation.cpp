/*
 * Adds a "bundle" step that opens the given file with the configured limits and, for a scene
 * bundle, registers its scenes. The step keeps a reference to the engine, which must outlive the
 * driver.
 */
#include "engine/bundle/BundleAutomation.h"

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Engine.h"

namespace engine {

void AddBundleAutomation(Engine& engine, Automation& driver) {
    driver.addStep("bundle", [&engine](const nlohmann::json& arg, std::string& error) {
        if (!arg.is_string() || arg.get_ref<const std::string&>().empty()) {
            error = "\"bundle\" needs the path of a bundle file";
            return false;
        }
        const std::string file = arg.get<std::string>();
        std::string why;
        auto bundle = AssetBundle::openFile(file, ArchiveLimits::fromConfig(engine.config()), &why);
        if (!bundle) {
            error = "bundle '" + file + "' refused: " + why;
            return false;
        }
        // An assets bundle passes once it opens. One registered scene is enough for success, and
        // the builders keep the contents alive after the local bundle pointer goes.
        if (bundle->isSceneBundle() && bundle->registerScenes(engine) == 0) {
            error = "bundle '" + file + "': none of its scenes could be registered";
            return false;
        }
        return true;
    });
}

}  // namespace engine
