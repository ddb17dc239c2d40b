// SPDX-License-Identifier: MIT
#include "os/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include "os/atomic_file.h"

namespace os {

namespace {

// The record of a program that holds the lock: this line, then its runtime folder and a line
// end. Anything else (an empty file above all) is a holder that is no program.
constexpr std::string_view kProgramLine = "program\n";
// A folder path and then some: a longer file is nothing this program wrote.
constexpr std::size_t kRecordLimit = 8192;

}  // namespace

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
        recorded_ = false;
        // Whatever a former holder wrote went with it.
        (void)!::ftruncate(fd_, 0);
        return Result::kLocked;
    }
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? Result::kHeld : Result::kFailed;
}

void DataFolderLock::Unlock() {
    if (fd_ < 0) return;
    if (recorded_) (void)!::ftruncate(fd_, 0);
    recorded_ = false;
    ::close(fd_);
    fd_ = -1;
}

bool DataFolderLock::RecordProgram(const std::string& runtimeFolder) {
    if (fd_ < 0 || runtimeFolder.find('\n') != std::string::npos) return false;
    const std::string record = std::string(kProgramLine) + runtimeFolder + "\n";
    if (::ftruncate(fd_, 0) != 0 ||
        ::pwrite(fd_, record.data(), record.size(), 0) != static_cast<ssize_t>(record.size()))
        return false;
    recorded_ = true;
    return true;
}

bool DataFolderLock::HeldByProgram(std::string& runtimeFolder) const {
    runtimeFolder.clear();
    std::vector<std::uint8_t> bytes;
    if (ReadFileHead(path_, kRecordLimit, bytes) != ReadResult::kRead) return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Only a whole record: a holder that is writing it is asked again a moment later.
    if (!text.starts_with(kProgramLine) || !text.ends_with('\n')) return false;
    runtimeFolder = text.substr(kProgramLine.size(), text.size() - kProgramLine.size() - 1);
    return runtimeFolder.find('\n') == std::string::npos;
}

}  // namespace os
