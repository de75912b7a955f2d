#pragma once
// WebViewUI: an in-engine backdrop for a web view: a cyan panel stretched over the scene's canvas
// "Canvas", shown by OpenWebView and hidden again by the first update after a close request,
// which then raises webViewClosed(true) once. Two builders add a black strip 50 units high across
// the top with a close button in its top-left corner. Main thread only, except CloseWebView,
// which only sets the atomic close request.

#include <atomic>

#include "engine/core/Engine.h"
#include "plugin/PluginEvent.h"

namespace engine {
class Canvas;
}

namespace TobrelPlugin::WebView {

class WebViewUI : public engine::ComponentOf<WebViewUI> {
  public:
    /// Set by the scene; the component does not read it.
    int stripHeight = 0;
    /// The backdrop panel object.
    engine::Ref<engine::GameObject> webPanel;

    /// Shows the backdrop.
    void OpenWebView();
    /// Asks for the close; any thread.
    void CloseWebView();
    /// Adds the black strip across the top of the panel (and hides the panel).
    void BuildButtonStrip();
    /// Adds the close button to the strip's top-left corner.
    void BuildCloseButton();

    engine::Ref<engine::Canvas> canvas() const { return canvas_; }
    engine::Ref<engine::GameObject> buttonStrip() const { return buttonStrip_; }
    engine::Ref<engine::GameObject> closeButton() const { return closeButton_; }
    bool closeRequested() const { return webViewClose_->load(); }
    PluginEvent<bool>& webViewClosed() { return *webViewClosed_; }

    void awake() override;
    void update() override;
    void visitRefs(engine::RefVisitor& v) override;

  private:
    engine::Ref<engine::Canvas> canvas_;
    engine::Ref<engine::GameObject> buttonStrip_;
    engine::Ref<engine::GameObject> closeButton_;
    engine::Transient<std::atomic<bool>> webViewClose_;
    engine::Transient<PluginEvent<bool>> webViewClosed_;
};

}  // namespace TobrelPlugin::WebView
