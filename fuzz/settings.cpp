// libFuzzer target: the configuration layers. The input up to its first NUL byte is a --settings
// file merged over the built-in settings; after it come lines NAME=VALUE given as TESSARO_NAME
// environment variables. Merging never crashes or throws, a key keeps the kind its first layer
// gave it, and every reader of every key gives a value within its range or the default.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/JsonSafe.h"
#include "engine/core/Log.h"
#include "support/FuzzSupport.h"

namespace {

bool sameKind(const nlohmann::json& was, const nlohmann::json& now) {
    if (was.is_null()) return true;
    if (was.is_number_integer()) return now.is_number_integer();
    if (was.is_number()) return now.is_number();
    return was.type() == now.type();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path builtIn = fs::path(TESSARO_SOURCE_DIR) / "assets" / "settings.json";
    static const fs::path file = fuzzing::scratch().path() / "settings.json";
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    fuzzing::writeWhole(file, input.substr(0, nul));

    engine::Log log;
    log.setEcho(false);
    engine::Config config(&log);
    fuzzing::require(config.mergeFile(builtIn, false), "the built-in settings read");
    const nlohmann::json before = config.redacted();
    std::string error;
    if (!config.mergeFile(file, false, &error))
        fuzzing::require(error.rfind("settings file " + file.string() + " ", 0) == 0 &&
                             engine::JsonSafe::IsValidUtf8(error),
                         "a refused settings file says which and why, in valid UTF-8");

    std::vector<std::string> names;
    if (nul != std::string_view::npos) {
        std::string_view rest = input.substr(nul + 1);
        while (!rest.empty() && names.size() < 8) {
            const size_t end = rest.find('\n');
            std::string line(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            const size_t eq = line.find('=');
            if (eq == std::string::npos || eq == 0 || line.find('\0') != std::string::npos) continue;
            names.push_back("TESSARO_" + line.substr(0, eq));
            ::setenv(names.back().c_str(), line.c_str() + eq + 1, 1);
        }
    }
    config.mergeEnvironment();
    for (auto& n : names) ::unsetenv(n.c_str());

    const nlohmann::json after = config.redacted();
    for (auto& [key, was] : before.items())
        fuzzing::require(sameKind(was, after[key]), "a built-in setting keeps its kind");
    for (auto& [key, value] : after.items()) {
        (void)config.getString(key, "default");
        (void)config.getBool(key, false);
        (void)config.getInt(key, 7);
        const double d = config.getDouble(key, 7);
        fuzzing::require(std::isfinite(d), "a number read from the settings is finite");
        const long long n = config.getInt(key, 7, -5, 5000);
        fuzzing::require(n >= -5 && n <= 5000, "a ranged whole number is within its range");
        const double r = config.getDouble(key, 0.5, 0.001, 3600);
        fuzzing::require(r >= 0.001 && r <= 3600, "a ranged number is within its range");
        fuzzing::require(engine::JsonSafe::IsValidUtf8(engine::JsonSafe::Dump(value)),
                         "settings dump as valid UTF-8");
    }
    for (auto& line : log.lines())
        fuzzing::require(engine::JsonSafe::IsValidUtf8(line.text), "log lines are valid UTF-8");
    return 0;
}
