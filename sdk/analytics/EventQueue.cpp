#include "sdk/analytics/EventQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/AtomicFile.h"
#include "engine/core/DurableWriter.h"
#include "engine/core/JsonSafe.h"
#include "engine/core/Log.h"

namespace sdk::analytics {

namespace fs = std::filesystem;

EventQueue::EventQueue(fs::path file, std::size_t limit, engine::Log& log, engine::DurableWriter* writer)
    : file_(std::move(file)), limit_(limit < 1 ? 1 : limit), log_(log), writer_(writer) {}

EventQueue::~EventQueue() {
    closeFile();
}

void EventQueue::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool EventQueue::openForAppend() {
    if (fd_ >= 0) return true;
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        log_.warning("Analytics: cannot open the event queue " + file_.string() + ": " +
                     std::strerror(errno));
        return false;
    }
    return true;
}

void EventQueue::load() {
    closeFile();
    entries_.clear();
    std::string text;
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    if (!engine::readFile(file_, text)) {
        log_.warning("Analytics: cannot read the event queue " + file_.string());
        return;
    }
    std::size_t damaged = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        const bool complete = nl != std::string::npos;
        std::string line = text.substr(pos, complete ? nl - pos : std::string::npos);
        pos = complete ? nl + 1 : text.size();
        if (line.empty()) continue;
        std::string why;
        auto doc = engine::JsonSafe::Parse<nlohmann::json>(line, why);
        // A line without its line break was cut off while being written, even if it parses.
        if (!complete || !doc || !doc->is_object() || !doc->contains("id") || !(*doc)["id"].is_string()) {
            ++damaged;
            continue;
        }
        entries_.push_back({(*doc)["id"].get<std::string>(), std::move(line)});
    }
    if (damaged)
        log_.warning("Analytics: skipped " + std::to_string(damaged) + " damaged line" +
                     (damaged == 1 ? "" : "s") + " of the event queue");
    const std::size_t before = entries_.size();
    enforceLimit();
    staleLines_ = 0;
    if (damaged || entries_.size() != before) rewrite();
}

void EventQueue::enforceLimit() {
    std::size_t over = entries_.size() > limit_ ? entries_.size() - limit_ : 0;
    if (!over) return;
    for (std::size_t i = 0; i < over; ++i) entries_.pop_front();
    dropped_ += over;
    staleLines_ += over;
    log_.warning("Analytics: the event queue is full (" + std::to_string(limit_) + "); dropped the oldest " +
                 std::to_string(over) + (over == 1 ? " event" : " events"));
}

bool EventQueue::append(const nlohmann::json& record) {
    Entry e{record.value("id", std::string()), engine::JsonSafe::Dump(record)};
    e.line += '\n';
    bool durable = false;
    if (openForAppend()) {
        const char* p = e.line.data();
        std::size_t left = e.line.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        if (left == 0 && writer_) {
            // In the kernel now, so a kill loses nothing; on the disk once the writer's fsync ran.
            writer_->sync(fd_, file_, "Analytics: cannot write the event queue " + file_.string());
            durable = true;
        } else {
            durable = left == 0 && ::fsync(fd_) == 0;
        }
        if (!durable)
            log_.warning("Analytics: cannot write the event queue " + file_.string() + ": " +
                         std::strerror(errno));
    }
    e.line.pop_back();
    entries_.push_back(std::move(e));
    enforceLimit();
    // Lines of dropped records stay in the file until enough of them make a rewrite worth it.
    if (staleLines_ > 0 && staleLines_ >= std::max<std::size_t>(1, limit_ / 10)) rewrite();
    return durable;
}

std::vector<EventQueue::Entry> EventQueue::front(std::size_t n) const {
    std::vector<Entry> out;
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) out.push_back(entries_[i]);
    return out;
}

bool EventQueue::remove(const std::set<std::string>& ids) {
    const std::size_t before = entries_.size();
    std::erase_if(entries_, [&](const Entry& e) { return ids.count(e.id) != 0; });
    if (entries_.size() == before) return true;
    return rewrite();
}

bool EventQueue::rewrite() {
    std::string text;
    for (const auto& e : entries_) {
        text += e.line;
        text += '\n';
    }
    closeFile();  // the file is replaced: later appends go to the new one
    std::string why;
    if (!engine::writeFileAtomically(file_, text, &why)) {
        log_.warning("Analytics: cannot rewrite the event queue " + file_.string() + ": " + why);
        return false;
    }
    staleLines_ = 0;
    return true;
}

}  // namespace sdk::analytics
