// SPDX-License-Identifier: MIT
// A device node read for its input reports beside hidapi's handle on it, and a wait on it that
// has no timeout and that another thread ends at once. hidapi's hidraw backend gives no
// descriptor to wait on, and its blocking read cannot be woken for a stop, so a reader that
// must sleep until a report comes opens the node itself. Each open file of a hidraw node gets
// its own copy of every report, so such a reader takes nothing away from hidapi's handles, nor
// they from it.
//
// Threads: a WakeEvent is raised and cleared from any thread. An InputNode is used by one
// thread at a time: opened by its owner, then read and waited on by one reader, and closed by
// that reader or by the owner once the reader has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace os {

// What ends the waits of a set of readers. Raised, it stays raised, so every wait under way or
// begun later ends at once, until it is cleared.
class WakeEvent {
  public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // False when the system gave it no descriptor (none left): nothing may wait on it then.
    bool IsValid() const { return fd_ >= 0; }
    void Raise();
    void Clear();

  private:
    friend class InputNode;
    int fd_ = -1;
};

class InputNode {
  public:
    enum class Read {
        kReport,   // one report, its length given
        kNothing,  // none waits
        kGone,     // the node was removed or failed: close it
    };
    enum class Wait {
        kReadable,  // a report waits
        kGone,      // the node was removed or failed: read what it still holds, then close it
        kWoken,     // the wake event is raised, or the system refused the wait
    };

    InputNode() = default;
    ~InputNode();
    InputNode(const InputNode&) = delete;
    InputNode& operator=(const InputNode&) = delete;

    // Opens `path` for reading, without blocking reads; a node open before is closed first.
    // False when it cannot be opened (errno says why).
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // One report, without waiting. A report longer than `into` is cut to it, as hidraw cuts
    // it. A closed node has nothing.
    Read ReadReport(std::span<std::uint8_t> into, std::size_t& length);

    // Blocks, with no timeout, until the node has something to read or has gone, or until
    // `wake` is raised, which wins over the node. A closed node waits for `wake` alone. A wait
    // that the system refuses gives kWoken: a reader ends rather than spin.
    Wait WaitReadable(const WakeEvent& wake) const;

  private:
    int fd_ = -1;
};

}  // namespace os
