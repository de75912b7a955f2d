#pragma once
// Handing an address to the system's opener (xdg-open, or the program of the setting url_opener).
// The opener is started directly with the address as its one argument (StartedProgram): no shell
// reads it, so nothing in the address can run a command.

#include <string>
#include <string_view>

namespace engine {

/// Addresses the system may open: http://, https://, market:// (store deep links) and mailto:.
/// Schemes are matched without regard to case; an address holding a NUL byte is refused.
bool isOpenableAddress(std::string_view address);

/// The program's path: as given when it holds a "/", else the first executable of that name in
/// $PATH. Empty when there is none.
std::string findProgram(std::string_view program);

}  // namespace engine
