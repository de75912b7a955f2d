#include "support/ProgramRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, Stderr stderrGoes,
                      const std::filesystem::path& stderrFile) {
    ProgramRun r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    // Opened before the fork: a file that cannot be written fails the run here.
    int file = -1;
    if (stderrGoes == Stderr::ToFile) {
        file = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0) {
            close(fds[0]);
            close(fds[1]);
            return r;
        }
    }
    std::vector<std::string> copy = args;
    std::string path = program;
    std::vector<char*> argv{path.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        if (stderrGoes == Stderr::Merged) {
            dup2(fds[1], 2);
        } else if (stderrGoes == Stderr::ToFile) {
            dup2(file, 2);
        } else {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 2);
        }
        close(fds[0]);
        close(fds[1]);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (file >= 0) close(file);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    r.code = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace testing_support
