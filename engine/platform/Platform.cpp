#include "engine/platform/Platform.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/RandomId.h"
#include "engine/platform/UrlOpener.h"
#include "engine/web/Address.h"

#ifndef TESSARO_VERSION
#define TESSARO_VERSION "0.0.0"
#endif

namespace engine {

namespace fs = std::filesystem;

const char* deviceTypeName(DeviceType type) {
    switch (type) {
        case DeviceType::Unknown:
            return "Unknown";
        case DeviceType::Handheld:
            return "Handheld";
        case DeviceType::Console:
            return "Console";
        case DeviceType::Desktop:
            return "Desktop";
    }
    return "Unknown";
}

const char* orientationName(ScreenOrientation orientation) {
    switch (orientation) {
        case ScreenOrientation::Portrait:
            return "Portrait";
        case ScreenOrientation::PortraitUpsideDown:
            return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft:
            return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight:
            return "LandscapeRight";
        case ScreenOrientation::AutoRotation:
            return "AutoRotation";
    }
    return "Portrait";
}

namespace {

std::string trim(std::string s) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && blank(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (in) std::getline(in, line);
    return trim(line);
}

/// The value of "key" in a "key<sep>value" text file (os-release, cpuinfo), unquoted.
std::string valueOf(const fs::path& file, std::string_view key, char sep) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto at = line.find(sep);
        if (at == std::string::npos || trim(line.substr(0, at)) != key) continue;
        std::string v = trim(line.substr(at + 1));
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }
    return {};
}

std::string machine() {
    utsname u{};
    return ::uname(&u) == 0 ? std::string(u.machine) : std::string("unknown");
}

std::string kernelRelease() {
    utsname u{};
    return ::uname(&u) == 0 ? std::string(u.release) : std::string();
}

bool isHexId(std::string_view s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

Platform::Platform(Engine& engine) : engine_(engine) {
    const fs::path dmi = "/sys/class/dmi/id";
    const std::string product = firstLine(dmi / "product_name");
    const std::string vendor = firstLine(dmi / "sys_vendor");
    if (!product.empty())
        deviceModel_ = vendor.empty() ? product : product + " (" + vendor + ")";
    else
        deviceModel_ = "PC (" + machine() + ")";

    std::string distro = valueOf("/etc/os-release", "PRETTY_NAME", '=');
    if (distro.empty()) distro = valueOf("/usr/lib/os-release", "PRETTY_NAME", '=');
    operatingSystem_ = "Linux " + kernelRelease();
    if (!distro.empty()) operatingSystem_ += " " + distro;
    if (sizeof(void*) == 8) operatingSystem_ += " 64bit";

    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        systemMemoryMB_ = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));

    processorType_ = valueOf("/proc/cpuinfo", "model name", ':');
    if (processorType_.empty()) processorType_ = machine();
    processorCount_ = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));

    // Chassis types 11 (hand held), 30 (tablet) and 32 (detachable) are hand-held devices.
    const std::string chassis = firstLine(dmi / "chassis_type");
    deviceType_ =
        (chassis == "11" || chassis == "30" || chassis == "32") ? DeviceType::Handheld : DeviceType::Desktop;

    if (engine_.headless()) {
        graphicsDeviceName_ = "SDL software renderer";
    } else {
        // The first display card the kernel knows: its driver and PCI id, and its video memory
        // where the driver tells it.
        std::error_code ec;
        for (int i = 0; i < 8 && graphicsDeviceName_.empty(); ++i) {
            const fs::path dev = fs::path("/sys/class/drm") / ("card" + std::to_string(i)) / "device";
            if (!fs::exists(dev / "uevent", ec)) continue;
            const std::string driver = valueOf(dev / "uevent", "DRIVER", '=');
            const std::string pci = valueOf(dev / "uevent", "PCI_ID", '=');
            graphicsDeviceName_ = driver.empty() ? "Display card " + std::to_string(i) : driver;
            if (!pci.empty()) graphicsDeviceName_ += " (" + pci + ")";
            const std::string vram = firstLine(dev / "mem_info_vram_total");
            if (!vram.empty())
                graphicsMemoryMB_ = static_cast<int>(std::strtoll(vram.c_str(), nullptr, 10) / (1024 * 1024));
        }
        if (graphicsDeviceName_.empty()) graphicsDeviceName_ = "Unknown graphics device";
    }
}

std::string Platform::buildVersion() {
    return TESSARO_VERSION;
}

