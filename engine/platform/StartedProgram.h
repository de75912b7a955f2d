#pragma once
// StartedProgram: a program started with exactly one argument and no shell, in a session of its
// own (a Ctrl-C at the game's terminal does not reach it), as a child of this process whose end is
// polled without blocking, so that the game learns a late failure (an opener that starts, then
// finds nothing to open the address with) without waiting on it. Main thread only.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class StartedProgram {
  public:
    /// Starts the program (as given when it holds a "/", else the first of that name in $PATH).
    /// Returns once it has been executed; nothing, with the reason in `error`, when it could not
    /// be started (not found, not executable).
    static std::optional<StartedProgram> start(std::string_view program, const std::string& argument,
                                               std::string* error);

    StartedProgram(StartedProgram&& other) noexcept;
    StartedProgram& operator=(StartedProgram&& other) noexcept;
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
    /// Reaps the program when it has ended; one still running is left to run on.
    ~StartedProgram();

    /// Its exit status once it has ended (128 + the signal's number when a signal ended it),
    /// nothing while it runs. Never blocks; the ended program is reaped, so no zombie stays.
    std::optional<int> poll();
    pid_t pid() const { return pid_; }

  private:
    explicit StartedProgram(pid_t pid) : pid_(pid) {}
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace engine
