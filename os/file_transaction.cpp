// SPDX-License-Identifier: MIT
#include "os/file_transaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "os/trace.h"

namespace os {

namespace {

// A name the journal may hold: a plain entry of the folder, never a path out of it.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\t\n") == std::string::npos;
}

// The journal only ever names a save's own temporary file for its target.
bool TempBelongsTo(const std::string& temp, const std::string& target) {
    const std::string prefix = "." + target + ".tmp-";
    return temp.size() > prefix.size() && temp.compare(0, prefix.size(), prefix) == 0;
}

// A path's folder (with its '/') and its last name.
std::string FolderPart(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}
std::string NamePart(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// A line of the journal for a target that a link of the folder points to elsewhere: both
// paths whole, in one folder, and the temporary file one this user made.
bool LinkedEntry(const std::string& temp, const std::string& target) {
    if (temp.empty() || temp.front() != '/' || target.empty() || target.front() != '/' ||
        temp.find('\t') != std::string::npos || FolderPart(temp) != FolderPart(target) ||
        !PlainName(NamePart(target)) || !TempBelongsTo(NamePart(temp), NamePart(target)))
        return false;
    struct stat st {};
    return ::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

void SyncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    (void)::fsync(dir);
    ::close(dir);
}

}  // namespace

FileTransaction::FileTransaction(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_.push_back('/');
}

FileTransaction::~FileTransaction() = default;

AtomicFile* FileTransaction::Add(const std::string& name, FileAccess access) {
    if (!PlainName(name)) return nullptr;
    auto file = std::make_unique<AtomicFile>();
    if (!file->Open(folder_ + name, access)) return nullptr;
    files_.push_back(std::move(file));
    names_.push_back(name);
    return files_.back().get();
}

bool FileTransaction::Commit() {
    if (files_.empty()) return true;
    std::string journal;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (!files_[i]->Seal()) return false;
        const AtomicFile& file = *files_[i];
        if (file.TargetPath() == folder_ + names_[i]) {
            journal += file.TempPath().substr(folder_.size()) + "\t" + names_[i] + "\n";
        } else {
            // A link of the folder points to the file elsewhere: it is replaced where it is.
            journal += file.TempPath() + "\t" + file.TargetPath() + "\n";
        }
    }
    // From here on the new content is the truth: the journal lets a restart finish the job.
    if (!SaveFileAtomically(folder_ + kTransactionJournal, journal, FileAccess::kOwnerOnly))
        return false;
    bool all = true;
    for (auto& file : files_) all = file->Commit() && all;
    if (!all) {
        Trace("FileTransaction: left %s for the next start\n", kTransactionJournal);
        return false;
    }
    ::unlink((folder_ + kTransactionJournal).c_str());
    SyncFolder(folder_);
    return true;
}

bool FileTransaction::Recover(const std::string& folderIn,
                              const std::vector<std::string>& targets) {
    std::string folder = folderIn;
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    const std::string journalPath = folder + kTransactionJournal;
    bool finished = false;
    std::vector<std::uint8_t> bytes;
    if (!JournalInTheWay(folder).empty()) {
        Trace(
            "FileTransaction: %s is no file; no save of this folder can be made until it is "
            "removed\n",
            journalPath.c_str());
    } else if (ReadWholeFile(journalPath, bytes) == ReadResult::kRead) {
        const std::string text(bytes.begin(), bytes.end());
        std::size_t start = 0;
        while (start < text.size()) {
            auto end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            const auto tab = line.find('\t');
            if (tab == std::string::npos) continue;
            std::string temp = line.substr(0, tab);
            std::string target = line.substr(tab + 1);
            if (PlainName(temp) && PlainName(target) && TempBelongsTo(temp, target)) {
                temp = folder + temp;
                target = folder + target;
            } else if (!LinkedEntry(temp, target)) {
                continue;
            }
            struct stat st {};
            // Renamed already before the kill: nothing left to do for it.
            if (::lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            if (::rename(temp.c_str(), target.c_str()) == 0) {
                Trace("FileTransaction: finished the save of %s\n", target.c_str());
                SyncFolder(FolderPart(target));
                finished = true;
            }
        }
        SyncFolder(folder);
        ::unlink(journalPath.c_str());
    }
    RemoveStaleTemporaries(folder, kTransactionJournal);
    for (const std::string& target : targets) RemoveStaleTemporaries(folder, target);
    return finished;
}

std::string FileTransaction::JournalInTheWay(const std::string& folderIn) {
    std::string path = folderIn;
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path += kTransactionJournal;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return {};
    return path;
}

}  // namespace os
