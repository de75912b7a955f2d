#include "tools/artgen/Rasteriser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

extern char** environ;

namespace artgen {

namespace fs = std::filesystem;

namespace {

bool readAll(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

bool writeAll(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

/// Starts rsvg-convert for one picture; the process id, or -1 with `error` set.
pid_t start(const fs::path& svg, const fs::path& png, int width, int height, std::string& error) {
    std::string w = std::to_string(width), h = std::to_string(height);
    std::string in = svg.string(), outFile = png.string();
    std::vector<std::string> args = {"rsvg-convert", "-w", w, "-h", h, "-f", "png", "-o", outFile, in};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        error = "cannot run rsvg-convert (install librsvg2-bin: scripts/setup)";
        return -1;
    }
    return pid;
}

bool exitedWell(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool Rasteriser::one(const std::string& svg, const fs::path& svgFile, const fs::path& png, int width,
                     int height, std::string& error) {
    if (!writeAll(svgFile, svg)) {
        error = "cannot write " + svgFile.string();
        return false;
    }
    std::error_code ec;
    fs::create_directories(png.parent_path(), ec);
    fs::path tmp = png;
    tmp += ".part";
    pid_t pid = start(svgFile, tmp, width, height, error);
    if (pid < 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !exitedWell(status)) {
        error = "rsvg-convert failed on " + svgFile.string();
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, png, ec);
    if (ec) {
        error = "cannot move " + tmp.string() + " into place: " + ec.message();
        return false;
    }
    return true;
}

bool Rasteriser::run(const Pictures& pictures, const fs::path& out) {
    struct Job {
        const Picture* picture;
        fs::path svg, input, png, tmp;
    };
    std::map<pid_t, Job> running;
    bool ok = true;
    auto finishOne = [&]() {
        int status = 0;
        pid_t pid = wait(&status);
        auto it = running.find(pid);
        if (it == running.end()) return;
        Job job = it->second;
        running.erase(it);
        std::error_code ec;
        if (!exitedWell(status)) {
            std::fprintf(stderr, "artgen: rsvg-convert failed on %s\n", job.input.c_str());
            fs::remove(job.tmp, ec);
            ok = false;
            return;
        }
        fs::rename(job.tmp, job.png, ec);
        if (ec) {
            std::fprintf(stderr, "artgen: cannot move %s into place: %s\n", job.tmp.c_str(),
                         ec.message().c_str());
            ok = false;
            return;
        }
        // Only a picture that is in place marks its SVG as done.
        fs::rename(job.input, job.svg, ec);
        ++written_;
    };
    for (const Picture& p : pictures) {
        Job job{&p, work_ / (p.path + ".svg"), work_ / (p.path + ".svg.in"), out / (p.path + ".png"), {}};
        job.tmp = job.png;
        job.tmp += ".part";
        std::string previous;
        std::error_code ec;
        if (fs::is_regular_file(job.png, ec) && readAll(job.svg, previous) && previous == p.svg) {
            ++skipped_;
            continue;
        }
        if (!writeAll(job.input, p.svg)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", job.input.c_str());
            ok = false;
            continue;
        }
        fs::create_directories(job.png.parent_path(), ec);
        while (static_cast<int>(running.size()) >= jobs_) finishOne();
        std::string error;
        pid_t pid = start(job.input, job.tmp, p.width, p.height, error);
        if (pid < 0) {
            std::fprintf(stderr, "artgen: %s\n", error.c_str());
            ok = false;
            break;
        }
        running.emplace(pid, job);
    }
    while (!running.empty()) finishOne();
    return ok;
}

}  // namespace artgen
