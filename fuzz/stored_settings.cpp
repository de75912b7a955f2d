// libFuzzer target: arbitrary bytes as the stored-settings file. Loading never crashes; every
// reader gives a value or its default without an undefined conversion; what was loaded is saved
// and loads again unchanged; a file that cannot be used is kept aside and the store starts empty.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path folder = fuzzing::scratch().path() / "prefs";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const fs::path file = folder / "prefs.json";
    fuzzing::writeWhole(file, std::string_view(reinterpret_cast<const char*>(data), size));

    engine::Log log;
    log.setEcho(false);
    engine::Prefs prefs(log, file);
    prefs.load();
    if (!fs::exists(file)) {
        // Refused: kept aside whole, nothing loaded.
        fuzzing::require(prefs.values().empty(), "a refused file loads nothing");
        int aside = 0;
        for (auto& f : fs::directory_iterator(folder))
            if (f.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) ++aside;
        fuzzing::require(aside == 1, "a refused file is kept aside");
        return 0;
    }
    for (auto& [key, value] : prefs.values()) {
        (void)prefs.getInt(key, -1);
        (void)prefs.getFloat(key, -1);
        (void)prefs.getString(key, "default");
        fuzzing::require(prefs.expectedKind(key).has_value(), "a stored key has a kind");
    }

    // Touch the store so that the save writes, then read the file written.
    prefs.setInt("\x01touched", 1);
    prefs.deleteKey("\x01touched");
    fuzzing::require(prefs.save(), "the loaded settings can be saved");
    engine::Prefs reread(log, file);
    reread.load();
    fuzzing::require(reread.values() == prefs.values(), "the saved settings load unchanged");
    return 0;
}
