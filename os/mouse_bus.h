// SPDX-License-Identifier: MIT
// The running program's state and two of its commands for other programs of the session: the
// window library's implementation serves them on the session bus (org.varok.Varok); without
// one, or without a bus, nothing is served and nothing fails. The program publishes its state
// where it learns of a change; the implementation tells its peers only what differs from what
// it told them last, so publishing the same state again costs nothing.
//
// Threads: UI thread only; the handlers run on it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace os {

struct MouseBusState {
    std::vector<std::string> profiles;  // names, by index; UTF-8
    int currentProfile = -1;            // 0-based; -1 before the stores are in
    int battery = -1;                   // percent; -1 when unknown
    bool charging = false;
    std::vector<std::string> routes;  // the links up, by the names varokctl prints
    int dpiStage = 0;                 // 1-based; 0 before the stores are in
    int dpi = 0;                      // of that stage
    bool operator==(const MouseBusState&) const = default;
};

enum class MouseBusError { kNone, kOutOfRange, kNoMouse, kNoSuchProfile };

struct MouseBusAnswer {
    MouseBusError error = MouseBusError::kNone;
    std::string message;  // for the caller, when error is not kNone
};

struct MouseBusHandlers {
    std::function<MouseBusAnswer(int index)> selectProfile;
    std::function<MouseBusAnswer(int stage, int dpi)> setDpi;
};

class MouseBus {
  public:
    virtual ~MouseBus() = default;
    // From now on the commands go to `handlers`, which must outlive Withdraw.
    virtual void Serve(MouseBusHandlers handlers) = 0;
    virtual void Publish(const MouseBusState& state) = 0;
    // Peers are served no more; the handlers are forgotten.
    virtual void Withdraw() = 0;
};

// The implementation in use; one that serves nothing while none is set.
MouseBus& CurrentMouseBus();
// Not owned; nullptr goes back to serving nothing.
void SetMouseBus(MouseBus* bus);

}  // namespace os
