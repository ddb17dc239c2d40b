// SPDX-License-Identifier: MIT
#include "device/charge_animation.h"

#include "device/link_messages.h"

namespace device {

ChargeAnimation::ChargeAnimation(os::WindowHandle mainWindow, os::Clock& clock,
                                 std::function<void(int)> showStep)
    : main_(mainWindow), clock_(clock), showStep_(std::move(showStep)) {}

void ChargeAnimation::Start() {
    charging_ = true;
    // While the window is hidden only the flag is set; SetWindowShown starts the timer later.
    if (shown_) os::SetTimer(main_, kTimerChargeAnimation, kChargeAnimationMs);
}

void ChargeAnimation::StartFromZero() {
    step_ = 0;
    Start();
}

void ChargeAnimation::Stop() {
    charging_ = false;
    os::KillTimer(main_, kTimerChargeAnimation);
}

void ChargeAnimation::Tick() {
    if (showStep_) showStep_(step_);
    step_ += kStepPercent;
    if (step_ > 100) step_ = 0;
}

void ChargeAnimation::SetWindowShown(bool shown) {
    // A repeated "hidden" must not move `hiddenAtMs_`, or the steps skipped so far would be lost.
    if (shown == shown_) return;
    shown_ = shown;
    if (!shown) {
        hiddenAtMs_ = clock_.NowMs();
        os::KillTimer(main_, kTimerChargeAnimation);
        return;
    }
    if (!charging_) return;
    // Hidden at step 90 for 300 ms: 10 steps skipped, (45 + 10) % 51 = 4, so the bar goes on at 8,
    // having passed 100 and 0 meanwhile.
    const std::uint64_t skipped = (clock_.NowMs() - hiddenAtMs_) / kChargeAnimationMs;
    step_ =
        static_cast<int>((static_cast<std::uint64_t>(step_ / kStepPercent) + skipped) % kSteps) *
        kStepPercent;
    Tick();
    os::SetTimer(main_, kTimerChargeAnimation, kChargeAnimationMs);
}

}  // namespace device
