// SPDX-License-Identifier: MIT
#include "os/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "os/atomic_file.h"

namespace os {

DataFolderLock::DataFolderLock(std::string dataFolder) : folder_(std::move(dataFolder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_.push_back('/');
    path_ = folder_ + kDataFolderLockFile;
}

DataFolderLock::~DataFolderLock() {
    Unlock();
}

DataFolderLock::Result DataFolderLock::TryLock() {
    if (fd_ >= 0) return Result::kLocked;
    if (!EnsureDirectory(folder_)) return Result::kFailed;
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::kFailed;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return Result::kLocked;
    }
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? Result::kHeld : Result::kFailed;
}

void DataFolderLock::Unlock() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace os
