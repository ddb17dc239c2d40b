#include "os/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "os/trace.h"

namespace os {

namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string TempNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u", static_cast<long>(getpid()),
                  counter.fetch_add(1));
    return folder + "." + base + suffix;
}

}  // namespace

AtomicFile::~AtomicFile() {
    Discard();
}

bool AtomicFile::Open(const std::string& targetPath) {
    Discard();
    failed_ = false;
    target_ = targetPath;
    // O_EXCL: a leftover or planted file of the same name is never written through.
    for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
        temp_ = TempNameFor(targetPath);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        Trace("AtomicFile: cannot create %s (errno %d)\n", temp_.c_str(), errno);
        temp_.clear();
        return false;
    }
    // Keep the permissions a user gave the old file.
    struct stat old {};
    if (::stat(targetPath.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        (void)::fchmod(fd_, old.st_mode & 07777);
    }
    return true;
}

bool AtomicFile::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0 || failed_) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Trace("AtomicFile: write to %s failed (errno %d)\n", temp_.c_str(), errno);
            failed_ = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::Write(std::string_view text) {
    return Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                               text.size()));
}

bool AtomicFile::Commit() {
    if (fd_ < 0) return false;
    if (failed_ || ::fsync(fd_) != 0) {
        Discard();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        Trace("AtomicFile: cannot replace %s (errno %d)\n", target_.c_str(), errno);
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    // The rename itself is durable only once the folder is flushed.
    const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    AtomicFile file;
    return file.Open(path) && file.Write(bytes) && file.Commit();
}

bool SaveFileAtomically(const std::string& path, std::string_view text) {
    AtomicFile file;
    return file.Open(path) && file.Write(text) && file.Commit();
}

bool EnsureDirectory(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    if (slash != std::string::npos && slash > 0 && !EnsureDirectory(trimmed.substr(0, slash))) {
        return false;
    }
    if (::mkdir(trimmed.c_str(), 0755) == 0 || errno == EEXIST) {
        return ::stat(trimmed.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return false;
}

}  // namespace os
