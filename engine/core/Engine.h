#pragma once
// Engine: owns the scene objects, the scenes, the routines, the clock and the subsystems, and runs
// the frame loop. One Engine per process in the game; tests make as many as they like.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/DurableWriter.h"
#include "engine/core/ExposedValues.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Module.h"
#include "engine/core/PostQueue.h"
#include "engine/core/Prefs.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneRegistry.h"
#include "engine/core/Time.h"

namespace engine {

struct EngineOptions {
    bool headless = true;                // no display, no sound device, simulated clock
    std::filesystem::path dataDir;       // empty: $XDG_DATA_HOME/tessaro or ~/.local/share/tessaro
    std::filesystem::path assetsDir;     // empty: found beside the executable or in the source tree
    std::filesystem::path settingsFile;  // --settings: merged after the built-in and user settings
    bool logToStderr = true;
    bool logInfoToStderr = true;  // false: stderr shows warnings and worse only (the file keeps all)
    bool logToFile = true;
};

/// Seeded random numbers for game code.
class Random {
  public:
    explicit Random(unsigned seed = 0) : gen_(seed) {}
    void seed(unsigned seed) { gen_.seed(seed); }
    /// A seed made from a name (FNV-1a), the same on every machine and every run.
    static unsigned seedFor(std::string_view name);
    /// Uniform in [min, max].
    float range(float min, float max);
    /// Uniform in [min, max) like the usual engine integer range; min when max <= min.
    int range(int min, int max);
    float value() { return range(0.0f, 1.0f); }
    std::mt19937& generator() { return gen_; }

  private:
    std::mt19937 gen_;
};

class Engine {
  public:
    static constexpr int kSurvivorScene = -1;

