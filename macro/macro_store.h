// SPDX-License-Identifier: MIT
// The ordered list of macros and its file, <Data>/rv_5/macro.data: the records' 3096-byte
// images back to back, no header, no count. A macro's position is its index, which button
// slots refer to. Names are unique without regard to case.
//
// Loading bounds every record's actionCount to 0-190, so that no reader of the steps runs
// past them whatever a damaged file says. A file whose length is no whole number of records
// is first kept as it was, as "macro.data.damaged-N" beside it. A file that is there but
// cannot be read is never saved over: the store stays empty and every save fails until a
// later load succeeds. Saves are all or nothing (a failed save leaves the previous file and
// the store in memory as they were) and leave the file readable by its owner only: recorded
// macros hold what the user typed.
//
// Threads: UI thread only.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "macro/macro_record.h"
#include "os/atomic_file.h"

namespace macro {

inline constexpr char kStoreFolder[] = "rv_5";
inline constexpr char kMacroStoreFile[] = "macro.data";
inline constexpr char kMacroFilterName[] = "Macro File";
inline constexpr char kMacroFilterPatterns[] = "*.macro;*.MACRO";
inline constexpr char kMacroExtension[] = "macro";

class MacroStore {
  public:
    // `dataFolder`: the Data folder; a '/' is added when a non-empty one lacks it.
    explicit MacroStore(std::string dataFolder);

    std::string FilePath() const;
    const std::string& DataFolder() const { return dataFolder_; }

    // Empties the store and fills it from the file. A final record that the file cuts short
    // is kept with its missing bytes zero. False when the file is missing or unreadable (the
    // store is then empty).
    bool LoadMacros();
    // The same for a tool that only looks: no copy of a damaged file is kept.
    bool ReadMacros();
    // Writes every record in order, creating the folder "rv_5" when needed. False, with the
    // file untouched, after a load found it unreadable.
    bool SaveMacros() const;
    // Writes every record's bytes into `file` (a save that a FileTransaction commits).
    bool WriteMacros(os::AtomicFile& file) const;

    // Whether the last load found the file there but unreadable, and the damaged file's copy
    // that it kept (empty when none).
    bool Unreadable() const { return unreadable_; }
    const std::string& KeptAside() const { return keptAside_; }

    std::size_t Size() const { return records_.size(); }
    bool Empty() const { return records_.empty(); }
    // `index` < Size(). References stay valid until that record is removed.
    MacroRecord& At(std::size_t index) { return *records_[index]; }
    const MacroRecord& At(std::size_t index) const { return *records_[index]; }

    bool NameExists(std::u16string_view name) const;
    // `wanted` when no macro bears it, else the first free "%s_%d"; at most 23 characters.
    std::u16string UniqueName(std::u16string_view wanted) const;

    // A new empty macro named `addMacroText` (the language text of "add_macro_text")
    // followed by Size() + 1, made unique; appended, then the store is saved.
    MacroRecord& AddMacro(std::u16string_view addMacroText);
    // Appends a record as it is (its name is the caller's business); no save.
    MacroRecord& Append(const MacroRecord& record);
    // Removes and frees the macro at `index`; later macros move up. False when out of range.
    bool RemoveAt(std::size_t index);

    // The first macro named `name` (without regard to case) sets `index`; true only when its
    // actionCount equals `actionCount` and its first steps equal `actions`. No such macro:
    // false with `index` unchanged.
    bool FindMacro(std::u16string_view name, int actionCount, std::span<const MacroAction> actions,
                   int& index) const;

    // Reads a .macro file, makes its name unique, appends it and saves the store. The new
    // index, or -1 with nothing changed when the file cannot be read, or is refused: shorter
    // than one record, or a record that MacroRecord::Problem finds unfit (`refused`, when
    // given, then says why; it is empty when the file could not be read).
    int ImportMacroFromFile(const std::string& path, std::string* refused = nullptr);
    // Writes the record's 3096 bytes as they are, all or nothing.
    static bool ExportMacroToFile(const MacroRecord& record, const std::string& path);

  private:
    bool Load(bool keepDamagedCopy);

    std::string dataFolder_;
    std::vector<std::unique_ptr<MacroRecord>> records_;
    bool unreadable_ = false;
    std::string keptAside_;
};

}  // namespace macro
