// SPDX-License-Identifier: MIT
#include "drivers/hook/raw_input_capture.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xinput.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "os/trace.h"
#include "os/x11/server_keymap.h"
#include "platform/hook_entry_points.h"

namespace drivers {

namespace {

// X button numbers.
constexpr unsigned kButtonLeft = 1;
constexpr unsigned kButtonMiddle = 2;
constexpr unsigned kButtonRight = 3;
constexpr unsigned kWheelUp = 4;
constexpr unsigned kWheelDown = 5;
constexpr unsigned kWheelLeft = 6;
constexpr unsigned kWheelRight = 7;
constexpr unsigned kButtonBack = 8;
constexpr unsigned kButtonForward = 9;

// X key codes are evdev codes moved up by 8.
constexpr unsigned kKeycodeOffset = 8;

// Raw events of master devices need XInput 2.1 (2.0 sent them for slave devices only).
constexpr std::uint16_t kInputMajor = 2;
constexpr std::uint16_t kInputMinor = 1;

// The event code without the bit that marks an event sent by another client.
constexpr std::uint8_t kEventCodeMask = 0x7F;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_window_t RootOf(xcb_connection_t* connection, int screenNumber) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i) {
        if (i == screenNumber) return it.data->root;
    }
    return XCB_WINDOW_NONE;
}

}  // namespace

bool RawInputCapture::Start() {
    Stop();
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') {
        os::Trace("Hook: no X display, key capture unavailable\n");
        return false;
    }
    // xcb rather than Xlib: a server that goes away is a connection error here, where Xlib
    // would end the process (or, told not to, release its display lock twice).
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    lost_ = false;
    if (xcb_connection_has_error(connection_)) {
        os::Trace("Hook: cannot open the X display, key capture unavailable\n");
        Stop();
        return false;
    }
    if (!Select(RootOf(connection_, screenNumber))) {
        os::Trace("Hook: the X server offers no XInput 2.1 raw events, key capture unavailable\n");
        Stop();
        return false;
    }
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        os::Trace("Hook: no wake-up descriptor, key capture unavailable\n");
        Stop();
        return false;
    }
    // Read now, so that the keys typed after installhook meet the layout in force then.
    layout_ = os::KeyboardLayout::FromSession();
    layoutStale_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

bool RawInputCapture::Select(xcb_window_t root) {
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection_, &xcb_input_id);
    if (root == XCB_WINDOW_NONE || input == nullptr || !input->present) return false;
    inputOpcode_ = input->major_opcode;
    const Reply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
        connection_, xcb_input_xi_query_version(connection_, kInputMajor, kInputMinor), nullptr));
    if (!version || version->major_version < kInputMajor ||
        (version->major_version == kInputMajor && version->minor_version < kInputMinor)) {
        return false;
    }

    // Master devices only: each event once, whichever keyboard or mouse it came from. xcb
    // takes the mask words right behind their header.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{};
    static_assert(sizeof mask == sizeof mask.head + sizeof mask.bits);
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    // Checked: the selection is in force before installhook returns.
    const Reply<xcb_generic_error_t> refused(xcb_request_check(
        connection_, xcb_input_xi_select_events_checked(connection_, root, 1, &mask.head)));
    if (refused) return false;

    // Raw events carry key codes only; what they mean follows the server's keymap and its
    // current group, which the user may switch while the capture runs. Without XKB the
    // layout read at the start holds throughout.
    xkbEvent_ = os::x11::WatchKeymap(connection_);
    return !xcb_connection_has_error(connection_);
}

void RawInputCapture::Stop() {
    if (connection_ == nullptr) return;
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        if (write(wakeFd_, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
            os::Trace("Hook: capture stop signal failed\n");
        }
        thread_.join();
    }
    if (wakeFd_ >= 0) close(wakeFd_);
    wakeFd_ = -1;
    xcb_disconnect(connection_);
    connection_ = nullptr;
}

