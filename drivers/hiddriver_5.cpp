// SPDX-License-Identifier: MIT
// The driver library of the cable route: finds and opens the mouse's cable device through
// hidapi, and watches it with a udev monitor and a reader of the device's node of its own.
// Its entry points and their meaning are in platform/driver_entry_points.h; this file keeps
// them exactly to those shapes.
//
// Threads: the entry points may be called from any thread (SetFeature and GetFeature come
// from the program's worker thread, the others from its UI thread). The monitor runs on a
// thread of its own and only posts messages.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <hidapi.h>
#include <libudev.h>

#include "os/message.h"
#include "os/trace.h"
#include "platform/driver_entry_points.h"

namespace {

// Status reports: [report id 3, event low byte = tag 0x67, event high byte, value low, high].
constexpr std::uint8_t kStatusId = 0x03;
constexpr std::uint8_t kLinkedTag = 0x67;
constexpr std::size_t kStatusMinLength = 5;
constexpr std::size_t kReadBuffer = 64;
// Without udev the monitor falls back to looking for the device this often.
constexpr int kPresencePollMs = 1000;

std::atomic<std::uint16_t> gVendorId{0};
std::atomic<std::uint16_t> gProductId{0};

// The feature device: one handle shared by SetFeature and GetFeature.
std::mutex gFeatureMutex;
hid_device* gFeature = nullptr;

// The cable device's configuration interface: the one with a vendor-defined usage page, else
// the first one listed. Empty when the device is not attached.
std::string FindDevicePath() {
    const std::uint16_t vid = gVendorId.load();
    const std::uint16_t pid = gProductId.load();
    if (vid == 0) return {};
    hid_device_info* list = hid_enumerate(vid, pid);
    std::string first, vendor;
    for (hid_device_info* d = list; d != nullptr; d = d->next) {
        if (d->path == nullptr || d->vendor_id != vid || d->product_id != pid) continue;
        if (first.empty()) first = d->path;
        if (vendor.empty() && d->usage_page >= 0xFF00) vendor = d->path;
    }
    hid_free_enumeration(list);
    return vendor.empty() ? first : vendor;
}

class Monitor {
  public:
    Monitor() = default;
    // The library may be unloaded with the monitor still running; its thread must not outlive
    // the code it runs.
    ~Monitor() { Stop(); }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // Everything the monitor sees from the moment this returns is announced: the udev monitor
    // and the first look for the device are made here, before the thread starts.
    bool Start(os::WindowHandle window, std::uint32_t eventMessage, std::uint32_t attachMessage) {
        Stop();
        window_ = window;
        eventMessage_ = eventMessage;
        attachMessage_ = attachMessage;
        stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stopFd_ < 0) return false;
        context_ = udev_new();
        monitor_ = context_ != nullptr ? udev_monitor_new_from_netlink(context_, "udev") : nullptr;
        if (monitor_ != nullptr &&
            (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
             udev_monitor_enable_receiving(monitor_) < 0)) {
            udev_monitor_unref(monitor_);
            monitor_ = nullptr;
        }
        if (monitor_ == nullptr) os::Trace("hiddriver_5: no udev monitor, polling\n");
        path_ = FindDevicePath();
        OpenStatus();
        thread_ = std::thread([this] {
            // Named, so that the thread can be told apart in /proc when its wake-ups are counted.
            pthread_setname_np(pthread_self(), "hiddriver-mon");
            Run();
        });
        return true;
    }