    explicit Engine(EngineOptions options = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    const EngineOptions& options() const { return options_; }
    bool headless() const { return options_.headless; }
    Log& log() { return log_; }
    Prefs& prefs() { return *prefs_; }
    /// The writer thread that durable writes hand their fsyncs and file replacements to.
    DurableWriter& durableWriter() { return *durable_; }
    Config& config() { return config_; }
    const Time& time() const { return time_; }
    Time& mutableTime() { return time_; }
    /// Gameplay randomness (shakes, effects, anything that can move a body or change a saved
    /// picture): reseeded at every scene load from the scene's name, and by a level from its own
    /// name when it is built, so a level plays the same whatever ran before it.
    Random& gameplayRandom() { return gameplayRandom_; }
    /// Everything else (rotations, picks, creatives): seeded once per launch from
    /// std::random_device, or from the setting "launch_random_seed" when it is not 0 (tests). Each
    /// purpose ("more apps rotation", "promo video", ...) draws from a stream of its own, made from
    /// the launch seed and the purpose's name, so that services answering in another order (web
    /// results arrive when they will) never shift one another's draws. The setting is read at the
    /// first draw, so a test may set it on a new engine.
    Random& launchRandom(std::string_view purpose);
    /// The seed of the launch streams, for services that keep a generator of their own.
    unsigned launchSeed();
    ExposedValues& exposed() { return exposed_; }
    RoutineScheduler& routines() { return routines_; }
    SceneRegistry& scenes() { return scenes_; }

    const std::filesystem::path& dataDir() const { return dataDir_; }
    const std::filesystem::path& assetsDir() const { return assetsDir_; }
    /// What a resource lookup is for: a kind tries only the extensions its readers take
    /// (Image: ".png", ".jpg"; Sound: ".wav", ".ogg"; Font: ".ttf"), Any tries every known one.
    enum class ResourceKind { Any, Image, Sound, Font };
    /// The file of a built-in resource addressed by path without extension ("Json/save" is
    /// assets/Resources/Json/save.json); the first existing file among the path as given and the
    /// kind's extensions, in the order of the known extensions.
    std::filesystem::path resourceFile(std::string_view path, ResourceKind kind = ResourceKind::Any) const;
    /// The text of a built-in resource, or nothing (with a log line) when it is missing.
    std::optional<std::string> loadTextResource(std::string_view path);

    // Modules -----------------------------------------------------------------------------------
    /// The module of this type, created (with `T(Engine&)`) on first use.
    template <class T>
    T& require() {
        if (Module* m = findModule(typeid(T))) return static_cast<T&>(*m);
        auto m = std::make_unique<T>(*this);
        T& ref = *m;
        addModule(std::type_index(typeid(T)), std::move(m));
        return ref;
    }
    /// The module of this type, or nullptr when nothing has created it.
    template <class T>
    T* find() const {
        return static_cast<T*>(findModule(typeid(T)));
    }

    // Objects -----------------------------------------------------------------------------------
    /// A new empty object in the active scene (or under `parent`).
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    /// Clones an object with its whole hierarchy and components; references inside the hierarchy
    /// point at the clones. Without parent the clone keeps the original's world placement; under a
    /// parent it keeps the original's local values. The clone's root is named "<name>(Clone)".
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject& instantiate(const GameObject& original, Vec3 position, const Quat& rotation,
                            GameObject* parent = nullptr);
    /// Marks the object (and its children) for destruction at the end of the frame.
    void destroy(GameObject& object);
    void destroy(Component& component);
    /// Marks a root object to survive scene loads (a child's root is marked instead).
    void dontDestroyOnLoad(GameObject& object);

    /// Every object alive, in creation order (inactive ones and survivors included).
    std::vector<GameObject*> allObjects() const;
    std::vector<GameObject*> rootObjects() const;
    /// First active object with the tag.
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    /// An active object by name, or by a path of names from a root ("Canvas/Panel/Button").
    GameObject* find(std::string_view nameOrPath) const;
    /// The same including inactive objects.
    GameObject* findIncludingInactive(std::string_view nameOrPath) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy())) continue;
            if (auto* t = o->getComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy())) continue;
            for (auto* t : o->getComponents<T>()) out.push_back(t);
        }
        return out;
    }

    // Scenes ------------------------------------------------------------------------------------
    /// Asks for a scene load at the end of the frame. False (with a log line) for an unknown scene.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    /// Loads at once (outside a frame): used at start-up and by tests and tools.
    bool loadSceneNow(std::string_view name);
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneIndex() const { return activeSceneIndex_; }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    /// How many scene loads completed (lets a driver wait for one).
    int sceneLoadCount() const { return sceneLoads_; }

    // Frame loop --------------------------------------------------------------------------------
    /// Runs one frame with the clock's delta (simulated: exactly 1/60 s).
    void frame();
    /// Runs one frame of the given delta.
    void frame(double dt);
    void runFrames(int n);
    /// Runs frames until this many seconds of the clock have passed (unscaled time, so that it
    /// also ends while game time stands still, as during a full-screen ad).
    void runSeconds(double seconds);
    /// Whether the render phase runs (headless runs render only when a picture is wanted).
    void setRendering(bool on) { rendering_ = on; }
    bool rendering() const { return rendering_; }
    FrameClock& clock() { return clock_; }
    /// Hands a function to the main thread: safe from any thread (native callbacks), it runs at the
    /// beginning of the next frame, after the modules' begin phase and before the start hooks,
    /// in the order posted. Functions still waiting when the engine goes are dropped unrun.
    void post(std::function<void()> fn) { posted_.push(std::move(fn)); }
    /// True on the thread that made the engine (its main thread).
    bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }
    /// Real seconds until some work is due: 0 when the next frame has work at once (a module or a
    /// routine that wants every frame, a posted function, a start hook, a scene load, something to
    /// destroy), else the earliest timed wait; Module::kNoWork when nothing waits.
    double secondsUntilWork() const;
    /// The longest a window at rest sleeps between two frames: routines waiting for a condition,
    /// functions posted from other threads and components' updates still run this often.
    static constexpr double kMaxIdleWait = 0.1;
    /// Ends a frame of a windowed run: holds the frame rate while work is due at once; otherwise
    /// sleeps until input arrives or the next work is due (at most kMaxIdleWait).
    void waitForNextFrame();
    /// Set by the window (closed) or the game (quit); the main loop ends.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    /// Grows whenever an object changes parent, so that caches of who carries whom (physics
    /// bodies and their colliders) can tell that the hierarchy moved without walking it.
    std::uint64_t hierarchyRevision() const { return hierarchyRevision_; }
    /// The components that the frame loop calls for each hook.
    const FrameHooks& frameHooks() const { return hooks_; }

    // Internal hooks used by GameObject and Component ------------------------------------------
    void activationChanged(GameObject& object, bool wasActive);
    void parentChanged() { ++hierarchyRevision_; }
    void componentEnabledChanged(Component& c);
    void componentAttached(Component& c);
    void tagChanged(GameObject& object, const std::string& oldTag);

  private:
    void addModule(std::type_index type, std::unique_ptr<Module> m);
    /// The module made for a type, or null. Looked up by the address of the type's type_info
    /// first (a hash of a pointer; game code asks every frame), then by the type itself (its name
    /// hashed: the one answer when the same type has two type_info objects).
    Module* findModule(const std::type_info& type) const;
    GameObject& newObject(std::string name, GameObject* parent);
    void awakeHierarchy(GameObject& root);
    void wakeComponent(Component& c);
    void disableHierarchy(GameObject& root);
    void runPendingStarts();
    void processDestroyQueue();
    /// Logs what the writer thread could not write (the store's saves through the store).
    void collectWriteFailures();
    void doSceneLoad();
    void destroyNow(GameObject& root);
    void indexTag(GameObject& object);
    void unindexTag(GameObject& object, std::string_view tag);
    /// Clones, lets `place` set the root's placement, remaps references and wakes the clone.
    GameObject& cloneAndPlace(const GameObject& original, GameObject* parent,
                              const std::function<void(GameObject&)>& place);
    GameObject& cloneTree(const GameObject& original, GameObject* parent,
                          std::unordered_map<const GameObject*, GameObject*>& map);

    EngineOptions options_;
    std::thread::id mainThread_ = std::this_thread::get_id();
    PostQueue posted_;
    Log log_;
    Config config_;
    std::filesystem::path dataDir_;
    std::filesystem::path assetsDir_;
    std::unique_ptr<DurableWriter> durable_;  // outlives the store and the modules that write
    std::unique_ptr<Prefs> prefs_;
    Time time_;
    FrameClock clock_;
    double accumulator_ = 0;
    Random gameplayRandom_;
    std::map<std::string, Random, std::less<>> launchRandoms_;
    std::optional<unsigned> launchSeed_;
    ExposedValues exposed_;
    RoutineScheduler routines_;
    SceneRegistry scenes_;

    std::vector<std::shared_ptr<GameObject>> objects_;
    // The objects of each tag but "Untagged", in the order of objects_, so tag look-ups (the main
    // camera every frame) need not scan every object.
    std::map<std::string, std::vector<GameObject*>, std::less<>> tagged_;
    unsigned long long objectSerial_ = 0;
    unsigned long long componentSerial_ = 0;
    FrameHooks hooks_;
    std::vector<std::weak_ptr<Component>> pendingStart_;
    std::vector<std::weak_ptr<GameObject>> destroyQueue_;
    std::vector<std::weak_ptr<Component>> destroyComponentQueue_;

    std::vector<std::unique_ptr<Module>> modules_;
    std::unordered_map<std::type_index, Module*> moduleIndex_;
    mutable std::unordered_map<const std::type_info*, Module*> moduleByInfo_;  // found in moduleIndex_
    std::vector<Module*> ordered_;                                             // modules_ by order
    // For each phase, the modules of ordered_ that have work in it; made again at the points of
    // the frame named in frame() once a module came or left a phase.
    std::array<std::vector<Module*>, Module::kPhases> phaseModules_;
    bool phasesStale_ = true;
    /// Makes phaseModules_ again when it is stale.
    void refreshPhases();
    /// Calls a phase's hook on the modules listed for it; one that leaves the phase makes the
    /// lists stale.
    template <class F>
    void runPhase(int phase, F&& call) {
        const unsigned char bit = static_cast<unsigned char>(1u << phase);
        for (Module* m : phaseModules_[static_cast<size_t>(phase)]) {
            call(*m);
            if (m->idlePhases() & bit) phasesStale_ = true;
        }
    }

    std::string activeScene_;
    int activeSceneIndex_ = -1;
    int sceneSerial_ = 0;
    int sceneLoads_ = 0;
    std::string pendingScene_;
    bool building_ = false;
    bool rendering_ = false;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    std::uint64_t hierarchyRevision_ = 0;
};

}  // namespace engine
