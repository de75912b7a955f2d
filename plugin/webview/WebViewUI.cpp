#include "plugin/webview/WebViewUI.h"

#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace TobrelPlugin::WebView {

void WebViewUI::awake() {
    engine::Engine& e = engine();
    engine::GameObject* canvasObject = e.findIncludingInactive("Canvas");
    canvas_ = canvasObject ? canvasObject->getRef<engine::Canvas>() : engine::Ref<engine::Canvas>();
    if (!canvas_) {
        e.log().error("WebViewUI: the scene has no canvas named \"Canvas\"; there is no backdrop");
        return;
    }
    auto& panel = e.createObject("WebPanel", canvasObject);
    auto& image = panel.addComponent<engine::Image>();
    // The colour as the scene gives it on the 0-1 scale: every channel but red saturates (cyan).
    image.setColor(engine::Color(0, 243, 255, 255));
    auto& rt = image.rectTransform();
    rt.setAnchorMin({0, 0});
    rt.setAnchorMax({1, 1});
    rt.setAnchoredPosition({0, 0});
    auto& platform = e.require<engine::Platform>();
    rt.setSizeDelta(
        {static_cast<float>(platform.screenWidth()), static_cast<float>(platform.screenHeight())});
    rt.setOffsetMin({0, 0});
    rt.setOffsetMax({0, 0});
    panel.setActive(false);
    webPanel = panel.ref();
}

void WebViewUI::BuildButtonStrip() {
    engine::GameObject* panel = webPanel.get();
    if (!panel) return;
    auto& strip = engine().createObject("ButtonStrip", panel);
    auto& stripImage = strip.addComponent<engine::Image>();
    stripImage.setColor(engine::Color::black());
    auto& rt = stripImage.rectTransform();
    rt.setAnchorMin({0, 1});
    rt.setAnchorMax({1, 1});
    rt.setAnchoredPosition({0, 0});
    rt.setPivot({0.5f, 1});
    rt.setOffsetMin({0, -50});
    rt.setOffsetMax({0, 0});
    buttonStrip_ = strip.ref();
    panel->setActive(false);
}

void WebViewUI::BuildCloseButton() {
    engine::GameObject* strip = buttonStrip_.get();
    if (!strip) return;
    auto& button = engine().createObject("CloseButton", strip);
    auto& image = button.addComponent<engine::Image>();
    button.addComponent<engine::Button>().onClick().addListener(refAs<WebViewUI>(),
                                                                [](WebViewUI& ui) { ui.CloseWebView(); });
    auto& rt = image.rectTransform();
    rt.setAnchorMin({0, 1});
    rt.setAnchorMax({0, 1});
    rt.setAnchoredPosition({0, 0});
    rt.setPivot({0, 1});
    closeButton_ = button.ref();
}

void WebViewUI::OpenWebView() {
    if (auto* panel = webPanel.get()) panel->setActive(true);
}

void WebViewUI::CloseWebView() {
    *webViewClose_ = true;
}

void WebViewUI::update() {
    // Test and clear in one step: a request arriving meanwhile is not lost.
    if (!webViewClose_->exchange(false)) return;
    if (auto* panel = webPanel.get()) panel->setActive(false);
    if (webViewClosed_->hasHandlers()) webViewClosed_->raise(true);
}

void WebViewUI::visitRefs(engine::RefVisitor& v) {
    v(webPanel);
    v(canvas_);
    v(buttonStrip_);
    v(closeButton_);
}

}  // namespace TobrelPlugin::WebView
