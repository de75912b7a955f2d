#pragma once
// Small helpers for web and file addresses.

#include <string>
#include <string_view>

namespace engine {

/// The scheme in lower case when the address starts with a valid scheme name followed by ":"
/// ("HTTP://x" gives "http", "mailto:a@b" gives "mailto"); otherwise empty.
std::string addressScheme(std::string_view address);

/// The address as it may appear in a log line: without user information, query or fragment
/// (which may carry keys), control characters shown as blanks.
std::string addressForLog(std::string_view address);

}  // namespace engine
