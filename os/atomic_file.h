// All-or-nothing replacement of a file. The new content goes to a temporary file in the same
// folder, is flushed to disk and then renamed over the target, so that a reader (or the next
// start after a crash or a full disk) sees either the whole old file or the whole new one.
//
// Threads: one AtomicFile is used by one thread at a time; distinct targets are independent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace os {

class AtomicFile {
  public:
    AtomicFile() = default;
    // An uncommitted file is discarded: its temporary file is removed, the target untouched.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside `targetPath`; the folder must exist. False when it
    // cannot be created.
    bool Open(const std::string& targetPath);
    // Appends bytes. After the first failure every later Write and Commit fail.
    bool Write(std::span<const std::uint8_t> bytes);
    bool Write(std::string_view text);
    // Flushes, closes and renames over the target. True when the target now holds exactly
    // what was written; false leaves the previous target as it was.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Discard();

    bool IsOpen() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    bool failed_ = false;
    std::string target_;
    std::string temp_;
};

// Writes `bytes` as the whole new content of `path` through an AtomicFile.
bool SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
bool SaveFileAtomically(const std::string& path, std::string_view text);

// Creates `path` as a directory when nothing of that name exists (parents included, mode 0755
// before the umask). True when a directory is there afterwards. A file of that name is left
// alone, and the call is then false.
bool EnsureDirectory(const std::string& path);

}  // namespace os
