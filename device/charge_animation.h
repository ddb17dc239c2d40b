// SPDX-License-Identifier: MIT
// The battery bar's charging animation: while the mouse charges, the bar steps through
// 0, 2, ..., 100 and starts again, one step per timer 595 (30 ms) on the main window.
//
// It runs only while the main window is shown. A hidden or minimised window shows nobody the
// bar, and a utility that sits in the tray all day must not wake 33 times a second for it.
// The steps it skipped meanwhile are counted from the clock, so that the moment the window
// shows again the bar is where it would have been, and the timer starts from there.
//
// Ownership: nothing owned; the window handle and clock outlive this.
// Threads: UI thread only (the timer is the main window's).
#pragma once

#include <cstdint>
#include <functional>

#include "os/clock.h"
#include "os/message.h"

namespace device {

class ChargeAnimation {
  public:
    // `showStep` sets the bar (percent).
    ChargeAnimation(os::WindowHandle mainWindow, os::Clock& clock,
                    std::function<void(int percent)> showStep);

    // The mouse charges: the animation goes on from its step (FromZero: from 0), and its timer
    // runs while the window is shown. Restarts the timer's period as SetTimer does.
    void Start();
    void StartFromZero();
    // Not charging (any more): the timer stops; the bar keeps what the caller shows next.
    void Stop();
    // Timer 595: shows the step and moves on.
    void Tick();
    // Whether the main window is shown (visible and not minimised). Shown is assumed until
    // told otherwise.
    void SetWindowShown(bool shown);

    bool Charging() const { return charging_; }
    // The step the next tick shows.
    int Step() const { return step_; }

  private:
    static constexpr int kStepPercent = 2;
    static constexpr int kSteps = 100 / kStepPercent + 1;  // 0, 2, ..., 100

    os::WindowHandle main_;
    os::Clock& clock_;
    std::function<void(int)> showStep_;
    bool charging_ = false;
    bool shown_ = true;
    std::uint64_t hiddenAtMs_ = 0;
    int step_ = 0;
};

}  // namespace device
