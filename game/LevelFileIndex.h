#pragma once
// LevelFileIndex: the level file as the play scene reads it. The first load reads and checks the
// whole file and notes where every entry stands; later loads read only the wanted entry's bytes,
// after checking that the file is still the one indexed (same file, size and times), so a file
// the editor saved in the meantime is read and checked whole again.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <unordered_map>

#include "engine/core/Module.h"
#include "game/LevelFile.h"

namespace engine {
class Engine;
}

namespace tessaro {

class LevelFileIndex : public engine::Module {
  public:
    explicit LevelFileIndex(engine::Engine&) {}

    /// Reads and checks the entry `key` of the level file; the errors are those of
    /// LevelFile::ParseOnly and LevelFile::Read (a missing or unreadable file says so).
    LevelReading Read(const std::filesystem::path& file, const std::string& key);
    /// How often a whole file was read and checked.
    int wholeReads() const { return wholeReads_; }

  private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        long long modified = 0, changed = 0;  // nanoseconds
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        LevelSpan span;
        std::string keyToken;  // the name as it stands in the text, quotes included
    };
    // Brings the index up to date with the open file; false with `error` when the file is damaged.
    bool refresh(int fd, const Stamp& stamp, std::string& error);
    // Opens the file, refreshes the index and reads the entry's value text.
    bool entryText(const std::filesystem::path& file, const std::string& key, std::string& text, bool& found,
                   std::string& error);

    std::filesystem::path file_;
    Stamp stamp_;
    bool indexed_ = false;
    std::string damage_;  // why the indexed file cannot be read, or empty
    std::unordered_map<std::string, Entry> entries_;
    int wholeReads_ = 0;
};

}  // namespace tessaro
