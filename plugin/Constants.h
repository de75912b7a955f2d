#pragma once
// Constants: the plugin's scale of pixels per world unit (no plugin component reads it).

namespace TobrelPlugin {

class Constants {
  public:
    static constexpr float PPU = 100.0f;
};

}  // namespace TobrelPlugin