    void Stop() {
        if (!thread_.joinable()) return;
        const std::uint64_t one = 1;
        if (write(stopFd_, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
            os::Trace("hiddriver_5: monitor stop signal failed\n");
        }
        thread_.join();
        close(stopFd_);
        stopFd_ = -1;
    }

  private:
    void Run() {
        udev_monitor* monitor = monitor_;
        for (;;) {
            pollfd fds[3] = {{stopFd_, POLLIN, 0}, {-1, POLLIN, 0}, {statusFd_, POLLIN, 0}};
            if (monitor != nullptr) fds[1].fd = udev_monitor_get_fd(monitor);
            // Every source of work is a descriptor (a negative one is left out), so the
            // thread sleeps until one of them has something; only without udev does it look
            // for the device now and then.
            const int ready = poll(fds, 3, monitor != nullptr ? -1 : kPresencePollMs);
            if (ready < 0 && errno != EINTR) {
                os::Trace("hiddriver_5: monitor poll failed (%d)\n", errno);
                break;
            }
            if (ready > 0 && (fds[0].revents & POLLIN)) break;
            bool recheck = monitor == nullptr && ready == 0;
            if (ready > 0 && (fds[1].revents & POLLIN)) {
                // Any hidraw change may be ours; whether the device is there is asked of
                // hidapi, which also knows which interface is the configuration one.
                while (udev_device* d = udev_monitor_receive_device(monitor)) {
                    udev_device_unref(d);
                    recheck = true;
                }
            }
            if (ready > 0 && fds[2].revents != 0) {
                if (ReadStatus()) recheck = true;
                // A node that hangs up or fails is gone even if a read still says "try
                // again"; left open it would wake the thread on every pass.
                if (statusFd_ >= 0 && (fds[2].revents & (POLLERR | POLLHUP | POLLNVAL))) {
                    CloseStatus();
                    recheck = true;
                }
            }
            if (recheck) Recheck();
        }
        CloseStatus();
        if (monitor_ != nullptr) udev_monitor_unref(monitor_);
        if (context_ != nullptr) udev_unref(context_);
        monitor_ = nullptr;
        context_ = nullptr;
    }

    void Recheck() {
        const std::string now = FindDevicePath();
        if (now == path_ && (now.empty() || statusFd_ >= 0)) return;
        const bool was = !path_.empty();
        CloseStatus();
        path_ = now;
        OpenStatus();
        const bool is = !path_.empty();
        if (was != is) {
            os::PostMessage(window_, attachMessage_, is ? 1 : 0, 0);
        }
    }

    // The status reports are read from the device's node itself, beside hidapi's handles:
    // hidapi has no descriptor to wait on, and each open file of a node gets every report.
    void OpenStatus() {
        if (path_.empty()) return;
        statusFd_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }

    void CloseStatus() {
        if (statusFd_ >= 0) close(statusFd_);
        statusFd_ = -1;
    }

    // Posts the event word of every status report waiting. True when the device stopped
    // answering (its node was removed: a read fails or finds the end), which is a reason to
    // look again whether it is there.
    bool ReadStatus() {
        if (statusFd_ < 0) return false;
        for (;;) {
            std::uint8_t report[kReadBuffer] = {};
            const ssize_t n = read(statusFd_, report, sizeof report);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
            if (n <= 0) {
                CloseStatus();
                return true;
            }
            if (static_cast<std::size_t>(n) < kStatusMinLength || report[0] != kStatusId ||
                report[1] != kLinkedTag) {
                continue;
            }
            const unsigned code = report[1] | (report[2] << 8);
            const unsigned value = report[3] | (report[4] << 8);
            os::PostMessage(window_, eventMessage_, code, static_cast<os::LParam>(value));
        }
    }

    os::WindowHandle window_ = 0;
    std::uint32_t eventMessage_ = 0;
    std::uint32_t attachMessage_ = 0;
    int stopFd_ = -1;
    std::thread thread_;
    udev* context_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    // Monitor thread only.
    std::string path_;
    int statusFd_ = -1;  // the device's node, read by the monitor alone
};

std::mutex gMonitorMutex;
Monitor gMonitor;

}  // namespace

#define VAROK_EXPORT extern "C" __attribute__((visibility("default")))

VAROK_EXPORT std::int32_t Set_VIDPID(std::int32_t vendorId, std::int32_t productId) {
    gVendorId = static_cast<std::uint16_t>(vendorId);
    gProductId = static_cast<std::uint16_t>(productId);
    return 1;
}

VAROK_EXPORT std::int32_t Open_DevMonitor(os::WindowHandle window, std::int32_t eventMessage,
                                          std::int32_t attachMessage) {
    hid_init();
    std::lock_guard lock(gMonitorMutex);
    return gMonitor.Start(window, static_cast<std::uint32_t>(eventMessage),
                          static_cast<std::uint32_t>(attachMessage))
               ? 1
               : 0;
}

VAROK_EXPORT std::int32_t Close_DevMonitor() {
    std::lock_guard lock(gMonitorMutex);
    gMonitor.Stop();
    return 1;
}

VAROK_EXPORT std::int32_t Close_FeatureDevice() {
    std::lock_guard lock(gFeatureMutex);
    if (gFeature != nullptr) hid_close(gFeature);
    gFeature = nullptr;
    return 1;
}

VAROK_EXPORT std::int32_t Open_FeatureDevice() {
    hid_init();
    const std::string path = FindDevicePath();
    std::lock_guard lock(gFeatureMutex);
    // A handle from before a replug points at a device that is gone.
    if (gFeature != nullptr) hid_close(gFeature);
    gFeature = path.empty() ? nullptr : hid_open_path(path.c_str());
    if (!path.empty() && gFeature == nullptr)
        os::Trace("hiddriver_5: cannot open %s (see the udev rule)\n", path.c_str());
    return gFeature != nullptr ? 1 : 0;
}

VAROK_EXPORT std::int32_t SetFeature(const std::uint8_t* buffer, std::int32_t length) {
    if (buffer == nullptr || length <= 0) return 0;
    std::lock_guard lock(gFeatureMutex);
    if (gFeature == nullptr) return 0;
    return hid_send_feature_report(gFeature, buffer, static_cast<std::size_t>(length)) >= 0 ? 1 : 0;
}

VAROK_EXPORT std::int32_t GetFeature(std::uint8_t* buffer, std::int32_t length) {
    if (buffer == nullptr || length <= 0) return 0;
    std::lock_guard lock(gFeatureMutex);
    if (gFeature == nullptr) return 0;
    return hid_get_feature_report(gFeature, buffer, static_cast<std::size_t>(length)) >= 0 ? 1 : 0;
}

// The entry points keep the shapes the program resolves them by.
static_assert(std::is_same_v<decltype(&Set_VIDPID), platform::SetVidPidFn>);
static_assert(std::is_same_v<decltype(&Open_DevMonitor), platform::OpenDevMonitorFn>);
static_assert(std::is_same_v<decltype(&Close_DevMonitor), platform::CloseDevMonitorFn>);
static_assert(std::is_same_v<decltype(&Open_FeatureDevice), platform::OpenFeatureDeviceFn>);
static_assert(std::is_same_v<decltype(&Close_FeatureDevice), platform::CloseFeatureDeviceFn>);
static_assert(std::is_same_v<decltype(&SetFeature), platform::SetFeatureFn>);
static_assert(std::is_same_v<decltype(&GetFeature), platform::GetFeatureFn>);
