// SPDX-License-Identifier: MIT
// One writer per Data folder: an advisory lock (flock) on a file in the folder. The program
// holds it for its whole run; varokctl takes it for a read-modify-write of a store when no
// program owns the folder. The lock goes with the process, so a crash never leaves it taken.
//
// A program that holds the lock writes into the lock file that it is one, and the runtime
// folder of its socket: a second program on the same Data folder finds the first through it
// even when the two were given different runtime folders. Whoever takes the lock empties the
// file first, so that what a holder that was killed wrote is never read as current.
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

    // While locked: records in the lock file that a program holds it, with the folder of its
    // socket (empty when it has none). False when it could not be written.
    bool RecordProgram(const std::string& runtimeFolder);
    // While another holds the lock: true when that holder is a program, and `runtimeFolder`
    // then holds the folder it recorded (empty when it has no socket). False for a holder that
    // recorded nothing (varokctl, or a program in the moment before it writes its record).
    bool HeldByProgram(std::string& runtimeFolder) const;
    bool IsLocked() const { return fd_ >= 0; }
    const std::string& LockPath() const { return path_; }

  private:
    std::string folder_;
    std::string path_;
    int fd_ = -1;
    bool recorded_ = false;
};

}  // namespace os
