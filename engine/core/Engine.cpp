/*
 * Runs the game world: it owns the objects, modules, scenes and settings, and drives them one
 * frame at a time. A frame takes its time step, runs the queued work and starts, the fixed steps,
 * the updates and the render, and then carries out the destructions and the scene change asked for
 * on the way. Hooks may therefore call destroy() or loadScene() at any point, as both leave a
 * request in a queue. Loops that call hooks walk copies or moved-out lists, because a hook can add
 * or remove what is being walked. A scene is built with its hooks held back, and woken once it is
 * complete.
 */
#include "engine/core/Engine.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <span>
#include <thread>

#include "engine/core/AtomicFile.h"

#ifndef TESSARO_SOURCE_ASSETS
#define TESSARO_SOURCE_ASSETS ""
#endif

namespace engine {

namespace fs = std::filesystem;

float Random::range(float min, float max) {
    if (max <= min) return min;
    std::uniform_real_distribution<float> d(min, max);
    return d(gen_);
}

// The upper end is left out: range(0, 3) gives 0, 1 or 2. An empty or reversed range gives min and
// draws nothing, so the generator's sequence does not move.
int Random::range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(gen_);
}

// Mixes the name byte by byte, with unsigned arithmetic wrapping at 32 bits. The result depends on
// the bytes alone, so a name gives the same seed in every run, which std::hash does not promise.
// Changing it would change the draws of every scene.
unsigned Random::seedFor(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

namespace {

fs::path defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "tessaro";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/tessaro";
    return fs::temp_directory_path() / "tessaro";
}

// Climbs from the executable's folder towards the root and takes the first match. For
// /opt/game/bin/tessaro it tries /opt/game/bin, then /opt/game, then /opt; the root itself ends
// the loop unchecked, since it is its own parent. A folder counts if its assets hold Resources, so
// an unrelated "assets" folder does not match.
fs::path defaultAssetsDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.parent_path();
             dir = dir.parent_path()) {
            if (fs::is_directory(dir / "assets" / "Resources", ec)) return dir / "assets";
            // An installed game: PREFIX/bin/tessaro with PREFIX/share/tessaro/assets.
            if (fs::is_directory(dir / "share" / "tessaro" / "assets" / "Resources", ec))
                return dir / "share" / "tessaro" / "assets";
        }
    }
    return fs::path(TESSARO_SOURCE_ASSETS);
}

// Empty when neither variable is set; the constructor then skips the user's settings layer.
fs::path configHome() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return fs::path(x);
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".config";
    return {};
}

}  // namespace

// The order matters: echoing is set up before anything can be logged, and the data folder must
// exist before the log file is opened in it. Failures here are logged and the start goes on.
Engine::Engine(EngineOptions options)
    : options_(std::move(options)), config_(&log_), clock_(options_.headless), routines_(log_) {
    log_.setEcho(options_.logToStderr);
    log_.setEchoFrom(options_.logInfoToStderr ? LogKind::Info : LogKind::Warning);
    dataDir_ = options_.dataDir.empty() ? defaultDataDir() : options_.dataDir;
    assetsDir_ = options_.assetsDir.empty() ? defaultAssetsDir() : options_.assetsDir;
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    if (ec) log_.error("Cannot create the data folder " + dataDir_.string() + ": " + ec.message());
    if (options_.logToFile && !log_.openFile(dataDir_ / "tessaro.log"))
        log_.warning("Cannot open the log file in " + dataDir_.string());

    // Merged from the weakest layer to the strongest, since a later value replaces an earlier one.
    // A missing file is an error just for the one named in the options.
    std::string err;
    if (!config_.mergeFile(assetsDir_ / "settings.json", true, &err)) log_.error(err);
    if (fs::path home = configHome(); !home.empty())
        if (!config_.mergeFile(home / "tessaro" / "settings.json", true, &err)) log_.error(err);
    if (!options_.settingsFile.empty())
        if (!config_.mergeFile(options_.settingsFile, false, &err)) log_.error(err);
    // Must follow the files: a variable is looked up for keys that are already known, so a key
    // first named in a later file would miss its variable.
    config_.mergeEnvironment();

    // Every atomic write of the engine lands below the data folder (settings, caches, downloaded
    // bundles, queues); what a killed run left half-written there is swept once at start-up.
    if (int n = removeStaleTemporariesBelow(dataDir_))
        log_.info("Removed " + std::to_string(n) + " temporary file" + (n == 1 ? "" : "s") + " left below " +
                  dataDir_.string() + " by interrupted saves");
    // Made after the sweep, so no temporary file of this run can be taken for a stale one, and
    // before Prefs, which is handed the pointer.
    durable_ = std::make_unique<DurableWriter>();
    prefs_ = std::make_unique<Prefs>(log_, dataDir_ / "prefs.json", durable_.get());
    prefs_->load();
}

