// SPDX-License-Identifier: MIT
// All-or-nothing replacement of several files of one folder, such as the two stores that an
// import changes together. Each file is written to its own temporary file first; once all are
// written and flushed, a journal naming them is saved, the temporary files are renamed over
// their targets and the journal is removed. A process killed before the journal exists leaves
// every target as it was; one killed after it leaves the journal, and Recover at the next
// start finishes the renames, so the targets never mix old and new content.
//
// Threads: one transaction is used by one thread at a time. Targets in the folder must have
// one writer (the Data folder's lock), or a save between the journal and the renames would be
// undone by the recovery.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "os/atomic_file.h"

namespace os {

inline constexpr char kTransactionJournal[] = ".transaction";

class FileTransaction {
  public:
    // `folder`: where every target lives (a '/' is added when missing); it must exist.
    explicit FileTransaction(std::string folder);
    // Discards what was not committed: every target stays as it was.
    ~FileTransaction();
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    // The file that will replace `name` (a plain name, no '/'); valid for the life of the
    // transaction. nullptr when its temporary file cannot be made.
    AtomicFile* Add(const std::string& name, FileAccess access = FileAccess::kKeep);
    // Replaces every added target. True when all now hold what was written; false when a file
    // could not be written or the journal not saved, and every target is as it was. (A rename
    // within the folder that fails after the journal was saved, most unlikely, also gives
    // false and leaves the journal to the next Recover.)
    bool Commit();

    // Finishes a transaction that a killed process left behind in `folder`, then removes the
    // stale temporary files of `targets` (see RemoveStaleTemporaries). Run at start by the
    // folder's one writer, before the targets are read. True when a transaction was finished.
    static bool Recover(const std::string& folder, const std::vector<std::string>& targets);

    // The journal's path when something that is no file nor link (a folder) stands there:
    // every Commit in `folder` fails until it is removed, so that the one who can remove it is
    // to be told. Empty otherwise.
    static std::string JournalInTheWay(const std::string& folder);

  private:
    std::string folder_;
    std::vector<std::unique_ptr<AtomicFile>> files_;
    std::vector<std::string> names_;
};

}  // namespace os
