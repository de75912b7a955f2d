// Golden replays: five shipped levels played through their solutions in one headless run of the
// real executable, each level's physics bodies hashed exactly (every float's bits of position,
// rotation, velocity and angular velocity) half a second after the last release and once the
// level is over, and compared with the hashes stored here. Every preset builds the same floating
// point (no contraction into fused multiply-adds), so dev, release and asan agree with one stored
// value; and the five levels played again in the same run, after a pause, hash the same: a level
// plays the same whatever was played before it.
//
// A change that moves the physics on purpose (the engine's step, a piece's material, a level of
// these five) changes these hashes: run
//     ctest --preset dev -R Determinism --output-on-failure
// and copy the hashes it reports into kGolden, in the same commit as the change.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "levels/GameScriptRun.h"
#include "support/TestEngine.h"
#include "tools/levels/PlayTrial.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace tessaro::levels;
using testing_support::shippedSolutions;

namespace {

struct Golden {
    int level;
    std::uint64_t hash;
};

// Walls only; a moving obstacle; speed pads and turned obstacles; a turned, smaller board; the
// board upside down with obstacles at odd angles.
constexpr Golden kGolden[] = {
    {3, 0xda675345aa900b1aull},  {12, 0x6cd07bc0a576c837ull}, {31, 0x86d5c076befec66dull},
    {48, 0x8641d03b26009486ull}, {54, 0x4902e2d517a5f16eull},
};

constexpr int kFlightFrames = 30;  // the dump in flight: half a second after the last release
constexpr int kPauseFrames = 7;    // before the second round: not a whole number of physics steps

// FNV-1a, 64 bits.
class Fnv {
  public:
    void add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ull;
    }
    void add(const std::string& text) { add(text.data(), text.size() + 1); }
    // A float of the dump: the double it was written as holds the float exactly.
    bool addFloat(const json& v) {
        if (!v.is_number()) return false;
        const float f = static_cast<float>(v.get<double>());
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        add(&bits, sizeof bits);
        return true;
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

struct DumpHash {
    int bodies = 0;
    bool moving = false;   // some body had a velocity
    bool complete = true;  // every body had its four values
};

// Adds the dump's bodies, in the dump's order (the order they were made in), to the hash.
DumpHash hashBodies(const fs::path& dump, Fnv& fnv) {
    DumpHash h;
    std::string text;
    json d = engine::readFile(dump, text) ? json::parse(text, nullptr, false) : json();
    if (!d.is_object() || !d["objects"].is_array()) {
        h.complete = false;
        return h;
    }
    for (auto& o : d["objects"]) {
        if (!o.contains("body")) continue;
        const json& b = o["body"];
        ++h.bodies;
        fnv.add(o.value("path", ""));
        bool ok = b["position"].is_array() && b["position"].size() == 2 && b["velocity"].is_array() &&
                  b["velocity"].size() == 2;
        if (ok)
            ok = fnv.addFloat(b["position"][0]) && fnv.addFloat(b["position"][1]) &&
                 fnv.addFloat(b["rotation"]) && fnv.addFloat(b["velocity"][0]) &&
                 fnv.addFloat(b["velocity"][1]) && fnv.addFloat(b["angularVelocity"]);
        if (!ok) h.complete = false;
        if (ok && (b["velocity"][0].get<double>() != 0 || b["velocity"][1].get<double>() != 0))
            h.moving = true;
    }
    return h;
}

fs::path dumpFile(const fs::path& dir, int round, int level, const char* when) {
    return dir / ("round" + std::to_string(round) + "-level" + std::to_string(level) + "-" + when + ".json");
}

// The five levels, twice over with a pause between: each opened, its shots played after their
// waits, its bodies
// dumped in flight and at the end.
json goldenScript(const fs::path& dir) {
    json steps = json::array();
    for (int round = 1; round <= 2; ++round) {
        if (round == 2) steps.push_back({{"frames", kPauseFrames}});
        for (const Golden& g : kGolden) {
            const auto& shots = shippedSolutions().at(g.level).shots;
            steps.push_back({{"level", g.level}});
            steps.push_back({{"load", "PlayScene"}});
            for (size_t i = 0; i < shots.size(); ++i) {
                if (int frames = FramesOf(shippedSolutions().at(g.level).waitBefore(i)); frames > 0)
                    steps.push_back({{"frames", frames}});
                steps.push_back({{"drag", shots[i].toJson()}});
                if (i + 1 < shots.size()) steps.push_back({{"frames", kFramesBetweenShots}});
            }
            steps.push_back({{"frames", kFlightFrames}});
            steps.push_back({{"dump", dumpFile(dir, round, g.level, "flight").string()}});
            steps.push_back({{"seconds", kSecondsAfterLastShot}});
            steps.push_back({{"dump", dumpFile(dir, round, g.level, "end").string()}});
        }
    }
    return steps;
}

std::string hex(std::uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%016" PRIx64, v);
    return buf;
}

}  // namespace

TEST(Determinism, ShippedLevelsReplayToTheirStoredHashes) {
    for (const Golden& g : kGolden)
        ASSERT_TRUE(shippedSolutions().count(g.level)) << "Level" << g.level << " has no solution";
    testing_support::TempDir dir;
    auto r = testing_support::runGameScript(goldenScript(dir.path()), dir.path());
    ASSERT_EQ(r.code, 0) << r.errors.substr(r.errors.size() > 4000 ? r.errors.size() - 4000 : 0);

    std::string report;
    for (const Golden& g : kGolden) {
        SCOPED_TRACE("Level" + std::to_string(g.level));
        std::uint64_t hashes[2] = {};
        for (int round = 1; round <= 2; ++round) {
            Fnv fnv;
            DumpHash flight = hashBodies(dumpFile(dir.path(), round, g.level, "flight"), fnv);
            DumpHash end = hashBodies(dumpFile(dir.path(), round, g.level, "end"), fnv);
            // The coin and the striker at least, every value there, something still moving in flight.
            EXPECT_GE(flight.bodies, 2);
            EXPECT_EQ(flight.bodies, end.bodies);
            EXPECT_TRUE(flight.complete && end.complete);
            EXPECT_TRUE(flight.moving) << "nothing moves " << kFlightFrames << " frames after the shot";
            hashes[round - 1] = fnv.value();
        }
        EXPECT_EQ(hex(hashes[1]), hex(hashes[0])) << "the level played differently the second time";
        EXPECT_EQ(hex(hashes[0]), hex(g.hash));
        report += "    {" + std::to_string(g.level) + ", " + hex(hashes[0]) + "ull},\n";
    }
    if (HasFailure()) std::printf("The hashes of this build, for kGolden:\n%s", report.c_str());
}