void RawInputCapture::Run() {
    const int descriptor = xcb_get_file_descriptor(connection_);
    for (;;) {
        HandleQueued();
        if (xcb_connection_has_error(connection_)) {
            lost_ = true;
            break;
        }
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {descriptor, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            lost_ = true;
            break;
        }
        if (fds[0].revents & POLLIN) {
            // What the server reported before the stop was typed while the hook was in; one
            // round trip brings all of it in, and nothing is posted after Stop returns.
            std::free(
                xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
            HandleQueued();
            break;
        }
    }
    if (lost_) os::Trace("Hook: the X connection ended, key capture stopped\n");
}

void RawInputCapture::HandleQueued() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        Handle(*event);
        std::free(event);
    }
}

void RawInputCapture::Handle(const xcb_generic_event_t& event) {
    const std::uint8_t code = event.response_type & kEventCodeMask;
    if (code == XCB_GE_GENERIC) {
        // xcb hands a generic event over whole, at least as long as these headers; every raw
        // event has the key press's layout, with a key code or a button as its detail.
        xcb_input_raw_key_press_event_t raw;
        static_assert(sizeof raw == sizeof(xcb_ge_generic_event_t));
        std::memcpy(&raw, &event, sizeof raw);
        if (raw.extension != inputOpcode_) return;
        switch (raw.event_type) {
            case XCB_INPUT_RAW_KEY_PRESS:
                PostKey(raw.detail, true);
                break;
            case XCB_INPUT_RAW_KEY_RELEASE:
                PostKey(raw.detail, false);
                break;
            case XCB_INPUT_RAW_BUTTON_PRESS:
                PostButton(raw.detail, true);
                break;
            case XCB_INPUT_RAW_BUTTON_RELEASE:
                PostButton(raw.detail, false);
                break;
            default:
                break;
        }
    } else if (os::x11::IsKeymapEvent(event, xkbEvent_)) {
        // A new keymap, another group, or another keyboard behind the core one: read the
        // layout again before the next key. It is read as the server has it then, so a key
        // not yet taken when the user switches once more meets the newer layout.
        layoutStale_ = true;
    }
}

void RawInputCapture::PostKey(unsigned keycode, bool pressed) {
    if (!switches_.keys || keycode < kKeycodeOffset) return;
    if (layoutStale_) {
        layout_ = os::KeyboardLayout::FromSession();
        layoutStale_ = false;
    }
    const std::uint32_t scan = os::KeyboardLayout::EvdevToScanCode(keycode - kKeycodeOffset);
    const std::uint32_t virtualKey = scan != 0 ? layout_->ScanCodeToVirtualKey(scan) : 0;
    // A key with no Windows virtual key (media keys, F13 and up) would become an empty step.
    if (virtualKey == 0) return;
    Post(virtualKey, pressed ? 0 : 1);
}

void RawInputCapture::PostButton(unsigned button, bool pressed) {
    if (!switches_.keys || !switches_.mouse) return;
    switch (button) {
        case kButtonLeft:
            Post(pressed ? platform::kHookLeftDown : platform::kHookLeftUp, 0);
            break;
        case kButtonMiddle:
            Post(pressed ? platform::kHookMiddleDown : platform::kHookMiddleUp, 0);
            break;
        case kButtonRight:
            Post(pressed ? platform::kHookRightDown : platform::kHookRightUp, 0);
            break;
        case kButtonBack:
            Post(pressed ? platform::kHookSideDown : platform::kHookSideUp, 1);
            break;
        case kButtonForward:
            Post(pressed ? platform::kHookSideDown : platform::kHookSideUp, 2);
            break;
        case kWheelUp:
        case kWheelDown:
        case kWheelLeft:
        case kWheelRight:
            // X reports a notch as a press and a release of one button; it is one turn.
            if (!pressed || !switches_.wheel) return;
            if (button == kWheelUp || button == kWheelDown) {
                Post(platform::kHookWheel,
                     button == kWheelUp ? platform::kHookWheelNotch : -platform::kHookWheelNotch);
            } else {
                Post(platform::kHookHorizontalWheel, button == kWheelRight
                                                         ? platform::kHookWheelNotch
                                                         : -platform::kHookWheelNotch);
            }
            break;
        default:
            break;
    }
}

void RawInputCapture::Post(os::WParam wParam, os::LParam lParam) const {
    const os::WindowHandle window = switches_.window.load();
    if (window != 0) os::PostMessage(window, platform::kMsgHookEvent, wParam, lParam);
}

}  // namespace drivers
