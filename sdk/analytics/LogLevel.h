#pragma once
// How much of the analytics SDK's own diagnostics reach the engine log: a line is written when its
// level is at least the level set (Verbose writes everything, Assert almost nothing).

namespace sdk::analytics {

enum class LogLevel { Verbose, Debug, Info, Warn, Error, Assert };

}  // namespace sdk::analytics