Engine::~Engine() {
    // Components hear onDisable/onDestroy while every module still exists; modules go last,
    // newest first.
    for (auto& o : objects_)
        if (!o->parent_) destroy(*o);
    // destroy() above did no more than queue the roots, which left objects_ unchanged under the
    // loop; the hooks run here.
    processDestroyQueue();
    routines_.collect();
    objects_.clear();
    // These lists hold raw pointers to the objects just released.
    tagged_.clear();
    while (!modules_.empty()) modules_.pop_back();
    // Shutdown flushes: every save handed over is on the disk before the engine ends.
    durable_->flush();
    // The outcome of the last jobs is known once the flush returns, and this is the last chance to
    // report it.
    collectWriteFailures();
}

// Taking the failures empties the writer's list, so one failure is reported once. Those of the
// preferences file go to prefs_, recognised by path; the others become a warning that starts with
// the submitter's text.
void Engine::collectWriteFailures() {
    for (auto& f : durable_->takeFailures()) {
        if (f.path == prefs_->file())
            prefs_->writeFailed(f.error);
        else
            log_.warning(f.what + ": " + f.error);
    }
}

// Turns a resource name into a file below Resources, or an empty path when nothing fits. Absolute
// names and names with a ".." part are refused; the test is by path part, so "a..b" passes.
fs::path Engine::resourceFile(std::string_view path, ResourceKind kind) const {
    fs::path rel(path);
    if (path.empty() || rel.is_absolute()) return {};
    for (auto& part : rel)
        if (part == "..") return {};
    fs::path base = assetsDir_ / "Resources" / rel;
    // A reader that takes only some kinds of file skips the checks for the others: a start looks
    // up some forty sprites and sounds, each of which would otherwise fail up to nine checks.
    static constexpr std::array<const char*, 11> kAny{"",     ".json", ".txt", ".csv", ".xml", ".bytes",
                                                      ".png", ".jpg",  ".wav", ".ogg", ".ttf"};
    static constexpr std::array<const char*, 3> kImage{"", ".png", ".jpg"};
    static constexpr std::array<const char*, 3> kSound{"", ".wav", ".ogg"};
    static constexpr std::array<const char*, 2> kFont{"", ".ttf"};
    std::span<const char* const> extensions = kAny;
    switch (kind) {
        case ResourceKind::Any:
            break;
        case ResourceKind::Image:
            extensions = kImage;
            break;
        case ResourceKind::Sound:
            extensions = kSound;
            break;
        case ResourceKind::Font:
            extensions = kFont;
            break;
    }
    // With an error code, a failed check counts as "not this one" instead of throwing. Extensions
    // are tried in list order, the bare name first: "ui/logo" with both logo.json and logo.png
    // beside it gives the .json for Any and the .png for Image.
    std::error_code ec;
    for (const char* ext : extensions) {
        fs::path p = base;
        // += appends to the file name itself, where /= would start a new path part.
        p += ext;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return {};
}

std::optional<std::string> Engine::loadTextResource(std::string_view path) {
    fs::path file = resourceFile(path);
    std::string text;
    if (file.empty() || !readFile(file, text)) {
        log_.error("Resource not found: " + std::string(path));
        return std::nullopt;
    }
    return text;
}

// Modules ---------------------------------------------------------------------------------------

void Engine::addModule(std::type_index type, std::unique_ptr<Module> m) {
    // modules_ owns the module, while the index and ordered_ keep raw pointers. Both are filled
    // before the move below, after which m is null.
    moduleIndex_[type] = m.get();
    // Kept sorted by order (equal orders in creation order), so the frame loop never sorts.
    auto at = std::upper_bound(ordered_.begin(), ordered_.end(), m->order(),
                               [](int order, Module* other) { return order < other->order(); });
    ordered_.insert(at, m.get());
    modules_.push_back(std::move(m));
    // The phase lists are not touched here, because a module can be added while one of them is
    // being walked.
    phasesStale_ = true;
}

// Looks first by the address of the type_info, then by type_index. One type may have several
// type_info objects, for example across shared libraries, so a missing address proves nothing and
// the second lookup decides. A failed search is not remembered, so a module added later is found.
Module* Engine::findModule(const std::type_info& type) const {
    if (auto it = moduleByInfo_.find(&type); it != moduleByInfo_.end()) return it->second;
    auto it = moduleIndex_.find(std::type_index(type));
    if (it == moduleIndex_.end()) return nullptr;
    moduleByInfo_.emplace(&type, it->second);
    return it->second;
}

// Objects ---------------------------------------------------------------------------------------

GameObject& Engine::newObject(std::string name, GameObject* parent) {
    auto o = std::make_shared<GameObject>(*this, std::move(name));
    // The serial of the current load ties the object to its scene; a child takes its parent's
    // instead, so a tree under a survivor belongs to the survivors too.
    o->sceneId_ = sceneSerial_;
    o->serial_ = ++objectSerial_;
    // While a scene is being built the creation hooks wait for doSceneLoad(), which wakes the
    // objects carrying this mark.
    o->pendingAwake_ = building_;
    if (parent) {
        o->parent_ = parent;
        o->sceneId_ = parent->sceneId_;
        parent->children_.push_back(o.get());
        parent->markLayoutDirty();
    }
    // Taken before the move, which leaves o null.
    GameObject& ref = *o;
    objects_.push_back(std::move(o));
    return ref;
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    return newObject(std::move(name), parent);
}

// Copies the tree depth first and records each original with its copy in `map`. No hook runs here:
// references in the cloned components are not yet redirected, and cloneAndPlace() does that once
// the map is complete.
GameObject& Engine::cloneTree(const GameObject& original, GameObject* parent,
                              std::unordered_map<const GameObject*, GameObject*>& map) {
    GameObject& copy = newObject(original.name_, parent);
    map[&original] = &copy;
    copy.tag_ = original.tag_;
    // The tag was written directly, without tagChanged(), so the index has to be told.
    indexTag(copy);
    copy.layer_ = original.layer_;
    copy.activeSelf_ = original.activeSelf_;
    copy.transform_.localPosition_ = original.transform_.localPosition_;
    copy.transform_.localRotation_ = original.transform_.localRotation_;
    copy.transform_.localScale_ = original.transform_.localScale_;
    for (auto& c : original.components_) {
        if (c->destroyed_) continue;
        auto cc = c->cloneComponent();
        // The owner is set directly and componentAttached() is not called, as it could wake the
        // component in the middle of the copy.
        cc->owner_ = &copy;
        cc->serial_ = ++componentSerial_;
        copy.components_.push_back(std::move(cc));
    }
    for (auto* ch : original.children_)
        if (!ch->destroyed_) cloneTree(*ch, &copy, map);
    return copy;
}

namespace {
// Redirects references inside a cloned tree to the matching copies. A target outside the tree has
// no entry in the map and gives null. The map is held by reference and must outlive the visitor.
class CloneVisitor final : public RefVisitor {
  public:
    explicit CloneVisitor(const std::unordered_map<const GameObject*, GameObject*>& map) : map_(map) {}
    GameObject* mapObject(GameObject* original) const override {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }
    Component* mapComponent(Component* original) const override {
        GameObject* o = mapObject(&original->gameObject());
        if (!o) return nullptr;
        auto& src = original->gameObject().components();
        auto& dst = o->components();
        // Components are cloned in order, skipping destroyed ones; count the same way.
        size_t idx = 0;
        for (auto& c : src) {
            if (c->destroyed()) continue;
            if (c.get() == original) break;
            ++idx;
        }
        // With originals A, B (destroyed) and C, the copy holds A and C: C is counted as 1 and
        // finds dst[1]. This holds as long as no hook has changed the copy's list, so the visit
        // comes before waking. A destroyed original runs the count past the end and gives null.
        return idx < dst.size() ? dst[idx].get() : nullptr;
    }

  private:
    const std::unordered_map<const GameObject*, GameObject*>& map_;
};
}  // namespace

// Under a parent the copy keeps the original's local placement. Without one it takes the
// original's world position and rotation, so the copy of a nested object appears where the
// original stands; the scale stays the local one.
GameObject& Engine::instantiate(const GameObject& original, GameObject* parent) {
    return cloneAndPlace(original, parent, [&](GameObject& root) {
        if (parent) return;
        root.transform_.localPosition_ = original.transform_.position();
        root.transform_.localRotation_ = original.transform_.rotation();
    });
}

GameObject& Engine::instantiate(const GameObject& original, Vec3 position, const Quat& rotation,
                                GameObject* parent) {
    return cloneAndPlace(original, parent, [&](GameObject& root) {
        root.transform_.setPosition(position);
        root.transform_.setRotation(rotation);
    });
}

// Name, placement and references are settled before any awake() runs, so the hooks see the
// finished copy.
GameObject& Engine::cloneAndPlace(const GameObject& original, GameObject* parent,
                                  const std::function<void(GameObject&)>& place) {
    std::unordered_map<const GameObject*, GameObject*> map;
    GameObject& root = cloneTree(original, parent, map);
    root.name_ += "(Clone)";
    place(root);
    CloneVisitor visitor(map);
    for (auto& [from, to] : map)
        for (auto& c : to->components_) c->visitRefs(visitor);
    // During a scene build doSceneLoad() does the waking. An inactive copy is woken by
    // activationChanged() when it becomes active.
    if (!building_ && root.activeInHierarchy()) awakeHierarchy(root);
    return root;
}

// Marks the whole subtree at once, so searches by name and pending starts pass over it, but queues
// just the root; hooks and removal follow in processDestroyQueue(). A repeated call does nothing.
// The queue holds weak pointers, so an entry whose object has gone is skipped.
void Engine::destroy(GameObject& object) {
    if (object.destroyRequested_) return;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->destroyRequested_ = true;
        for (auto& c : g->components_) c->destroyRequested_ = true;
        for (auto* ch : g->children_) stack.push_back(ch);
    }
    destroyQueue_.push_back(object.weak_from_this());
}

