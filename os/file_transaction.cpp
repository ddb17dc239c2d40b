// SPDX-License-Identifier: MIT
#include "os/file_transaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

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
        const std::string temp = files_[i]->TempPath().substr(folder_.size());
        journal += temp + "\t" + names_[i] + "\n";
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
    std::ifstream in(journalPath, std::ios::binary);
    if (in) {
        std::string line;
        while (std::getline(in, line)) {
            const auto tab = line.find('\t');
            if (tab == std::string::npos) continue;
            const std::string temp = line.substr(0, tab);
            const std::string target = line.substr(tab + 1);
            if (!PlainName(temp) || !PlainName(target) || !TempBelongsTo(temp, target)) continue;
            struct stat st {};
            // Renamed already before the kill: nothing left to do for it.
            if (::lstat((folder + temp).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            if (::rename((folder + temp).c_str(), (folder + target).c_str()) == 0) {
                Trace("FileTransaction: finished the save of %s\n", target.c_str());
                finished = true;
            }
        }
        in.close();
        SyncFolder(folder);
        ::unlink(journalPath.c_str());
    }
    RemoveStaleTemporaries(folder, kTransactionJournal);
    for (const std::string& target : targets) RemoveStaleTemporaries(folder, target);
    return finished;
}

}  // namespace os
