// SPDX-License-Identifier: MIT
// A TCP listener on 127.0.0.1 only, for the user's own programs: a peer of another user (told
// from the kernel's socket list, LoopbackPeer) is closed at once. At most kMaxLoopbackClients
// are served at once; a further one is closed. The listener's thread sleeps in poll() until a
// peer connects, sends or goes: nothing runs while nobody talks to it.
//
// Threads: Start and Stop on one thread; the handlers run on the listener's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <vector>

namespace os {

inline constexpr std::size_t kMaxLoopbackClients = 8;

class LoopbackServer {
  public:
    struct Handlers {
        // Bytes from `client`; what to send back goes to `reply`. False closes the client.
        std::function<bool(int client, std::span<const std::uint8_t> bytes,
                           std::vector<std::uint8_t>& reply)>
            received;
        // `client` went or was closed (not called for peers refused at the door).
        std::function<void(int client)> closed;
    };
    enum class Outcome { kListening, kPortTaken, kFailed };

    LoopbackServer() = default;
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Listens on 127.0.0.1:`port` (0: a port the system chooses) and serves with `handlers`.
    Outcome Start(std::uint16_t port, Handlers handlers);
    // Closes every client, then the listener; the handlers are not called after it returns.
    void Stop();
    // The port listened on, 0 while not listening.
    std::uint16_t Port() const { return port_; }

  private:
    struct Client {
        int fd = -1;
        std::vector<std::uint8_t> out;
    };
    void Serve();
    void Close(Client& client);

    Handlers handlers_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace os
