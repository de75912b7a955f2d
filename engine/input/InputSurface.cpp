#include "engine/input/InputSurface.h"

#include "engine/input/Input.h"

namespace engine {

void InputSurface::onEnable() {
    serial_ = engine().require<Input>().nextSurfaceSerial();
}

}  // namespace engine