void Engine::destroy(Component& component) {
    if (component.destroyRequested_) return;
    component.destroyRequested_ = true;
    destroyComponentQueue_.push_back(component.weak_from_this());
}

// Applies to the whole tree from its root, since a scene load looks at the scene of roots alone.
// The descendants are marked too, so one that later becomes a root is kept as well.
void Engine::dontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.root();
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->sceneId_ = kSurvivorScene;
        for (auto* ch : g->children_) stack.push_back(ch);
    }
}

// Inactive objects and those merely queued for destruction are included. The pointers do not own
// anything and can dangle after the next processDestroyQueue().
std::vector<GameObject*> Engine::allObjects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_)
        if (!o->destroyed_) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Engine::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->parent_) out.push_back(o.get());
    return out;
}

namespace {
// Objects with this tag stay out of tagged_; the tag searches scan objects_ for it instead.
constexpr std::string_view kUntagged = "Untagged";
}  // namespace

// Keeps the list sorted by serial, so a search meets the oldest object first, whenever the tag was
// given: serials 3, 7, 9 and a newly tagged 5 become 3, 5, 7, 9. Serial 0 means newObject() has
// not registered the object yet.
void Engine::indexTag(GameObject& object) {
    if (object.serial_ == 0 || object.tag_ == kUntagged) return;
    auto& list = tagged_[object.tag_];
    auto at = std::upper_bound(list.begin(), list.end(), object.serial_,
                               [](unsigned long long s, const GameObject* o) { return s < o->serial_; });
    list.insert(at, &object);
}

