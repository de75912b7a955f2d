#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Transform& Component::transform() const {
    return owner_->transform();
}
Engine& Component::engine() const {
    return owner_->engine();
}
const std::string& Component::name() const {
    return owner_->name();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_) {
        owner_->markLayoutDirty();
        owner_->engine().componentEnabledChanged(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

RoutineId Component::startRoutine(Routine routine, std::string name) {
    if (!owner_ || !owner_->activeInHierarchy()) {
        if (owner_)
            owner_->engine().log().warning("Routine '" + name +
                                           "' couldn't be started because the game object '" +
                                           owner_->name() + "' is inactive");
        return 0;
    }
    return owner_->engine().routines().start(*this, std::move(routine), std::move(name));
}

RoutineId Component::startRoutine(std::string_view name) {
    auto it = routineFactories_.find(name);
    if (it == routineFactories_.end()) {
        if (owner_)
            owner_->engine().log().error("Routine '" + std::string(name) +
                                         "' couldn't be started: no routine of that name");
        return 0;
    }
    return startRoutine(it->second(*this), std::string(name));
}

void Component::stopRoutine(RoutineId id) {
    if (owner_) owner_->engine().routines().stop(id);
}

void Component::stopRoutine(std::string_view name) {
    if (owner_) owner_->engine().routines().stopNamed(*this, name);
}

void Component::stopAllRoutines() {
    if (owner_) owner_->engine().routines().stopAll(*this);
}

void Component::registerRoutine(std::string name, std::function<Routine(Component&)> factory) {
    routineFactories_[std::move(name)] = std::move(factory);
}

}  // namespace engine
