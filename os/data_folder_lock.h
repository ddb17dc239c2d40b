// SPDX-License-Identifier: MIT
// One writer per Data folder: an advisory lock (flock) on a file in the folder. The program
// holds it for its whole run; varokctl takes it for a read-modify-write of a store when no
// program owns the folder. The lock goes with the process, so a crash never leaves it taken.
//
// Threads: one object is used by one thread at a time. Two objects of one process on the same
// folder exclude each other as two processes do.
#pragma once

#include <string>

namespace os {

inline constexpr char kDataFolderLockFile[] = ".lock";

class DataFolderLock {
  public:
    enum class Result {
        kLocked,  // this object holds the lock now
        kHeld,    // another holder has it
        kFailed,  // no lock file could be made (the folder cannot be created or written)
    };

    // `dataFolder`: the Data folder (a '/' is added when missing).
    explicit DataFolderLock(std::string dataFolder);
    // Gives the lock up.
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Never waits. Creates the folder and the lock file (mode 0600) when missing.
    Result TryLock();
    void Unlock();
    bool IsLocked() const { return fd_ >= 0; }
    const std::string& LockPath() const { return path_; }

  private:
    std::string folder_;
    std::string path_;
    int fd_ = -1;
};

}  // namespace os
