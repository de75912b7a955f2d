#pragma once
// A redirect decision for the web view tests that records each address it is asked about and the
// thread it ran on, and answers through `answer` (the address itself unless a test says otherwise).

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/android/WebViewBackend.h"

namespace testing_support {

struct RedirectDecider {
    std::mutex m;
    std::vector<std::string> asked;
    std::vector<std::thread::id> threads;
    std::function<std::string(const std::string&)> answer = [](const std::string& u) { return u; };
    sdk::android::RedirectDecision decision() {
        return [this](const std::string& url) {
            std::lock_guard lock(m);
            asked.push_back(url);
            threads.push_back(std::this_thread::get_id());
            return answer(url);
        };
    }
    /// Decisions asked so far (safe while the web view's thread asks more).
    std::size_t count() {
        std::lock_guard lock(m);
        return asked.size();
    }
};

}  // namespace testing_support
