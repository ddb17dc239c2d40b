// SPDX-License-Identifier: MIT
#include "macro/macro_store.h"

#include <algorithm>

#include "macro/unique_name.h"
#include "os/atomic_file.h"
#include "os/trace.h"

namespace macro {

namespace {

// Keeps the macros in memory as separately allocated records and moves them to and from one file.
// Load empties the list, notes whether the file was unreadable, cuts the bytes into records and
// bounds their step counts; SaveMacros consults that note before it writes. AddMacro and
// ImportMacroFromFile settle a unique name, append and save, while Append and RemoveAt change the
// list in memory and leave the save to the caller.
void BoundActionCount(MacroRecord& record) {
    record.actionCount = static_cast<std::int32_t>(record.ValidActionCount());
}

}  // namespace

MacroStore::MacroStore(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {
    // FilePath joins its parts by plain concatenation and relies on this slash. An empty folder
    // stays empty, which gives a path relative to the working directory.
    if (!dataFolder_.empty() && dataFolder_.back() != '/') dataFolder_.push_back('/');
}

std::string MacroStore::FilePath() const {
    return dataFolder_ + kStoreFolder + "/" + kMacroStoreFile;
}

bool MacroStore::LoadMacros() {
    return Load(true);
}

bool MacroStore::ReadMacros() {
    return Load(false);
}

bool MacroStore::Load(bool keepDamagedCopy) {
    records_.clear();
    keptAside_.clear();
    std::vector<std::uint8_t> bytes;
    const os::ReadResult read = os::ReadWholeFile(FilePath(), bytes);
    // A missing file does not count as unreadable: the load fails, yet a later save may create the
    // file.
    unreadable_ = read == os::ReadResult::kUnreadable;
    if (read != os::ReadResult::kRead) return false;
    // The next save writes the cut-short record out in full; what was there is kept first.
    if (keepDamagedCopy && bytes.size() % kMacroRecordSize != 0)
        keptAside_ = os::KeepDamagedCopy(FilePath(), bytes);
    const std::span<const std::uint8_t> all(bytes);
    // 7000 bytes give records at 0, 3096 and 6192, the last one from 808 bytes.
    for (std::size_t at = 0; at < all.size(); at += kMacroRecordSize) {
        auto record = std::make_unique<MacroRecord>(
            MacroRecord::FromBytes(all.subspan(at, std::min(kMacroRecordSize, all.size() - at))));
        BoundActionCount(*record);
        records_.push_back(std::move(record));
    }
    return true;
}

bool MacroStore::WriteMacros(os::AtomicFile& file) const {
    // Neither opens nor commits `file`. After false the caller must not commit, since part of the
    // records may be written already.
    for (const auto& record : records_) {
        if (!file.Write(record->ToBytes())) return false;
    }
    return true;
}

bool MacroStore::SaveMacros() const {
    if (unreadable_) {
        os::Trace("SaveMacros: %s was not readable and is not replaced\n", FilePath().c_str());
        return false;
    }
    if (!os::EnsureDirectory(dataFolder_ + kStoreFolder)) return false;
    os::AtomicFile file;
    // The order of the short circuit matters: Commit runs only once the open and the writes have
    // succeeded.
    return file.Open(FilePath(), os::FileAccess::kOwnerOnly) && WriteMacros(file) && file.Commit();
}

bool MacroStore::NameExists(std::u16string_view name) const {
    return macro::NameExists(records_, name, [](const auto& r) { return r->Name(); });
}

std::u16string MacroStore::UniqueName(std::u16string_view wanted) const {
    // The names are gathered once before the search, as MakeUniqueName may try several candidates
    // against them.
    const auto folded = FoldedNames(records_, [](const auto& r) { return r->Name(); });
    return MakeUniqueName(wanted, kMacroNameChars,
                          [&folded](std::u16string_view n) { return NameTaken(folded, n); });
}

MacroRecord& MacroStore::AddMacro(std::u16string_view addMacroText) {
    // With three macros the number is 4. After a deletion that name may still be in use, which
    // UniqueName then resolves.
    const std::string number = std::to_string(records_.size() + 1);
    std::u16string wanted(addMacroText);
    wanted.append(number.begin(), number.end());
    MacroRecord record;
    record.SetName(UniqueName(wanted));
    MacroRecord& added = Append(record);
    SaveMacros();
    return added;
}

MacroRecord& MacroStore::Append(const MacroRecord& record) {
    records_.push_back(std::make_unique<MacroRecord>(record));
    return *records_.back();
}

bool MacroStore::RemoveAt(std::size_t index) {
    if (index >= records_.size()) return false;
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool MacroStore::FindMacro(std::u16string_view name, int actionCount,
                           std::span<const MacroAction> actions, int& index) const {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const MacroRecord& r = *records_[i];
        if (!os::EqualsIgnoreCase(r.Name(), name)) continue;
        // Set before the steps are compared, so a caller can tell a macro of that name with other
        // steps (false, index set) from no such macro.
        index = static_cast<int>(i);
        if (r.actionCount != actionCount) return false;
        const std::size_t n = r.ValidActionCount();
        // std::equal is given no end for the second range, so it must be known to hold n steps.
        if (actions.size() < n) return false;
        return std::equal(r.actions.begin(), r.actions.begin() + static_cast<std::ptrdiff_t>(n),
                          actions.begin());
    }
    return false;
}

int MacroStore::ImportMacroFromFile(const std::string& path, std::string* refused) {
    if (refused != nullptr) refused->clear();
    std::vector<std::uint8_t> bytes;
    if (os::ReadFileHead(path, kMacroRecordSize, bytes) != os::ReadResult::kRead) return -1;
    // Less than one record is no macro file: a text file would otherwise become a macro of
    // its first bytes, under a name made of them.
    std::string problem;
    if (bytes.size() < kMacroRecordSize) {
        problem = std::to_string(bytes.size()) + " bytes, where a macro file holds " +
                  std::to_string(kMacroRecordSize);
    }
    bytes.resize(kMacroRecordSize);
    MacroRecord record = MacroRecord::FromBytes(bytes);
    // A short file keeps its own message; the zeros it was padded with are not judged.
    if (problem.empty()) problem = record.Problem();
    if (!problem.empty()) {
        os::Trace("ImportMacroFromFile: refused, %s\n", problem.c_str());
        if (refused != nullptr) *refused = problem;
        return -1;
    }
    // The name is settled before the record joins the list, or the record would clash with itself.
    record.SetName(UniqueName(record.Name()));
    Append(record);
    SaveMacros();
    return static_cast<int>(records_.size() - 1);
}

bool MacroStore::ExportMacroToFile(const MacroRecord& record, const std::string& path) {
    return os::SaveFileAtomically(path, record.ToBytes());
}

}  // namespace macro
