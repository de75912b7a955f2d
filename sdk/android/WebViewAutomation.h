#pragma once
// The web view's part of the automation driver:
//   {"webview": {"follow": "link text or address"}}   follows a link of the page in the web view
//                                                     and waits until its navigation is decided
//                                                     and the page it leads to has loaded
//   {"webview": "close"}                               closes the web view natively, as the
//                                                     person does with its close key: the page's
//                                                     owner hears of it as of a "back" link
// and the printed state's "webview": backend, state (none, hidden, shown), url, title, links.

namespace engine {
class Automation;
class Engine;
}  // namespace engine

namespace sdk::android {

void AddWebViewAutomation(engine::Engine& engine, engine::Automation& driver);

}  // namespace sdk::android
