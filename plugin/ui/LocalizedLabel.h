#pragma once
// LocalizedLabel: on a label of a dialog template, the identifier of its text in the localisation
// table. When the clone wakes (before its opener fills in anything), the label's text becomes the
// table's text for the device language, falling back to English and then to the text the template
// gave it. Main thread only.

#include <string>

#include "engine/core/Engine.h"

namespace TobrelPlugin::UI {

class LocalizedLabel : public engine::ComponentOf<LocalizedLabel> {
  public:
    /// The identifier looked up with GetText ("send").
    std::string id;

    void awake() override;
};

}  // namespace TobrelPlugin::UI
