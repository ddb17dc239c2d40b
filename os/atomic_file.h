// SPDX-License-Identifier: MIT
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
#include <vector>

namespace os {

// Who may read a file that an AtomicFile writes.
enum class FileAccess {
    kKeep,       // a new file as the umask allows; a replaced one keeps its old permissions
    kOwnerOnly,  // 0600, also when the old file allowed more (the stores hold what users type)
};

class AtomicFile {
  public:
    AtomicFile() = default;
    // An uncommitted file is discarded: its temporary file is removed, the target untouched.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside `targetPath`; the folder must exist. False when it
    // cannot be created.
    bool Open(const std::string& targetPath, FileAccess access = FileAccess::kKeep);
    // Appends bytes. After the first failure every later Write and Commit fail.
    bool Write(std::span<const std::uint8_t> bytes);
    bool Write(std::string_view text);
    // Flushes and closes the temporary file, which stays under TempPath() until Commit or
    // Discard: a FileTransaction seals all of its files before it replaces any of them.
    bool Seal();
    // Seals when not sealed yet, then renames over the target. True when the target now holds
    // exactly what was written; false leaves the previous target as it was.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Discard();

    bool IsOpen() const { return fd_ >= 0; }
    // Empty once committed or discarded.
    const std::string& TempPath() const { return temp_; }

  private:
    int fd_ = -1;
    bool failed_ = false;
    bool sealed_ = false;
    std::string target_;
    std::string temp_;
};

// Writes `bytes` as the whole new content of `path` through an AtomicFile.
bool SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                        FileAccess access = FileAccess::kKeep);
bool SaveFileAtomically(const std::string& path, std::string_view text,
                        FileAccess access = FileAccess::kKeep);

// Removes the temporary files that saves of `folder`/`targetName` left when they were killed
// (they are named "." + targetName + ".tmp-..."). Only for a writer that owns the folder
// (the Data folder's lock), as a save running elsewhere would lose its file. The number
// removed.
int RemoveStaleTemporaries(const std::string& folder, const std::string& targetName);

enum class ReadResult {
    kRead,
    kMissing,     // no such file (nor its folder): a store that was never written
    kUnreadable,  // it is there but cannot be opened or read (owned by another user, a folder,
                  // an I/O error): a store that must not be replaced by an empty one
};
// Reads the whole of `path` into `bytes` (empty unless kRead).
ReadResult ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// Writes `bytes`, a damaged file's content as read, to a new file beside it named
// `path` + ".damaged-N" (the first N from 1 that is free), readable by its owner only. Its path,
// or empty when it could not be written.
std::string KeepDamagedCopy(const std::string& path, std::span<const std::uint8_t> bytes);

// Creates `path` as a directory when nothing of that name exists (parents included, mode 0755
// before the umask). True when a directory is there afterwards. A file of that name is left
// alone, and the call is then false.
bool EnsureDirectory(const std::string& path);

}  // namespace os
