// SPDX-License-Identifier: MIT
#include "device/ble_link.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "device/mouse_ids.h"
#include "device/reply_parsers.h"
#include "os/text.h"
#include "os/trace.h"

namespace device {

namespace {

constexpr std::uint32_t kMsgValue = os::kMsgUser + 1;  // values waiting in `handed_`
constexpr std::uint32_t kMsgLost = os::kMsgUser + 2;
constexpr os::WParam kTimerAnswer = 1;

// Bytes 0 of notifications that are neither events nor the read-back answer.
constexpr std::uint8_t kIgnoredA2 = 0xA2, kIgnoredA9 = 0xA9;
constexpr std::size_t kEventSize = 4;

// The four hex digits come out in upper case, which is why Target upper-cases an identifier before
// it searches for this text. Even eight digits would fit the buffer: 6 + 8 characters and the
// terminator take 15 of the 16 bytes.
std::string VidFilter() {
    char text[16];
    std::snprintf(text, sizeof text, "VID&02%04X", static_cast<unsigned>(kBleVendorId));
    return text;
}

std::string PidFilter() {
    char text[16];
    std::snprintf(text, sizeof text, "PID&%04X", static_cast<unsigned>(kBleProductId));
    return text;
}

}  // namespace

BleLink::BleLink(os::GattClient& client, os::MessageQueue& uiQueue, Sink sink)
    : client_(client), sink_(std::move(sink)) {
    // Ties the link's messages and its timer to `uiQueue`: what the stack's thread posts is
    // handled in HandleMessage on the UI thread.
    window_ = os::CreateWindowHandle(this, uiQueue);
}

BleLink::~BleLink() {
    bool subscribed = false;
    {
        // The lock covers only the state. Unsubscribe is called after it is released, because the
        // notification handler takes the same lock and the two could otherwise wait for each
        // other.
        std::lock_guard lock(mutex_);
        subscribed = !subscribed_.empty();
        subscribed_.clear();
    }
    // No sink may run into a link that is gone.
    if (subscribed) client_.Unsubscribe();
    // Goes after the subscription, whose handlers post to this window.
    os::DestroyWindowHandle(window_);
}

// Up only fills in the filters; subscribing is left to Register. Down clears the shared state
// under the lock first, so that Target finds no device from then on, and calls the stack and the
// sink after releasing it.
void BleLink::LinkChanged(bool up) {
    bool subscribed = false;
    bool waiting = false;
    {
        std::lock_guard lock(mutex_);
        if (up) {
            vidFilter_ = VidFilter();
            pidFilter_ = PidFilter();
            return;
        }
        vidFilter_.clear();
        pidFilter_.clear();
        devices_.clear();
        subscribed = !subscribed_.empty();
        subscribed_.clear();
        // Read before the two lines below clear it. A read-back counts as waiting whether its
        // query was written or still waits for the subscription, and either kind is told once that
        // no answer comes.
        waiting = awaitingAnswer_ || !pendingQuery_.empty();
        awaitingAnswer_ = false;
        pendingQuery_.clear();
    }
    if (subscribed && client_.Unsubscribe()) os::Trace("BluetoothGATTUnregisterEvent Success\n");
    os::KillTimer(window_, kTimerAnswer);
    if (waiting) EndWithoutAnswer();
}

bool BleLink::Registered() const {
    std::lock_guard lock(mutex_);
    return !subscribed_.empty();
}

void BleLink::RefreshDevices() {
    // The stack is asked without the lock, so that neither its own thread nor the other callers
    // wait for the enumeration; just the finished list is swapped in under it.
    std::vector<os::GattDevice> found = client_.PresentDevices();
    if (found.size() > kBleDeviceLimit) found.resize(kBleDeviceLimit);
    os::Trace("m_iBleNum = %d\n", static_cast<int>(found.size()));
    std::lock_guard lock(mutex_);
    devices_ = std::move(found);
}

os::GattDevice BleLink::Target() {
    // The first pass searches the list at hand, the second a fresh one. The lock is released in
    // between because RefreshDevices takes it, so the filters are checked again in case the link
    // went down meanwhile.
    for (int pass = 0; pass < 2; ++pass) {
        {
            std::lock_guard lock(mutex_);
            // Both filters must be there: with the link down nothing is looked up.
            if (vidFilter_.empty() || pidFilter_.empty()) return {};
            for (const os::GattDevice& d : devices_) {
                const std::string id = os::UpperCase(d.identifier);
                if (id.find(vidFilter_) != std::string::npos &&
                    id.find(pidFilter_) != std::string::npos)
                    return d;
            }
        }
        if (pass == 0) RefreshDevices();
    }
    return {};
}

bool BleLink::Register() {
    {
        std::lock_guard lock(mutex_);
        if (vidFilter_.empty()) return false;
    }
    // Refreshed even when the old list holds a match, so that the subscription does not go to a
    // device that is no longer present.
    RefreshDevices();
    const os::GattDevice target = Target();
    bool subscribed = false;
    if (!target.id.empty()) {
        // The stack's thread only copies the value and wakes the UI thread.
        subscribed = client_.Subscribe(
            target.id, kBleNotifyUuid,
            [this](std::vector<std::uint8_t> value) {
                {
                    std::lock_guard lock(mutex_);
                    handed_.push_back(std::move(value));
                }
                os::PostMessage(window_, kMsgValue, 0, 0);
            },
            [this] { os::PostMessage(window_, kMsgLost, 0, 0); });
        os::Trace("Setting Notification for ServiceHandle %d\n", subscribed ? 1 : 0);
    }
    std::vector<std::uint8_t> query;
    {
        std::lock_guard lock(mutex_);
        if (!subscribed) return false;  // a waiting query waits for the next try
        // Set only after Subscribe has returned, yet a value that arrives before this is not
        // dropped by OnValue: its handler only posts, and the UI thread, busy here, handles the
        // message afterwards.
        subscribed_ = target.id;
        query.swap(pendingQuery_);
    }
    // Outside the block above, as WriteQuery takes the lock itself. StartReadBack has long
    // returned true for this query, so a failed write can be told only through the sink. The
    // result stays true: it speaks of the subscription, not of the query.
    if (!query.empty() && !WriteQuery(query)) EndWithoutAnswer();
    return true;
}

bool BleLink::WriteValue(std::span<const std::uint8_t> value) {
    const os::GattDevice target = Target();
    if (target.id.empty()) return false;
    const bool written = client_.Write(target.id, kBleWriteUuid, value);
    os::Trace(written ? "Write Success!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n"
                      : "Write fail!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
    return written;
}

bool BleLink::StartReadBack(std::span<const std::uint8_t> query) {
    {
        std::lock_guard lock(mutex_);
        if (vidFilter_.empty()) return false;
        // An answer sent before the subscription is in place would be lost: the query waits,
        // through the tries of the subscription, for as long as an answer would be waited for.
        if (subscribed_.empty()) {
            // Copied, since the span's bytes belong to the caller. A query that already waits is
            // replaced, and the timer starts anew. The true below means accepted, not written.
            pendingQuery_.assign(query.begin(), query.end());
            os::SetTimer(window_, kTimerAnswer, kBleAnswerTimeoutMs);
            return true;
        }
    }
    return WriteQuery(query);
}

// Marks the wait and starts the timer before it writes, and takes both back when the write fails.
// It does not call the sink then: the caller decides, StartReadBack by returning false, Register
// by EndWithoutAnswer.
bool BleLink::WriteQuery(std::span<const std::uint8_t> query) {
    {
        std::lock_guard lock(mutex_);
        awaitingAnswer_ = true;
    }
    // Started before the write, so that an answer that comes at once finds it running.
    os::SetTimer(window_, kTimerAnswer, kBleAnswerTimeoutMs);
    if (WriteValue(query)) return true;
    os::KillTimer(window_, kTimerAnswer);
    std::lock_guard lock(mutex_);
    awaitingAnswer_ = false;
    return false;
}

void BleLink::EndWithoutAnswer() {
    if (sink_.noAnswer) sink_.noAnswer();
}

os::LResult BleLink::HandleMessage(std::uint32_t message, os::WParam wParam, os::LParam) {
    if (message == kMsgValue) {
        std::deque<std::vector<std::uint8_t>> taken;
        {
            std::lock_guard lock(mutex_);
            // Takes the whole queue at once. With three values queued and three messages posted,
            // the first message handles all three in order and the others find nothing. OnValue
            // then runs without the lock, which it takes itself.
            taken.swap(handed_);
        }
        for (const auto& value : taken) OnValue(value);
    } else if (message == kMsgLost) {
        bool was = false;
        {
            std::lock_guard lock(mutex_);
            was = !subscribed_.empty();
            subscribed_.clear();
        }
        // Only the first loss of a subscription is told: a second message, or one that arrives
        // after LinkChanged(false), finds `subscribed_` empty.
        if (was && sink_.lost) sink_.lost();
    } else if (message == os::kMsgTimer && wParam == kTimerAnswer) {
        os::KillTimer(window_, kTimerAnswer);
        bool waiting = false;
        {
            std::lock_guard lock(mutex_);
            // The exchange stands on the left of the || so that the flag is cleared in either
            // case. A timer message still queued after the answer came finds both empty and
            // reports nothing.
            waiting = std::exchange(awaitingAnswer_, false) || !pendingQuery_.empty();
            pendingQuery_.clear();
        }
        if (waiting) {
            os::Trace("ReadBack: no answer over Bluetooth in %u ms\n", kBleAnswerTimeoutMs);
            EndWithoutAnswer();
        }
    }
    return 0;
}

void BleLink::OnValue(const std::vector<std::uint8_t>& value) {
    {
        // A value that arrives after the link went down belongs to a subscription that ended.
        std::lock_guard lock(mutex_);
        if (subscribed_.empty()) return;
    }
    if (value.empty()) {
        os::Trace("datasize 0\n");
        return;
    }
    const std::uint8_t first = value[0];
    if (first == kBleAnswerId) {
        os::KillTimer(window_, kTimerAnswer);
        {
            std::lock_guard lock(mutex_);
            awaitingAnswer_ = false;
        }
        if (sink_.answer) sink_.answer(value);
        return;
    }
    if (first == kIgnoredA2 || first == kIgnoredA9) return;
    std::uint8_t b[kEventSize] = {};
    // A short value is filled up with zeros: 34 12 gives event 0x1234 and value 0, while 34 12 78
    // 56 gives 0x1234 and 0x5678. Bytes past the fourth are ignored.
    for (std::size_t i = 0; i < kEventSize && i < value.size(); ++i) b[i] = value[i];
    const auto event = static_cast<std::uint16_t>(b[1] << 8 | b[0]);
    const auto word = static_cast<std::uint16_t>(b[3] << 8 | b[2]);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    os::Trace("dwLeft = %04x, dwRight = %04x, %d:%d:%d\n", event, word, local.tm_hour, local.tm_min,
              local.tm_sec);
    if (sink_.notification) sink_.notification(event, word);
}

}  // namespace device
