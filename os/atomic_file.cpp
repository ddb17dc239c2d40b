// SPDX-License-Identifier: MIT
#include "os/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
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

std::string TempPrefixOf(const std::string& name) {
    return "." + name + ".tmp-";
}

std::string TempNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "%ld-%u", static_cast<long>(getpid()),
                  counter.fetch_add(1));
    return folder + TempPrefixOf(base) + suffix;
}

// Links followed at most, as the kernel's own limit; a longer chain is a loop.
constexpr int kMaxLinkHops = 40;

}  // namespace

std::string FileToReplace(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) return at;  // a new file, where the link points
        if (!S_ISLNK(st.st_mode)) {
            if (S_ISREG(st.st_mode) || at == path) return at;
            break;  // a link to something that is no file: the link is replaced, not that
        }
        // Only a link the user made is followed: one that another user put in a folder this
        // process can write (root's run on a user's folder) could point at any file.
        if (st.st_uid != ::geteuid()) break;
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) break;
        to.resize(static_cast<std::size_t>(n));
        at = to.front() == '/' ? to : FolderOf(at) + "/" + to;
    }
    Trace("AtomicFile: %s is a link that is not followed; a save replaces it\n", path.c_str());
    return path;
}

AtomicFile::~AtomicFile() {
    Discard();
}

bool AtomicFile::Open(const std::string& targetPath, FileAccess access) {
    Discard();
    failed_ = false;
    sealed_ = false;
    // The temporary file goes beside the file itself, so that the rename replaces it and
    // leaves a link to it a link.
    target_ = FileToReplace(targetPath);
    // Owner-only files are made so from the start: no other user may open the temporary file
    // before its mode is set and read what is written later.
    const mode_t mode = access == FileAccess::kOwnerOnly ? 0600 : 0666;
    // O_EXCL: a leftover or planted file of the same name is never written through.
    for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
        temp_ = TempNameFor(target_);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        Trace("AtomicFile: cannot create %s (errno %d)\n", temp_.c_str(), errno);
        temp_.clear();
        return false;
    }
    if (access == FileAccess::kOwnerOnly) {
        // Exactly 0600 whatever the umask took away; and an older file that others could read
        // is closed to them by its next save, as nothing of its mode is kept.
        (void)::fchmod(fd_, 0600);
        return true;
    }
    // Keep the permissions a user gave the old file.
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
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

bool AtomicFile::Seal() {
    if (sealed_) return true;
    if (fd_ < 0) return false;
    if (failed_ || ::fsync(fd_) != 0) {
        Discard();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        Trace("AtomicFile: cannot close %s (errno %d)\n", temp_.c_str(), errno);
        Discard();
        return false;
    }
    sealed_ = true;
    return true;
}

bool AtomicFile::Commit() {
    if (!Seal()) return false;
    sealed_ = false;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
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
    sealed_ = false;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                        FileAccess access) {
    AtomicFile file;
    return file.Open(path, access) && file.Write(bytes) && file.Commit();
}

bool SaveFileAtomically(const std::string& path, std::string_view text, FileAccess access) {
    AtomicFile file;
    return file.Open(path, access) && file.Write(text) && file.Commit();
}

ReadResult ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    return ReadFileHead(path, SIZE_MAX, bytes);
}

ReadResult ReadFileHead(const std::string& path, std::size_t limit,
                        std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    // O_NONBLOCK: opening a FIFO to read would wait for a writer, a device node may wait for
    // its device; neither is a file to read, and the caller's thread must not hang on it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::kMissing;
        Trace("cannot open %s (errno %d)\n", path.c_str(), errno);
        return ReadResult::kUnreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A folder of that name is in the way, not missing.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        Trace("cannot read %s: not a regular file\n", path.c_str());
        ::close(fd);
        errno = err;
        return ReadResult::kUnreadable;
    }
    // Room for the whole file at once: a store of 400 profiles is 40 MB, and growing the
    // buffer chunk by chunk would copy it over and over on the way to the first window. The
    // size a file claims is bounded, so that a huge sparse one cannot make it fail here.
    constexpr off_t kReserveLimit = off_t{64} << 20;
    if (st.st_size > 0) {
        const auto claimed = static_cast<std::size_t>(std::min(st.st_size, kReserveLimit));
        bytes.reserve(std::min(claimed, limit));
    }
    std::uint8_t chunk[65536];
    while (bytes.size() < limit) {
        const std::size_t want = std::min(sizeof chunk, limit - bytes.size());
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            Trace("cannot read %s (errno %d)\n", path.c_str(), err);
            ::close(fd);
            bytes.clear();
            errno = err;
            return ReadResult::kUnreadable;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return ReadResult::kRead;
}

std::string KeepDamagedCopy(const std::string& path, std::span<const std::uint8_t> bytes) {
    for (int n = 1; n < 1000; ++n) {
        const std::string copy = path + ".damaged-" + std::to_string(n);
        struct stat st {};
        if (::lstat(copy.c_str(), &st) == 0 || errno != ENOENT) continue;
        if (!SaveFileAtomically(copy, bytes, FileAccess::kOwnerOnly)) return {};
        Trace("kept a copy of the damaged %s as %s\n", path.c_str(), copy.c_str());
        return copy;
    }
    return {};
}

int RemoveStaleTemporaries(const std::string& folder, const std::string& targetName) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    const std::string prefix = TempPrefixOf(targetName);
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        struct stat st {};
        const std::string path = base + name;
        // Only files: a folder or a link of that name is nothing a save made.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    if (removed > 0) Trace("removed %d stale temporary files of %s\n", removed, targetName.c_str());
    return removed;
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
