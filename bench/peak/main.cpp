// Runs a program and writes the peak resident memory it reached (KiB) into a file:
//   bench-peak-memory OUT_FILE PROGRAM [ARGS...]
// The benchmarks launch programs through this small process: a child started straight from a large
// benchmark process would report that process's peak, which the kernel carries over into the child
// until the child outgrows it. Exit code: the program's, or 127 when it could not run.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench-peak-memory OUT_FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    const pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return 127;
    if (std::FILE* out = std::fopen(argv[1], "w")) {
        std::fprintf(out, "%ld\n", usage.ru_maxrss);
        std::fclose(out);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
