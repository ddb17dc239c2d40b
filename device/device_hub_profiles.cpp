// SPDX-License-Identifier: MIT
// The device hub's edits of the profile list (see device_hub.h).
#include <algorithm>
#include <utility>

#include "device/device_hub.h"

namespace device {

bool DeviceHub::SelectProfile(std::size_t index) {
    std::lock_guard lock(state_.mutex);
    if (index >= profiles_.size()) return false;
    SelectLocked(index);
    return true;
}

void DeviceHub::SelectLocked(std::size_t index) {
    // It is edited in place from now on: not the record a save under way reads.
    WritableLocked(index);
    currentIndex_ = index;
    header_.currentIndex = static_cast<std::int32_t>(index);
    state_.current = profiles_[index].get();
    state_.writeAll = true;
}

std::size_t DeviceHub::AddProfile(std::u16string_view name) {
    auto profile = std::make_unique<model::ProfileSettings>();
    profile->ResetToFactory();
    profile->SetName(name);
    std::lock_guard lock(state_.mutex);
    profiles_.push_back(std::move(profile));
    ids_.push_back(++lastId_);
    const std::size_t index = profiles_.size() - 1;
    SelectLocked(index);
    return index;
}

bool DeviceHub::DeleteCurrentProfile() {
    return DeleteProfile(CurrentProfileId()) == ProfileEdit::kCurrent;
}

DeviceHub::ProfileEdit DeviceHub::DeleteProfile(ProfileId id) {
    std::lock_guard lock(state_.mutex);
    const std::size_t index = IndexOfLocked(id);
    if (index == profiles_.size()) return ProfileEdit::kGone;
    if (profiles_.size() <= 1) return ProfileEdit::kRefused;
    RetireLocked(std::move(profiles_[index]));
    const auto at = static_cast<std::ptrdiff_t>(index);
    profiles_.erase(profiles_.begin() + at);
    ids_.erase(ids_.begin() + at);
    listChanged_ = true;
    if (index != currentIndex_) {
        // The current record stays, and stays on the mouse; only its place moves.
        if (index < currentIndex_) --currentIndex_;
        header_.currentIndex = static_cast<std::int32_t>(currentIndex_);
        return ProfileEdit::kOther;
    }
    // The removed record was the current one; the one that takes its place becomes current.
    state_.current = nullptr;
    SelectLocked(std::min(index, profiles_.size() - 1));
    return ProfileEdit::kCurrent;
}

bool DeviceHub::RenameCurrentProfile(std::u16string_view name) {
    {
        std::lock_guard lock(state_.mutex);
        if (state_.current == nullptr) return false;
        state_.current->SetName(name);
    }
    return SaveProfiles();
}

model::ProfileStore::ImportResult DeviceHub::ImportProfile(const std::string& path) {
    model::ProfileSettings profile;
    if (!model::ProfileStore::ReadProfileFile(path, profile)) return {};
    return ImportProfileRecord(profile);
}

model::ProfileStore::ImportResult DeviceHub::ImportProfileRecord(
    const model::ProfileSettings& profile) {
    // Both files are written before the new profile and its macros count, so that a kill or a
    // full disk leaves no macro that no profile uses. The save lock is held throughout: no
    // copy of the list taken meanwhile may reach pro.data before the import or without it.
    std::lock_guard save(saveMutex_);
    SaveSnapshot staged;
    std::unique_ptr<model::ProfileSettings> added;
    std::uint64_t takenBefore = 0;
    const std::size_t macrosBefore = macros_.Size();
    model::ProfileStore::ImportResult result;
    {
        std::lock_guard lock(state_.mutex);
        if (!storesLoaded_) return {};
        // Named against the list itself and taken out of it again: it counts once both stores
        // hold it. The other records are written from the list, as a save writes them.
        result = model::ProfileStore::AppendProfile(profile, profiles_, macros_);
        if (!result.imported) return result;
        added = std::move(profiles_.back());
        profiles_.pop_back();
        TakeRecordsLocked(staged);
        takenBefore = saveTaken_;
    }
    staged.records.push_back(added.get());
    staged.header.currentIndex = static_cast<std::int32_t>(result.profileIndex);
    const bool saved = store_.SaveStores(staged.records, staged.header, macros_);
    staged = {};
    bool overtaken = false;
    {
        std::lock_guard lock(state_.mutex);
        ReleaseRecordsLocked();
        if (saved) {
            profiles_.push_back(std::move(added));
            ids_.push_back(++lastId_);
            listChanged_ = true;
            currentIndex_ = profiles_.size() - 1;
            header_.currentIndex = static_cast<std::int32_t>(currentIndex_);
            state_.current = profiles_[currentIndex_].get();
            state_.writeAll = true;
            result.profileIndex = currentIndex_;
            // A save that copied the list meanwhile waits for this lock and would write it
            // without the import; it is outdated by this one.
            overtaken = saveTaken_ != takenBefore;
            saveWritten_ = ++saveTaken_;
        }
    }
    if (!saved) {
        while (macros_.Size() > macrosBefore) macros_.RemoveAt(macros_.Size() - 1);
        return {};
    }
    // What changed while both stores were written is saved over them, the import included.
    if (overtaken) WriteLatestLocked();
    return result;
}

DeviceHub::ProfileEdit DeviceHub::RestoreProfile(ProfileId id) {
    return EditProfile(id, [this](model::ProfileSettings& p) {
        p.ResetToFactory();
        // The profile on the mouse is written whole at the next apply.
        if (&p == state_.current) state_.writeAll = true;
        return true;
    });
}

DeviceHub::ProfileId DeviceHub::CurrentProfileId() const {
    return state_.current != nullptr && currentIndex_ < ids_.size() ? ids_[currentIndex_] : 0;
}

std::size_t DeviceHub::IndexOfLocked(ProfileId id) const {
    const auto at = std::find(ids_.begin(), ids_.end(), id);
    const auto index = static_cast<std::size_t>(at - ids_.begin());
    return id != 0 && index < profiles_.size() ? index : profiles_.size();
}

bool DeviceHub::CopyProfile(ProfileId id, model::ProfileSettings& out) {
    std::lock_guard lock(state_.mutex);
    const std::size_t index = IndexOfLocked(id);
    if (index == profiles_.size()) return false;
    out = *profiles_[index];
    return true;
}

DeviceHub::ProfileEdit DeviceHub::EditProfile(
    ProfileId id, const std::function<bool(model::ProfileSettings&)>& edit) {
    std::lock_guard lock(state_.mutex);
    const std::size_t index = IndexOfLocked(id);
    if (index == profiles_.size()) return ProfileEdit::kGone;
    if (!edit(WritableLocked(index))) return ProfileEdit::kRefused;
    return index == currentIndex_ ? ProfileEdit::kCurrent : ProfileEdit::kOther;
}

DeviceHub::MacroRebind DeviceHub::RebindMacroButtons() {
    constexpr std::size_t kMenuButtons = 12;
    MacroRebind result;
    std::lock_guard lock(state_.mutex);
    for (std::size_t p = 0; p < profiles_.size(); ++p) {
        const auto& buttons = profiles_[p]->buttons;
        if (std::none_of(
                buttons.begin(), buttons.begin() + kMenuButtons,
                [](const model::ButtonSlot& b) { return b.function == model::kFunctionMacro; }))
            continue;
        model::ProfileSettings& profile = WritableLocked(p);
        for (std::size_t k = 0; k < kMenuButtons; ++k) {
            model::ButtonSlot& slot = profile.buttons[k];
            // The macro fields of a button that has since been given another function are no
            // binding: the user's later choice must not follow the macro list.
            if (slot.function != model::kFunctionMacro) continue;
            if (&profile == state_.current) result.currentVisited = true;
            const std::u16string name = model::FixedText(slot.macroName);
            int index = -1;
            macros_.FindMacro(name, 0, {}, index);
            if (index >= 0) {
                const macro::MacroRecord& found = macros_.At(static_cast<std::size_t>(index));
                slot.macroActionCount = static_cast<std::uint16_t>(found.ValidActionCount());
                model::SetFixedText(slot.macroName, found.Name());
                slot.macroActions = found.actions;
            } else {
                model::ButtonSlot unbound;
                unbound.function = model::kDefaultFunctions[k];
                unbound.macroIndex = -1;
                slot = unbound;
                result.reset.push_back({p, k});
            }
        }
    }
    return result;
}

}  // namespace device