// Takes the tag as an argument because in tagChanged() the object already carries the new one.
void Engine::unindexTag(GameObject& object, std::string_view tag) {
    if (tag == kUntagged) return;
    auto it = tagged_.find(tag);
    if (it == tagged_.end()) return;
    std::erase(it->second, &object);
    if (it->second.empty()) tagged_.erase(it);
}

void Engine::tagChanged(GameObject& object, const std::string& oldTag) {
    if (object.serial_ == 0) return;
    unindexTag(object, oldTag);
    indexTag(object);
}

// Gives the oldest active object with the tag. One whose destruction is queued still counts until
// it is carried out.
GameObject* Engine::findWithTag(std::string_view tag) const {
    if (tag != kUntagged) {
        auto it = tagged_.find(tag);
        if (it == tagged_.end()) return nullptr;
        for (GameObject* o : it->second)
            if (!o->destroyed_ && o->activeInHierarchy()) return o;
        return nullptr;
    }
    for (auto& o : objects_)
        if (!o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    if (tag != kUntagged) {
        auto it = tagged_.find(tag);
        if (it != tagged_.end())
            for (GameObject* o : it->second)
                if (!o->destroyed_ && o->activeInHierarchy()) out.push_back(o);
        return out;
    }
    for (auto& o : objects_)
        if (!o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

namespace {
// A plain name matches at any depth, and a leading slash is dropped, so "/Player" is searched like
// "Player". In a path the first part must name a root: "UI/Menu/Start" looks for a root "UI" and
// asks it for "Menu/Start". When that root yields nothing suitable, the next one of the same name
// is tried.
GameObject* findImpl(const std::vector<std::shared_ptr<GameObject>>& objects, std::string_view path,
                     bool inactive) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        for (auto& o : objects)
            if (!o->destroyRequested() && o->name() == path && (inactive || o->activeInHierarchy()))
                return o.get();
        return nullptr;
    }
    std::string_view first = path.substr(0, slash), rest = path.substr(slash + 1);
    for (auto& o : objects) {
        if (o->parent() || o->destroyRequested() || o->name() != first) continue;
        if (GameObject* g = o->findChild(rest); g && (inactive || g->activeInHierarchy())) return g;
    }
    return nullptr;
}
}  // namespace

GameObject* Engine::find(std::string_view nameOrPath) const {
    return findImpl(objects_, nameOrPath, false);
}
GameObject* Engine::findIncludingInactive(std::string_view nameOrPath) const {
    return findImpl(objects_, nameOrPath, true);
}

// Lifecycle -------------------------------------------------------------------------------------

void Engine::wakeComponent(Component& c) {
    // Sends awake() once in the component's life, then onEnable() each time it becomes enabled in
    // an active object.
    if (c.destroyed_ || !c.owner_ || !c.owner_->activeInHierarchy()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    // Asked again because awake() may have disabled the component or deactivated its object. The
    // flag is set before onEnable(), so a nested call does not send it twice.
    if (c.enabled_ && !c.enableSent_ && !c.destroyed_ && c.owner_->activeInHierarchy()) {
        c.enableSent_ = true;
        // A component that has started gets its frame hooks back at once. One that has not is
        // queued, and gets them in runPendingStarts(), so its updates cannot come before start().
        if (c.started_) hooks_.add(c);
        c.onEnable();
        if (!c.started_) pendingStart_.push_back(c.weak_from_this());
    }
}

void Engine::awakeHierarchy(GameObject& root) {
    if (!root.activeSelf_ || root.destroyed_) return;
    root.pendingAwake_ = false;
    auto comps = root.components_;  // awake may add components; they wake on attach
    for (auto& c : comps) wakeComponent(*c);
    // An earlier child's hooks may have moved or removed a later one. The pointer is therefore
    // looked up in the live list before it is followed.
    auto kids = root.children_;
    for (auto* ch : kids)
        if (std::find(root.children_.begin(), root.children_.end(), ch) != root.children_.end() &&
            ch->activeInHierarchy())
            awakeHierarchy(*ch);
}

// Flag and frame hooks are cleared before onDisable(), so a nested change does not send it again.
// Routines stop for disabled components too; disabling a component by itself leaves its routines
// running.
void Engine::disableHierarchy(GameObject& root) {
    auto comps = root.components_;
    for (auto& c : comps) {
        if (c->enableSent_) {
            c->enableSent_ = false;
            hooks_.remove(*c);
            c->onDisable();
        }
        routines_.stopAll(*c);
    }
    auto kids = root.children_;
    // A child that is switched off itself was inactive already and has had its onDisable().
    for (auto* ch : kids)
        if (ch->activeSelf_) disableHierarchy(*ch);
}

// wasActive is the state in the hierarchy before the change. Switching on a child of an inactive
// parent changes nothing in effect, so no hook runs.
void Engine::activationChanged(GameObject& object, bool wasActive) {
    bool now = object.activeInHierarchy();
    if (wasActive && !now)
        disableHierarchy(object);
    else if (!wasActive && now && !object.pendingAwake_)
        awakeHierarchy(object);
}

void Engine::componentEnabledChanged(Component& c) {
    if (c.enabled_) {
        if (c.owner_ && !c.owner_->pendingAwake_ && !building_) wakeComponent(c);
    } else if (c.enableSent_) {
        c.enableSent_ = false;
        hooks_.remove(c);
        c.onDisable();
    }
}

void Engine::componentAttached(Component& c) {
    c.serial_ = ++componentSerial_;
    if (c.owner_->pendingAwake_ || building_) return;
    wakeComponent(c);
}

void Engine::runPendingStarts() {
    // start() may create components that need starting too, and these are taken in the next pass.
    // In a chain where each start() creates the next, eight start in this frame and the ninth
    // waits for the following one.
    for (int pass = 0; pass < 8 && !pendingStart_.empty(); ++pass) {
        auto list = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& w : list) {
            auto c = w.lock();
            // A component that is disabled by now is dropped, not kept: enabling it queues it
            // again. The started_ test covers one queued twice that way.
            if (!c || c->started_ || c->destroyRequested_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            // Added before start(), so that a start() which disables its own component takes it
            // out of the hooks again.
            hooks_.add(*c);
            c->start();
        }
    }
}

// Disables the whole tree first, then goes through it parent before child: a root R with children
// A and B, and A1 under A, gives R, A, A1, B. For each object the modules hear of it before its
// components get onDestroy().
void Engine::destroyNow(GameObject& root) {
    if (root.destroyed_) return;
    if (root.activeInHierarchy()) disableHierarchy(root);
    std::vector<GameObject*> order;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        order.push_back(g);
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
    }
    auto mods = ordered_;
    for (GameObject* g : order) {
        g->destroyRequested_ = true;
        for (Module* m : mods) m->objectDestroyed(*g);
        auto comps = g->components_;
        for (auto& c : comps) {
            c->destroyRequested_ = true;
            // A component that was never woken gets no onDestroy().
            if (c->awoken_ && !c->destroyed_) c->onDestroy();
            c->destroyed_ = true;
            hooks_.remove(*c);
            routines_.stopAll(*c);
        }
    }
    if (root.parent_) {
        root.parent_->markLayoutDirty();
        std::erase(root.parent_->children_, &root);
    }
    root.parent_ = nullptr;
    // Set after all the hooks, so while they run the objects of the tree do not yet count as
    // destroyed.
    for (GameObject* g : order) g->destroyed_ = true;
}

void Engine::processDestroyQueue() {
    bool any = false;
    // Hooks may ask for further destructions, which the next pass takes up. After 16 passes the
    // rest stays queued for the next call, so hooks that keep destroying new objects cannot hold
    // the frame for ever.
    for (int pass = 0; pass < 16 && (!destroyQueue_.empty() || !destroyComponentQueue_.empty()); ++pass) {
        auto comps = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (auto& w : comps) {
            auto c = w.lock();
            if (!c || c->destroyed_) continue;
            if (c->enableSent_) {
                c->enableSent_ = false;
                hooks_.remove(*c);
                c->onDisable();
            }
            if (c->awoken_) c->onDestroy();
            c->destroyed_ = true;
            hooks_.remove(*c);
            routines_.stopAll(*c);
            if (c->owner_) {
                c->owner_->markLayoutDirty();
                // The local shared pointer keeps the component alive past its removal from the
                // owner.
                std::erase(c->owner_->components_, c);
            }
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& w : objs)
            if (auto o = w.lock()) {
                destroyNow(*o);
                any = true;
            }
    }
    if (any) {
        // Release components first so their destructors still see their objects.
        for (auto& o : objects_)
            if (o->destroyed_) {
                // The tag index holds raw pointers, so the object must leave it before the erase
                // below frees it.
                unindexTag(*o, o->tag_);
                o->children_.clear();
                o->components_.clear();
            }
        std::erase_if(objects_, [](const std::shared_ptr<GameObject>& o) { return o->destroyed_; });
    }
}

// Scenes ----------------------------------------------------------------------------------------

bool Engine::loadScene(std::string_view name) {
    // Records the request and nothing more; the load comes at the end of the frame. A later
    // request in the same frame replaces this one.
    if (!scenes_.find(name)) {
        log_.error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    pendingScene_ = std::string(name);
    return true;
}

bool Engine::loadScene(int buildIndex) {
    const SceneInfo* s = scenes_.find(buildIndex);
    if (!s) {
        log_.error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded: no such scene");
        return false;
    }
    pendingScene_ = s->name;
    return true;
}

// Settled at the first call and then kept for the run. A setting from 1 to 4294967295 fixes it, so
// a run can be repeated; 0 or a value out of range draws a random seed.
unsigned Engine::launchSeed() {
    if (!launchSeed_) {
        const long long fixed = config_.getInt("launch_random_seed", 0, 0, 4294967295LL);
        launchSeed_ = fixed != 0 ? static_cast<unsigned>(fixed) : std::random_device{}();
    }
    return *launchSeed_;
}

// Each purpose has its own generator, seeded from the launch seed and the name, so extra draws for
// one do not shift the numbers of another. Asking again continues the same sequence.
Random& Engine::launchRandom(std::string_view purpose) {
    auto it = launchRandoms_.find(purpose);
    if (it == launchRandoms_.end())
        it = launchRandoms_.emplace(std::string(purpose), Random(launchSeed() ^ Random::seedFor(purpose)))
                 .first;
    return it->second;
}

// Inside a frame the load waits for the frame's end, as it would destroy objects whose hooks are
// still running. True therefore means accepted, not yet loaded.
bool Engine::loadSceneNow(std::string_view name) {
    if (!loadScene(name)) return false;
    if (!inFrame_) doSceneLoad();
    return true;
}

void Engine::doSceneLoad() {
    const SceneInfo* info = scenes_.find(pendingScene_);
    // Cleared first, so that a load requested by a hook or the builder during this one stays
    // pending.
    pendingScene_.clear();
    if (!info) return;
    for (auto& o : objects_)
        if (!o->parent_ && o->sceneId_ != kSurvivorScene) destroy(*o);
    processDestroyQueue();

    ++sceneSerial_;
    // The new scene's fixed steps count from its own load, not from the part of a step left over
    // by the frames before it: a level plays the same whatever was played first.
    accumulator_ = 0;
    activeScene_ = info->name;
    activeSceneIndex_ = info->buildIndex;
    // Seeded from the scene's name, so each load of a scene starts with the same sequence of
    // draws.
    gameplayRandom_.seed(Random::seedFor(activeScene_));
    auto build = info->build;  // the builder may register scenes
    building_ = true;
    if (build) build(*this);
    building_ = false;

    // Creation hooks of the whole new scene, then (next frame) the start hooks.
    std::vector<std::shared_ptr<GameObject>> built;
    for (auto& o : objects_)
        if (o->pendingAwake_) built.push_back(o);
    // Starts at the topmost waiting objects, since awakeHierarchy() reaches the children itself.
    // `built` holds shared pointers of its own because awake() can add to objects_.
    for (auto& o : built)
        if (o->pendingAwake_ && (!o->parent_ || !o->parent_->pendingAwake_)) {
            if (o->activeInHierarchy()) awakeHierarchy(*o);
            // awakeHierarchy() skips inactive branches. Their mark is cleared here as well, or
            // activationChanged() would go on holding back their awake().
            std::vector<GameObject*> stack{o.get()};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                g->pendingAwake_ = false;
                for (auto* ch : g->children_) stack.push_back(ch);
            }
        }
    processDestroyQueue();
    ++sceneLoads_;
}

// Frame loop ------------------------------------------------------------------------------------

void Engine::frame() {
    // A simulated clock gives every frame the same length, however long it really took.
    double dt = clock_.simulated() ? 1.0 / Time::kTargetFrameRate : clock_.nextDelta();
    frame(dt);
}

// Bit p of idlePhases() leaves a module out of phase p: 37 (1 + 4 + 32) skips phases 0, 2 and 5.
// The answer is read when the lists are rebuilt, so a later change of it has no effect until they
// are stale again. The numbers must match the runPhase() calls in frame().
void Engine::refreshPhases() {
    if (!phasesStale_) return;
    phasesStale_ = false;
    for (int p = 0; p < Module::kPhases; ++p) {
        auto& list = phaseModules_[static_cast<size_t>(p)];
        list.clear();
        for (Module* m : ordered_)
            if (!(m->idlePhases() & (1u << p))) list.push_back(m);
    }
}

void Engine::frame(double dt) {
    inFrame_ = true;
    // The routines get this frame's number and time before time_ itself advances; the sum must
    // stay equal to the one that raises time_.time below.
    routines_.setClock(
        time_.frameCount + 1,
        time_.time + std::min(dt, static_cast<double>(Time::kMaxFrameDelta)) * time_.timeScale);
    time_.unscaledDeltaTime = static_cast<float>(dt);
    time_.realtimeSinceStartup += dt;
    routines_.setRealtime(time_.realtimeSinceStartup);
    // A long stall is cut to kMaxFrameDelta before scaling, while the unscaled and real times
    // above keep its full length. With timeScale 0 the updates still run, with a delta of 0.
    dt = std::min(dt, static_cast<double>(Time::kMaxFrameDelta)) * time_.timeScale;
    time_.deltaTime = static_cast<float>(dt);
    time_.time += dt;
    // The modules made during the frame join its phases from its render on (its lists are made
    // again there and at its end, never while a phase runs).
    refreshPhases();

    runPhase(0, [](Module& m) { m.beginFrame(); });
    posted_.runAll();
    runPendingStarts();

    accumulator_ += dt;
    const double step = time_.fixedDeltaTime;
    int steps = 0;
    // With a step of 0.02, a frame of 0.05 runs two steps and carries about 0.01 over. The small
    // tolerance lets a step run when rounding leaves the sum a hair short.
    while (accumulator_ + 1e-9 >= step && steps < 8) {
        time_.inFixedStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        hooks_.run(FrameHook::FixedUpdate);
        runPhase(1, [this](Module& m) { m.fixedStep(time_.fixedDeltaTime); });
        time_.inFixedStep = false;
        accumulator_ -= step;
        ++steps;
    }
    // After eight steps the backlog is cut to one step at most: 0.30 saved up uses 0.16, and the
    // 0.14 left becomes 0.02. Slow steps thus cannot pile up ever more work.
    if (steps == 8) accumulator_ = std::min(accumulator_, step);
    // The fixed steps had put their own length here; the updates need the frame's again.
    time_.deltaTime = static_cast<float>(dt);

    runPhase(2, [](Module& m) { m.beforeUpdate(); });
    hooks_.run(FrameHook::Update);
    routines_.tick(time_.frameCount + 1, time_.time);
    runPhase(3, [](Module& m) { m.afterUpdate(); });
    hooks_.run(FrameHook::LateUpdate);
    runPhase(4, [](Module& m) { m.afterLateUpdate(); });
    if (rendering_) {
        refreshPhases();
        runPhase(5, [](Module& m) { m.render(); });
    }

    // Removal and scene change come after the hooks and the render, so neither loses an object
    // halfway through. Destruction goes first, and the load then finds its queue already worked
    // through.
    processDestroyQueue();
    if (!pendingScene_.empty()) doSceneLoad();
    refreshPhases();
    runPhase(6, [](Module& m) { m.endFrame(); });
    collectWriteFailures();
    ++time_.frameCount;
    routines_.setClock(time_.frameCount, time_.time);
    routines_.collect();
    inFrame_ = false;
}

// Work already queued needs a frame at once. Otherwise the earliest need among routines and
// modules counts, and an overdue one gives 0.
double Engine::secondsUntilWork() const {
    if (!posted_.empty() || !pendingStart_.empty() || !pendingScene_.empty() || !destroyQueue_.empty() ||
        !destroyComponentQueue_.empty())
        return 0;
    double s = routines_.secondsUntilDue(time_.timeScale);
    for (const Module* m : ordered_) s = std::min(s, m->secondsUntilWork());
    return std::max(0.0, s);
}

void Engine::waitForNextFrame() {
    const double work = secondsUntilWork();
    if (work <= 0) {
        clock_.pace(Time::kTargetFrameRate);
        return;
    }
    // Nothing to do before `work`: no frame to pace, sleep (woken by input) until then.
    const double wait = std::min(work, kMaxIdleWait);
    // The first module able to wait for events does the waiting for all. The copy keeps the loop
    // valid if handling an event adds a module.
    for (Module* m : std::vector<Module*>(ordered_))
        if (m->waitForEvents(wait)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void Engine::runFrames(int n) {
    for (int i = 0; i < n && !quitRequested_; ++i) frame();
}

void Engine::runSeconds(double seconds) {
    // Measured in real time, which timeScale does not slow, so a paused game also gets there. The
    // small allowance avoids an extra frame: sixty additions of 1/60 may end just below 1.
    double end = time_.realtimeSinceStartup + seconds - 1e-9;
    while (time_.realtimeSinceStartup < end && !quitRequested_) frame();
}

}  // namespace engine
