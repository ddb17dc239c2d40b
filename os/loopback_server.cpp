// SPDX-License-Identifier: MIT
#include "os/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "os/loopback_peer.h"
#include "os/trace.h"

namespace os {

namespace {

constexpr std::size_t kReadChunk = 4096;

}  // namespace

LoopbackServer::~LoopbackServer() {
    Stop();
}

LoopbackServer::Outcome LoopbackServer::Start(std::uint16_t port, Handlers handlers) {
    Stop();
    handlers_ = std::move(handlers);
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) return Outcome::kFailed;
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const bool taken = errno == EADDRINUSE;
        ::close(listenFd_);
        listenFd_ = -1;
        return taken ? Outcome::kPortTaken : Outcome::kFailed;
    }
    if (::listen(listenFd_, 8) != 0 || ::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Stop();
        return Outcome::kFailed;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
    return Outcome::kListening;
}

void LoopbackServer::Stop() {
    if (thread_.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopPipe_[1], &stop, 1);
        thread_.join();
    }
    for (int* fd : {&listenFd_, &stopPipe_[0], &stopPipe_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    port_ = 0;
}

void LoopbackServer::Close(Client& client) {
    ::close(client.fd);
    if (handlers_.closed) handlers_.closed(client.fd);
    client.fd = -1;
}

void LoopbackServer::Serve() {
    std::vector<Client> clients;
    std::vector<pollfd> polled;
    std::vector<std::uint8_t> buffer(kReadChunk);
    for (;;) {
        polled.clear();
        polled.push_back({listenFd_, POLLIN, 0});
        polled.push_back({stopPipe_[0], POLLIN, 0});
        for (const Client& c : clients)
            polled.push_back({c.fd, static_cast<short>(c.out.empty() ? POLLIN : POLLOUT), 0});
        if (::poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR) break;
        if (polled[1].revents != 0) break;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            const short revents = polled[i + 2].revents;
            if (revents == 0) continue;
            if (!c.out.empty()) {
                const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    Close(c);
                    continue;
                }
                if (n > 0) c.out.erase(c.out.begin(), c.out.begin() + n);
                continue;
            }
            const ssize_t n = ::recv(c.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                Close(c);
                continue;
            }
            if (n < 0) continue;
            std::vector<std::uint8_t> reply;
            const bool keep = handlers_.received(
                c.fd, std::span(buffer).first(static_cast<std::size_t>(n)), reply);
            c.out.insert(c.out.end(), reply.begin(), reply.end());
            if (!keep) Close(c);
        }
        std::erase_if(clients, [](const Client& c) { return c.fd < 0; });

        if ((polled[0].revents & POLLIN) == 0) continue;
        for (;;) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) break;
            // Every local user may reach 127.0.0.1; only the user's own programs are served.
            const std::optional<std::uint32_t> owner = LoopbackPeer::OwnerOf(fd);
            if (!owner || *owner != ::getuid()) {
                Trace("loopback server: refused a peer of another user\n");
                ::close(fd);
                continue;
            }
            if (clients.size() >= kMaxLoopbackClients) {
                Trace("loopback server: refused a peer beyond %zu\n", kMaxLoopbackClients);
                ::close(fd);
                continue;
            }
            clients.push_back({fd, {}});
        }
    }
    for (Client& c : clients) Close(c);
}

}  // namespace os
