// SPDX-License-Identifier: MIT
// What the UI thread and the worker thread share: the selected profile, the copy of what the
// mouse is taken to hold, the write-everything flag and the section marks. One lock guards
// them all (and, in the device hub, the profile list they come from).
#pragma once

#include <cstdint>
#include <mutex>

#include "model/profile_settings.h"
#include "model/section_marks.h"

namespace device {

struct DeviceState {
    // Held by the UI thread while a handler changes `*current` or switches it, and by the
    // worker while it snapshots, compares, parses replies into `*current` and stores the copy;
    // never across device or file I/O.
    std::mutex mutex;
    // The selected profile, owned by the hub's profile list; nullptr when the list is empty.
    model::ProfileSettings* current = nullptr;
    model::ProfileSettings deviceCopy;
    bool writeAll = false;
    model::SectionMarks marks;
    // Sections that an apply sent but the mouse did not take (a report not written). The
    // device copy may equal the profile in them, so the next apply writes them regardless.
    model::SectionMarks unwritten;
    // Applies counted as they begin (taking their snapshot), and the last one that ended with
    // whether it wrote every report: a change made now is carried by apply appliesBegun + 1.
    std::uint64_t appliesBegun = 0;
    // An apply request waits in the worker's queue and has not begun: later requests join it
    // rather than queue applies of their own (ApplyWorker::RequestApply).
    bool applyQueued = false;
    std::uint64_t appliesEnded = 0;
    bool lastApplyReached = false;
};

}  // namespace device
