// WebViewUI: the cyan backdrop stretched over the scene's "Canvas", shown on request, and a close
// request (from any thread, or the strip's close button) that hides it and raises
// webViewClosed(true) once, in the next update.
#include <gtest/gtest.h>

#include <thread>

#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "plugin/webview/WebViewUI.h"
#include "support/TestEngine.h"

using TobrelPlugin::WebView::WebViewUI;

namespace {

struct Kit {
    testing_support::TestEngine te;
    engine::Engine& e = *te;
    engine::Canvas& canvas = e.createObject("Canvas").addComponent<engine::Canvas>();
    WebViewUI& ui = e.createObject("WebView").addComponent<WebViewUI>();
    int closed = 0;
    bool lastStatus = false;
    Kit() {
        ui.webViewClosed().add([this](bool status) {
            ++closed;
            lastStatus = status;
        });
    }
};

TEST(WebViewUI, BackdropCoversTheCanvasInCyanAndStartsHidden) {
    Kit k;
    engine::GameObject* panel = k.ui.webPanel.get();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->name(), "WebPanel");
    EXPECT_EQ(panel->parent(), &k.canvas.gameObject());
    EXPECT_FALSE(panel->activeSelf());
    k.ui.OpenWebView();
    EXPECT_TRUE(panel->activeSelf());
    const auto r = panel->getComponent<engine::RectTransform>()->worldRect();
    EXPECT_FLOAT_EQ(r.x, 0);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.width, 1080);
    EXPECT_FLOAT_EQ(r.height, 1920);
    auto& renderer = k.e.require<engine::Renderer>();
    renderer.renderOffscreen();
    const engine::Color c = renderer.offscreenPixel(540, 960);
    EXPECT_NEAR(c.r, 0, 0.01);
    EXPECT_NEAR(c.g, 1, 0.01);
    EXPECT_NEAR(c.b, 1, 0.01);
}

TEST(WebViewUI, ACloseFromAnotherThreadRaisesOnceInTheNextUpdate) {
    Kit k;
    k.ui.OpenWebView();
    std::thread([&] { k.ui.CloseWebView(); }).join();
    EXPECT_EQ(k.closed, 0) << "nothing happens on the caller's thread";
    k.e.frame();
    EXPECT_EQ(k.closed, 1);
    EXPECT_TRUE(k.lastStatus);
    EXPECT_FALSE(k.ui.webPanel->activeSelf());
    k.e.runFrames(5);
    EXPECT_EQ(k.closed, 1);
    k.ui.CloseWebView();
    k.ui.CloseWebView();
    k.e.frame();
    EXPECT_EQ(k.closed, 2) << "two requests before one update raise once";
}

TEST(WebViewUI, StripAcrossTheTopWithACloseButtonInItsCorner) {
    Kit k;
    k.ui.BuildButtonStrip();
    k.ui.BuildCloseButton();
    ASSERT_TRUE(k.ui.buttonStrip());
    ASSERT_TRUE(k.ui.closeButton());
    EXPECT_FALSE(k.ui.webPanel->activeSelf()) << "the strip builder hides the panel";
    k.ui.OpenWebView();
    k.e.frame();
    const auto strip = k.ui.buttonStrip()->getComponent<engine::RectTransform>()->worldRect();
    EXPECT_FLOAT_EQ(strip.x, 0);
    EXPECT_FLOAT_EQ(strip.width, 1080);
    EXPECT_FLOAT_EQ(strip.y, 1920 - 50);
    EXPECT_FLOAT_EQ(strip.height, 50);
    auto* button = k.ui.closeButton()->getComponent<engine::RectTransform>();
    const auto corners = button->worldCorners();
    EXPECT_FLOAT_EQ(corners[1].x, 0) << "top-left corner of the strip";
    EXPECT_FLOAT_EQ(corners[1].y, 1920);
    std::string why;
    ASSERT_TRUE(k.e.require<engine::Input>().tapObject("Canvas/WebPanel/ButtonStrip/CloseButton", why))
        << why;
    for (int i = 0; i < 10 && k.closed == 0; ++i) k.e.frame();
    EXPECT_EQ(k.closed, 1);
}

TEST(WebViewUI, WithoutACanvasThereIsNoBackdrop) {
    testing_support::TestEngine te;
    auto& ui = te->createObject("WebView").addComponent<WebViewUI>();
    EXPECT_FALSE(ui.webPanel);
    EXPECT_TRUE(te->log().contains("no canvas named \"Canvas\""));
    ui.OpenWebView();
    ui.CloseWebView();
    te->frame();
}

}  // namespace
