#pragma once
// A virtual X display (Xvfb) for tests that open real windows: started once per test program on
// first use, with DISPLAY pointing at it, and ended when the program exits (after the windows'
// own threads, which are started later and so end first).

#include <string>

namespace testing_support {

/// The display's name (":N"), setting DISPLAY to it; empty, with the reason, when Xvfb cannot
/// start (not installed, or it did not answer within 10 s).
std::string xvfbDisplay(std::string& why);

}  // namespace testing_support
