// SPDX-License-Identifier: MIT
// The device hub's loads and saves of the profile store (see device_hub.h).
#include <utility>

#include "device/device_hub.h"
#include "device/link_messages.h"
#include "os/file_transaction.h"
#include "os/trace.h"

namespace device {

DeviceHub::StoreLoad DeviceHub::LoadStores(std::u16string_view addProfileText) {
    // A save killed at the last run: its journal finishes it, its temporary files go.
    os::FileTransaction::Recover(dataFolder_ + macro::kStoreFolder,
                                 {model::kProfileStoreFile, macro::kMacroStoreFile});
    model::ProfileList loaded;
    model::StoreHeader header;
    StoreLoad load;
    load.profiles = store_.LoadStore(loaded, header, addProfileText);
    load.profilesKeptAside = store_.KeptAside();
    macros_.LoadMacros();
    load.macrosUnreadable = macros_.Unreadable();
    load.macrosKeptAside = macros_.KeptAside();
    if (load.AnyUnreadable()) os::Trace("LoadStores: a store cannot be read; it is not saved\n");
    lastLoad_ = load;
    std::lock_guard lock(state_.mutex);
    storesLoaded_ = true;
    // A save that still reads the list of an earlier load keeps its records until it ends.
    if (savesInFlight_ > 0) {
        for (auto& profile : profiles_) retired_.push_back(std::move(profile));
    }
    profiles_ = std::move(loaded);
    ids_.clear();
    for (std::size_t i = 0; i < profiles_.size(); ++i) ids_.push_back(++lastId_);
    header_ = std::move(header);
    currentIndex_ = header_.SelectedIndex(profiles_.size());
    state_.writeAll = true;
    state_.current = profiles_.empty() ? nullptr : profiles_[currentIndex_].get();
    if (state_.current != nullptr) state_.deviceCopy = *state_.current;
    // The file holds what was read, unless the load had to repair or make it.
    listChanged_ = load.profiles != model::ProfileStore::LoadResult::kLoaded;
    savedCurrent_.reset();
    savedCurrentId_ = 0;
    if (state_.current != nullptr) {
        savedCurrent_ = std::make_shared<const model::ProfileSettings>(*state_.current);
        savedCurrentId_ = ids_[currentIndex_];
    }
    return load;
}

model::ProfileSettings& DeviceHub::WritableLocked(std::size_t index) {
    // The current record is edited in place whatever a save does: each save copies it.
    if (savesInFlight_ > 0 && profiles_[index].get() != state_.current) {
        auto fresh = std::make_unique<model::ProfileSettings>(*profiles_[index]);
        if (state_.current == profiles_[index].get()) state_.current = fresh.get();
        retired_.push_back(std::move(profiles_[index]));
        profiles_[index] = std::move(fresh);
    }
    listChanged_ = true;
    return *profiles_[index];
}

void DeviceHub::RetireLocked(std::unique_ptr<model::ProfileSettings> removed) {
    if (savesInFlight_ > 0) retired_.push_back(std::move(removed));
}

bool DeviceHub::SaveDueLocked() const {
    // While a save is under way its outcome is not known: this one must write.
    if (listChanged_ || savesInFlight_ > 0) return true;
    if (state_.current == nullptr) return false;
    return !savedCurrent_ || savedCurrentId_ != CurrentProfileId() ||
           !(*savedCurrent_ == *state_.current);
}

void DeviceHub::TakeRecordsLocked(SaveSnapshot& snapshot) {
    snapshot.records.clear();
    snapshot.records.reserve(profiles_.size() + 1);
    snapshot.current.reset();
    for (const auto& profile : profiles_) {
        if (profile.get() == state_.current) {
            snapshot.current = std::make_shared<const model::ProfileSettings>(*state_.current);
            snapshot.records.push_back(snapshot.current.get());
        } else {
            // Not changed in place while the save reads it (WritableLocked).
            snapshot.records.push_back(profile.get());
        }
    }
    snapshot.header = header_;
    ++savesInFlight_;
}

void DeviceHub::ReleaseRecordsLocked() {
    if (--savesInFlight_ == 0) retired_.clear();
}

void DeviceHub::SnapshotLocked(SaveSnapshot& snapshot) {
    TakeRecordsLocked(snapshot);
    listChanged_ = false;
    savedCurrent_ = snapshot.current;
    savedCurrentId_ = CurrentProfileId();
}

bool DeviceHub::WriteProfilesLocked(model::ProfileRecords records,
                                    const model::StoreHeader& header) {
    return options_.writeProfiles ? options_.writeProfiles(records, header)
                                  : store_.SaveStore(records, header);
}

DeviceHub::SaveEnd DeviceHub::Save(bool fromQueue, bool always) {
    SaveSnapshot snapshot;
    SaveEnd end;
    {
        std::lock_guard lock(state_.mutex);
        if (fromQueue) saveQueued_ = false;
        end.number = ++saveTaken_;
        // An empty list would replace the store that has not been read yet.
        if (!storesLoaded_) return end;
        // The file holds all of it already.
        if (!always && !SaveDueLocked()) {
            end.written = true;
            return end;
        }
        // The current record is copied; the others are written from the list itself.
        SnapshotLocked(snapshot);
    }
    {
        std::lock_guard save(saveMutex_);
        // A copy taken later has been written already: this older one would undo it.
        if (end.number < saveWritten_) {
            end.written = true;
        } else {
            end.written = WriteProfilesLocked(snapshot.records, snapshot.header);
            if (end.written) saveWritten_ = end.number;
        }
    }
    snapshot = {};
    std::lock_guard lock(state_.mutex);
    ReleaseRecordsLocked();
    // What it held is still to be written.
    if (!end.written) listChanged_ = true;
    return end;
}

void DeviceHub::WriteLatestLocked() {
    SaveSnapshot snapshot;
    std::uint64_t number = 0;
    {
        std::lock_guard lock(state_.mutex);
        SnapshotLocked(snapshot);
        number = ++saveTaken_;
    }
    const bool written = WriteProfilesLocked(snapshot.records, snapshot.header);
    if (written) saveWritten_ = number;
    snapshot = {};
    std::lock_guard lock(state_.mutex);
    ReleaseRecordsLocked();
    if (!written) listChanged_ = true;
}

bool DeviceHub::SaveProfiles() {
    const SaveEnd end = Save(false, true);
    // Told on the UI thread, where the waits are kept.
    if (workerHost_) workerHost_->SaveEnded(end.number, end.written);
    return end.written;
}

void DeviceHub::SaveOnWorker() {
    const SaveEnd end = Save(true, false);
    if (workerHost_) workerHost_->SaveEnded(end.number, end.written);
}

void DeviceHub::SaveSoon(std::function<void(bool saved)> done) {
    const os::QueueId queue = WorkerQueue();
    if (queue == 0) {
        const bool saved = SaveProfiles();
        if (done) done(saved);
        return;
    }
    bool post = false;
    {
        std::lock_guard lock(state_.mutex);
        // The next copy taken holds every change made so far.
        if (done) saveWaits_.push_back({saveTaken_ + 1, std::move(done)});
        post = !saveQueued_;
        saveQueued_ = true;
    }
    if (post) os::PostThreadMessage(queue, kMsgWorkerSave, 0, 0);
}

void DeviceHub::OnSaveEnded(std::uint64_t number, bool written) {
    std::vector<SaveWait> settled;
    std::erase_if(saveWaits_, [&](SaveWait& wait) {
        if (wait.save > number) return false;
        settled.push_back(std::move(wait));
        return true;
    });
    for (SaveWait& wait : settled) wait.done(written);
}

void DeviceHub::SaveAtWorkerEnd() {
    // The worker has ended, and with its host the word of the saves it made (it made every
    // one it was asked for): a wait still open learns from a last save whether its change is
    // on disk.
    if (saveWaits_.empty()) return;
    const bool saved = Save(false, false).written;
    for (SaveWait& wait : std::exchange(saveWaits_, {})) wait.done(saved);
}

}  // namespace device
