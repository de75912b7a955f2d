#include "sdk/android/ScriptedWebView.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Platform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/web/Address.h"
#include "engine/web/Web.h"
#include "sdk/overlay/SystemOverlay.h"

namespace sdk::android {

using engine::Color;

namespace {

constexpr int kOverlayOrder = 30000;
constexpr std::size_t kShownLinks = 6;

/// A white rounded square, drawn sliced so that buttons of any size keep round corners.
std::shared_ptr<engine::Sprite> roundedSprite() {
    constexpr int size = 64;
    constexpr float radius = 26;
    auto t = engine::Texture::solid(size, size, Color::clear(), "WebViewRounded");
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float cx = std::clamp(x + 0.5f, radius, size - radius);
            const float cy = std::clamp(y + 0.5f, radius, size - radius);
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            const float a = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            t->setPixel(x, y, Color(1, 1, 1, a));
        }
    t->markChanged();
    auto s = engine::Sprite::create(t, "WebViewRounded");
    s->border = {radius, radius, radius, radius};
    return s;
}

engine::RectTransform& element(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                               engine::ScreenRect r) {
    auto& o = e.createObject(name, &parent);
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.placeInParent(r);
    return rt;
}

engine::Label& label(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                     engine::ScreenRect r, const std::string& text, int size, Color color,
                     engine::TextAnchor align, engine::Label::Style style = engine::Label::Style::Normal) {
    auto& l = element(e, parent, name, r).gameObject().addComponent<engine::Label>();
    l.setText(text);
    l.setFontSize(size);
    l.setColor(color);
    l.setAlignment(align);
    l.setFontStyle(style);
    l.setRaycastTarget(false);
    return l;
}

/// What the address bar shows: the host of a web address, the file name of a file address.
std::string shownAddress(const std::string& url) {
    const std::string clean = engine::addressForLog(url);
    const auto start = clean.find("://");
    if (start == std::string::npos) return clean;
    if (engine::addressScheme(clean) == "file") return clean.substr(clean.rfind('/') + 1);
    const auto end = clean.find('/', start + 3);
    return clean.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

bool isStoreAddress(const std::string& url) {
    return url.find("play.google.com") != std::string::npos ||
           url.find("apps.apple.com") != std::string::npos || url.find("amazon.") != std::string::npos ||
           engine::addressScheme(url) == "market";
}

}  // namespace

ScriptedWebView::ScriptedWebView(engine::Engine& engine) : engine_(engine) {
    thread_ = std::thread([this] { decideLoop(); });
}

ScriptedWebView::~ScriptedWebView() {
    {
        // Under the lock: a thread between its check and its wait cannot miss the stop.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ScriptedWebView::decideLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_.load() || question_.has_value(); });
        if (stop_) return;
        const std::string url = std::move(*question_);
        question_.reset();
        const unsigned generation = questionGeneration_;
        RedirectDecision decide = decide_;
        lock.unlock();
        // The decision runs here, on the web view's own thread, as the native one calls it.
        std::string where = decide ? decide(url) : url;
        lock.lock();
        answer_ = std::move(where);
        answerGeneration_ = generation;
        answered_ = true;
    }
}

void ScriptedWebView::load(const std::string& url, int pixelShift, RedirectDecision decide) {
    ++generation_;
    {
        std::lock_guard lock(mutex_);
        decide_ = std::move(decide);
        question_.reset();
    }
    closeRequested_ = false;
    asking_ = false;
    closeOnAnswer_ = false;
    pixelShift_ = pixelShift;
    visible_ = false;
    hideOverlay();
    navigate(url);
}

void ScriptedWebView::display() {
    if (phase_ == Phase::None) {
        engine_.log().warning("Web view: nothing is loaded to display");
        return;
    }
    visible_ = true;
    overlayStale_ = true;
    showOverlay();
}

void ScriptedWebView::close() {
    closeRequested_ = true;  // acted on by the main thread in its next pump
}

void ScriptedWebView::closeByUser() {
    if (phase_ == Phase::None) return;
    // As a "back" link of the page: the decision hears of it, and the web view ends after its answer.
    {
        std::lock_guard lock(mutex_);
        question_ = engine::resolveAddress(url_, "back");
        questionGeneration_ = generation_;
    }
    ++asked_;
    asking_ = true;
    closeOnAnswer_ = true;
    wake_.notify_all();
}

void ScriptedWebView::applyClose() {
    ++generation_;
    asking_ = false;
    closeOnAnswer_ = false;
    visible_ = false;
    phase_ = Phase::None;
    if (fetch_) fetch_->abort();
    fetch_.reset();
    picture_.reset();
    pictureTexture_.reset();
    page_ = {};
    url_.clear();
    error_.clear();
    hideOverlay();
}

bool ScriptedWebView::busy() const {
    return asking_ || answered_.load() || (fetch_ && !fetch_->isDone());
}

void ScriptedWebView::navigate(const std::string& url) {
    url_ = url;
    error_.clear();
    const std::string scheme = engine::addressScheme(url);
    if (fetch_) fetch_->abort();
    fetch_.reset();
    if (scheme != "http" && scheme != "https" && scheme != "file") {
        error_ = "the address " + engine::addressForLog(url) + " cannot be shown here";
        page_ = {};
        page_.url = url;
        phase_ = Phase::Ready;
    } else {
        fetch_ = engine_.require<engine::Web>().get(url);
        phase_ = Phase::Loading;
    }
    overlayStale_ = true;
}

void ScriptedWebView::leaveFor(const std::string& url) {
    // A page navigates to web pages only; any other address (a store app, mail, a file of the
    // device) is the system's to open under its own rules, never read into the page.
    const std::string scheme = engine::addressScheme(url);
    if (scheme == "http" || scheme == "https") {
        navigate(url);
        return;
    }
    engine_.log().info("Web view: " + engine::addressForLog(url) +
                       " is not a web page; handed to the system");
    engine_.require<engine::Platform>().openURL(url);
}

bool ScriptedWebView::follow(const std::string& target, std::string& error) {
    if (phase_ == Phase::None) {
        error = "no page is loaded in the web view";
        return false;
    }
    if (busy()) {
        error = "the web view is still loading";
        return false;
    }
    std::string url;
    if (const HtmlLink* link = page_.find(target)) {
        url = link->url;
    } else if (!engine::addressScheme(target).empty()) {
        url = target;
    } else {
        error = "no link \"" + target + "\" on " + engine::addressForLog(url_) + " (its links:";
        for (auto& l : page_.links) error += " \"" + l.text + "\"";
        error += ")";
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        question_ = url;
        questionGeneration_ = generation_;
    }
    ++asked_;
    asking_ = true;
    wake_.notify_all();
    return true;
}

void ScriptedWebView::pump() {
    if (closeRequested_.exchange(false)) applyClose();
    if (answered_.exchange(false)) {
        std::string answer;
        unsigned generation;
        {
            std::lock_guard lock(mutex_);
            answer = std::move(answer_);
            generation = answerGeneration_;
        }
        asking_ = false;
        if (generation == generation_ && closeOnAnswer_)
            applyClose();
        else if (generation == generation_ && !answer.empty())
            leaveFor(answer);
    }
    if (fetch_ && fetch_->isDone()) {
        pictureTexture_.reset();
        picture_.reset();
        if (fetch_->succeeded()) {
            page_ = HtmlPage::Parse(fetch_->text(), url_);
            const std::string scheme = engine::addressScheme(page_.image);
            if (scheme == "http" || scheme == "https" || scheme == "file")
                picture_ = engine_.require<engine::Web>().getTexture(page_.image);
        } else {
            page_ = {};
            page_.url = url_;
            error_ = fetch_->error();
        }
        fetch_.reset();
        phase_ = Phase::Ready;
        overlayStale_ = true;
    }
    if (picture_ && picture_->isDone()) {
        pictureTexture_ = picture_->succeeded() ? picture_->texture() : nullptr;
        picture_.reset();
        overlayStale_ = true;
    }
    if (visible_ && overlayStale_) showOverlay();
}

nlohmann::json ScriptedWebView::state() const {
    nlohmann::json j;
    j["backend"] = name();
    j["state"] = phase_ == Phase::None ? "none" : visible_ ? "shown" : "hidden";
    j["url"] = url_;
    j["loading"] = phase_ == Phase::Loading;
    j["title"] = page_.title;
    nlohmann::json links = nlohmann::json::array();
    for (auto& l : page_.links) links.push_back({{"text", l.text}, {"href", l.href}, {"url", l.url}});
    j["links"] = std::move(links);
    if (!error_.empty()) j["error"] = error_;
    j["decisions"] = asked_;
    j["pixelShift"] = pixelShift_;
    return j;
}

void ScriptedWebView::hideOverlay() {
    if (auto* o = overlay_.get())
        if (auto* c = o->getComponent<engine::Canvas>()) c->setSortingLayerName(engine::Canvas::kHiddenLayer);
}

void ScriptedWebView::showOverlay() {
    overlayStale_ = false;
    if (auto* old = overlay_.get()) engine_.destroy(*old);
    auto& root = engine_.createObject("WebView");
    engine_.dontDestroyOnLoad(root);
    overlay_ = root.ref();
    root.addComponent<sdk::SystemOverlay>();  // the game's searches for its canvases skip it
    auto& canvas = root.addComponent<engine::Canvas>();
    canvas.setSortingLayerName(engine::Canvas::kPopUpLayer);
    canvas.setSortingOrder(kOverlayOrder);

    const float top = engine::kCanvasHeight - static_cast<float>(std::clamp(pixelShift_, 0, 600));
    auto& page = element(engine_, root, "Page", {0, 0, engine::kCanvasWidth, top}).gameObject();
    page.addComponent<engine::Image>().setColor(Color::bytes(242, 244, 248));
    auto& bar = element(engine_, page, "Bar", {0, top - 140, engine::kCanvasWidth, 140}).gameObject();
    bar.addComponent<engine::Image>().setColor(Color::bytes(31, 42, 68));
    label(engine_, bar, "Address", {160, 0, engine::kCanvasWidth - 320, 140}, shownAddress(url_), 38,
          Color::bytes(200, 210, 235), engine::TextAnchor::MiddleCenter);
    // The way out when the page offers none (it did not load, or has no back link), as the phone's
    // back key is: the web view ends, as when the redirect decision closes it.
    auto& closeKey = element(engine_, bar, "Close", {engine::kCanvasWidth - 140, 10, 120, 120}).gameObject();
    auto& closeImage = closeKey.addComponent<engine::Image>();
    closeImage.setSprite(roundedSprite());
    closeImage.setType(engine::Image::Type::Sliced);
    closeImage.setColor(Color(1, 1, 1, 0.12f));
    label(engine_, closeKey, "Text", {0, 0, 120, 120}, "\u2715", 52, Color::bytes(220, 228, 245),
          engine::TextAnchor::MiddleCenter);
    closeKey.addComponent<engine::Button>().onClick().addListener([this] { this->closeByUser(); });

    std::string title = page_.title, text;
    if (phase_ == Phase::Loading) {
        text = "Loading…";
    } else if (!error_.empty()) {
        title = "Web page not available";
        text = error_;
    } else {
        for (std::size_t i = 0; i < page_.lines.size() && i < 8; ++i)
            text += (i ? "\n" : "") + page_.lines[i];
    }
    float y = top - 180;
    if (pictureTexture_) {
        auto& picture =
            element(engine_, page, "Picture", {(engine::kCanvasWidth - 280) / 2, y - 280, 280, 280})
                .gameObject()
                .addComponent<engine::RawImage>();
        picture.setTexture(pictureTexture_);
        picture.setRaycastTarget(false);
        y -= 300;
    }
    label(engine_, page, "Title", {60, y - 160, engine::kCanvasWidth - 120, 160}, title, 76,
          Color::bytes(27, 36, 64), engine::TextAnchor::MiddleCenter, engine::Label::Style::Bold);
    label(engine_, page, "Text", {80, 800, engine::kCanvasWidth - 160, std::max(0.0f, y - 200 - 800)}, text,
          44, Color::bytes(58, 69, 96), engine::TextAnchor::UpperCenter);

    if (phase_ != Phase::Ready || !error_.empty()) return;
    auto sprite = roundedSprite();
    const std::size_t n = std::min(page_.links.size(), kShownLinks);
    for (std::size_t i = 0; i < n; ++i) {
        const HtmlLink& link = page_.links[i];
        const float linkY = 620.0f - static_cast<float>(i) * 150.0f;
        auto& b = element(engine_, page, "Link" + std::to_string(i), {140, linkY, 800, 116}).gameObject();
        auto& img = b.addComponent<engine::Image>();
        img.setSprite(sprite);
        img.setType(engine::Image::Type::Sliced);
        const bool store = isStoreAddress(link.url);
        const bool back = link.url.find("back") != std::string::npos;
        img.setColor(store  ? Color::bytes(52, 199, 89)
                     : back ? Color::bytes(138, 148, 168)
                            : Color::bytes(47, 128, 237));
        label(engine_, b, "Text", {0, 0, 800, 116}, link.text.empty() ? link.href : link.text, 44,
              Color::white(), engine::TextAnchor::MiddleCenter, engine::Label::Style::Bold);
        const std::string url = link.url;
        b.addComponent<engine::Button>().onClick().addListener([this, url] {
            std::string why;
            if (!follow(url, why)) engine_.log().warning("Web view: " + why);
        });
    }
}

}  // namespace sdk::android