bool Platform::builtAsDevelopmentBuild() {
#ifdef TESSARO_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

bool Platform::isDevelopmentBuild() const {
    const std::string mode = engine_.config().getString("development_build", "auto");
    if (mode == "on") return true;
    if (mode == "off") return false;
    if (mode != "auto" && !warnedBuildMode_) {
        warnedBuildMode_ = true;
        engine_.log().warning("Setting development_build must be auto, on or off, not \"" + mode +
                              "\"; using auto");
    }
    return builtAsDevelopmentBuild();
}

void Platform::setGraphicsDevice(std::string name, int memoryMB) {
    graphicsDeviceName_ = std::move(name);
    graphicsMemoryMB_ = std::max(0, memoryMB);
}

SystemLanguage Platform::systemLanguage() const {
    const std::string forced = engine_.config().getString("system_language");
    if (!forced.empty()) {
        const SystemLanguage l = languageFromName(forced);
        if (l != SystemLanguage::Unknown || forced == "Unknown") return l;
        engine_.log().warning("Setting system_language names no language: \"" + forced +
                              "\"; using the locale");
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return languageFromLocale(v);
    return SystemLanguage::English;  // no locale set at all: the C locale
}

void Platform::setScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        engine_.log().warning("Ignoring a screen size of " + std::to_string(width) + "x" +
                              std::to_string(height));
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
}

ScreenOrientation Platform::orientation() const {
    return screenHeight_ >= screenWidth_ ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

const std::string& Platform::deviceUniqueIdentifier() {
    if (!deviceId_.empty()) return deviceId_;
    const fs::path file = engine_.dataDir() / "device_id";
    std::string stored;
    std::error_code ec;
    if (fs::exists(file, ec) && readFile(file, stored)) {
        stored = trim(stored);
        if (isHexId(stored)) return deviceId_ = stored;
        engine_.log().warning("The device identifier in " + file.string() + " is damaged; making a new one");
    }
    const std::string id = randomHex(32);
    std::string why;
    if (!writeFileAtomically(file, id + "\n", &why))
        engine_.log().error("Cannot keep the device identifier in " + file.string() + ": " + why);
    return deviceId_ = id;
}

bool Platform::openURL(std::string_view address) {
    if (!isOpenableAddress(address)) {
        engine_.log().error("Refused to open \"" + addressForLog(address) +
                            "\": only http, https, market and mailto addresses are opened");
        openFailed(address);
        return false;
    }
    std::string opener = engine_.config().getString("url_opener", "xdg-open");
    if (opener.empty()) opener = "xdg-open";
    std::string why;
    std::optional<StartedProgram> program = StartedProgram::start(opener, std::string(address), &why);
    if (!program) {
        engine_.log().error("Cannot open \"" + addressForLog(address) + "\" with " + opener + ": " + why);
        openFailed(address);
        return false;
    }
    engine_.log().info("Opened \"" + addressForLog(address) + "\" with " + opener);
    const auto watch = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kOpenerWatchSeconds));
    openers_.push_back(
        {std::move(*program), opener, std::string(address), std::chrono::steady_clock::now() + watch});
    return true;
}

void Platform::beginFrame() {
    if (openers_.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::string> failed;
    std::erase_if(openers_, [&](StartedOpener& o) {
        const std::optional<int> status = o.program.poll();
        if (!status) return false;
        if (*status != 0 && now <= o.watchUntil) {
            engine_.log().error("Cannot open \"" + addressForLog(o.address) + "\" with " + o.opener +
                                ": it ended with status " + std::to_string(*status));
            failed.push_back(o.address);
        }
        return true;
    });
    for (const std::string& address : failed) openFailed(address);
}

double Platform::secondsUntilWork() const {
    const auto now = std::chrono::steady_clock::now();
    for (const StartedOpener& o : openers_)
        if (now <= o.watchUntil) return 0.05;
    return kNoWork;
}

int Platform::addOpenFailedListener(std::function<void(std::string_view address)> listener) {
    const int id = nextOpenFailedListener_++;
    openFailedListeners_.emplace_back(id, std::move(listener));
    return id;
}

void Platform::removeOpenFailedListener(int id) {
    std::erase_if(openFailedListeners_, [id](const auto& p) { return p.first == id; });
}

void Platform::openFailed(std::string_view address) {
    auto snapshot = openFailedListeners_;  // a listener may remove itself
    for (auto& [id, fn] : snapshot) fn(address);
}

}  // namespace engine
