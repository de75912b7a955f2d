#pragma once
// Small helpers for web and file addresses.

#include <string>
#include <string_view>

namespace engine {

/// The scheme in lower case when the address starts with a valid scheme name followed by ":"
/// ("HTTP://x" gives "http", "mailto:a@b" gives "mailto"); otherwise empty.
std::string addressScheme(std::string_view address);

/// The address as it may appear in a log line: without user information, query or fragment
/// (which may carry keys), control characters shown as blanks, cut to a bounded length (logSafe).
std::string addressForLog(std::string_view address);

/// A reference found in a page made absolute against the page's address, as browsers do: an
/// address with a scheme stays as it is; "//host/x" takes the page's scheme; "/x" the page's
/// scheme and host; "?q" the page's path; "#f" the page itself; anything else the page's folder,
/// with "." and ".." segments worked out. Surrounding blanks of the reference are dropped.
std::string resolveAddress(std::string_view base, std::string_view reference);

/// The address as it may be requested: in its path and query, every byte that may not appear
/// in a web address (blanks, control characters, bytes past ASCII, and " < > \\ ^ ` { | }) is
/// percent-encoded, and so is a "%" that starts no escape. Escapes already there stay as they
/// are, so encoding an encoded address changes nothing. The scheme, host and fragment stay.
std::string encodeAddress(std::string_view address);

}  // namespace engine
