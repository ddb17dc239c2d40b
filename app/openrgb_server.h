// SPDX-License-Identifier: MIT
// The OpenRGB SDK server of the running program (device::OpenRgbProtocol over
// os::LoopbackServer): SDK clients of the user see the mouse as a controller, and what they
// set becomes edits of the current profile as the page's own edits are. The page follows and
// an apply writes them, at most one apply per kOpenRgbApplyMs however fast a client sends, the
// latest state winning; the store is saved when a client goes.
//
// Threads: construction, Start, Stop, OnChanges and OnTimer on the UI thread; the listener's
// thread reads the current profile under the state's lock and hands changes to the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "device/device_hub.h"
#include "device/openrgb_protocol.h"
#include "os/clock.h"
#include "os/loopback_server.h"
#include "os/message.h"
#include "ui/ui_defs.h"

namespace app {

inline constexpr std::uint16_t kOpenRgbDefaultPort = 6742;
// One lighting report over the 2.4 GHz receiver takes about as long.
inline constexpr std::uint32_t kOpenRgbApplyMs = 500;
// Posted to the window when changes or a client's leaving wait for OnChanges.
inline constexpr std::uint32_t kMsgOpenRgbChanges = ui::kMsgUser + 0x340;
inline constexpr std::uintptr_t kTimerOpenRgbApply = 70;

class OpenRgbServer {
  public:
    // `followAndApply` shows the current profile on the page and asks for an apply.
    OpenRgbServer(device::DeviceHub& hub, os::WindowHandle window, os::Clock& clock,
                  std::function<void()> followAndApply);
    ~OpenRgbServer();
    OpenRgbServer(const OpenRgbServer&) = delete;
    OpenRgbServer& operator=(const OpenRgbServer&) = delete;

    // Listens on 127.0.0.1:`port` (0: a port the system chooses, for tests).
    os::LoopbackServer::Outcome Start(std::uint16_t port);
    void Stop();
    std::uint16_t Port() const { return server_.Port(); }

    // For kMsgOpenRgbChanges: the changes that arrived go into the current profile, each that
    // fits; the page follows and an apply is asked for now or, within kOpenRgbApplyMs of the
    // last, once that time is up. A client gone saves the store.
    void OnChanges();
    // True when `id` was this server's timer.
    bool OnTimer(std::uintptr_t id);

  private:
    struct Client {
        std::vector<std::uint8_t> input;
        std::uint32_t version = 0;
    };
    // On the listener's thread.
    bool Received(int fd, std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& reply);
    bool Serve(Client& client, const device::OpenRgbHeader& header,
               std::span<const std::uint8_t> data, std::vector<std::uint8_t>& reply);
    void Hand(std::vector<device::SettingChange> changes, bool clientGone);
    void FollowAndApply();

    device::DeviceHub& hub_;
    os::WindowHandle window_;
    os::Clock& clock_;  // the one of the window's timers
    std::function<void()> followAndApply_;
    os::LoopbackServer server_;
    std::map<int, Client> clients_;  // the listener's thread only

    std::mutex mutex_;  // guards the three below
    std::vector<device::SettingChange> pending_;
    bool clientGone_ = false;
    bool posted_ = false;

    std::uint64_t lastApplyMs_ = 0;
    bool applied_ = false;
    bool timerArmed_ = false;
};

}  // namespace app
