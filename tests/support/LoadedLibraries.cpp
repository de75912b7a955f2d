#include "support/LoadedLibraries.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

std::set<std::string> mappedLibraries() {
    std::set<std::string> files;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        files.insert(fs::path(line.substr(slash)).filename().string());
    }
    return files;
}

LoadedRun runRecordingLoads(const std::string& program, const std::vector<std::string>& args,
                            const fs::path& recordDir, const std::vector<std::string>& environment) {
    LoadedRun r;
    std::error_code ec;
    fs::create_directories(recordDir, ec);
    const fs::path record = recordDir / "ld";
    auto replaced = [&](std::string_view entry) {
        if (entry.rfind("LD_DEBUG", 0) == 0) return true;
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        for (const std::string& e : environment)
            if (std::string_view(e).rfind(name, 0) == 0) return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) env.emplace_back(*e);
    env.insert(env.end(), environment.begin(), environment.end());
    env.emplace_back("LD_DEBUG=files");
    env.push_back("LD_DEBUG_OUTPUT=" + record.string());
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = args;
    std::string path = program;
    std::vector<char*> argv{path.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errors = (recordDir / "stderr.txt").string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null >= 0) dup2(null, 1);
        if (err >= 0) dup2(err, 2);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    r.code = pid <= 0              ? -1
             : WIFEXITED(status)   ? WEXITSTATUS(status)
             : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                   : -1;
    std::ifstream err(errors);
    r.stderrText.assign(std::istreambuf_iterator<char>(err), {});
    // The linker writes ld.PID: lines "PID: file=NAME [0];  needed by ..." or "... dynamically loaded by
    // ...".
    std::ifstream in(record.string() + "." + std::to_string(pid));
    std::string line;
    while (std::getline(in, line)) {
        const auto at = line.find("file=");
        if (at == std::string::npos) continue;
        const auto end = line.find_first_of(" \t[", at + 5);
        r.loaded.insert(fs::path(line.substr(at + 5, end - at - 5)).filename().string());
    }
    return r;
}

std::vector<std::string> withPrefix(const std::set<std::string>& files,
                                    const std::vector<std::string_view>& prefixes) {
    std::vector<std::string> found;
    for (const std::string& f : files)
        for (std::string_view p : prefixes)
            if (std::string_view(f).rfind(p, 0) == 0) {
                found.push_back(f);
                break;
            }
    return found;
}

}  // namespace testing_support
