// SPDX-License-Identifier: MIT
#include "os/loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace os {

namespace {

// "0100007F:1A56": the address and the port in hex.
bool ParseEnd(std::string_view text, LoopbackPeer::End& end) {
    const std::size_t colon = text.find(':');
    if (colon != 8 || text.size() != 13) return false;
    const char* first = text.data();
    auto address = std::from_chars(first, first + 8, end.address, 16);
    auto port = std::from_chars(first + 9, first + 13, end.port, 16);
    return address.ec == std::errc() && address.ptr == first + 8 && port.ec == std::errc() &&
           port.ptr == first + 13;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        const std::size_t end = line.find(' ', at);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > at) fields.push_back(line.substr(at, stop - at));
        at = stop;
    }
    return fields;
}

bool Same(LoopbackPeer::End a, LoopbackPeer::End b) {
    return a.address == b.address && a.port == b.port;
}

}  // namespace

std::optional<std::uint32_t> LoopbackPeer::OwnerIn(std::string_view procNetTcp, End peer,
                                                   End ours) {
    std::size_t at = procNetTcp.find('\n');  // past the column names
    while (at != std::string_view::npos && at < procNetTcp.size()) {
        const std::size_t next = procNetTcp.find('\n', at + 1);
        const std::string_view line = procNetTcp.substr(
            at + 1, (next == std::string_view::npos ? procNetTcp.size() : next) - at - 1);
        at = next;
        // sl, local end, remote end, state, queues, timer, retransmits, uid, ...
        const std::vector<std::string_view> fields = Fields(line);
        End local;
        End remote;
        if (fields.size() < 8 || !ParseEnd(fields[1], local) || !ParseEnd(fields[2], remote))
            continue;
        if (!Same(local, peer) || !Same(remote, ours)) continue;
        std::uint32_t uid = 0;
        const std::string_view text = fields[7];
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), uid);
        if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return {};
        return uid;
    }
    return {};
}

std::optional<std::uint32_t> LoopbackPeer::OwnerOf(int fd) {
    sockaddr_in peer{};
    sockaddr_in ours{};
    socklen_t peerLength = sizeof peer;
    socklen_t ourLength = sizeof ours;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &ourLength) != 0 ||
        peer.sin_family != AF_INET || ours.sin_family != AF_INET)
        return {};
    std::ifstream file("/proc/net/tcp");
    std::stringstream text;
    text << file.rdbuf();
    return OwnerIn(text.str(), {peer.sin_addr.s_addr, ntohs(peer.sin_port)},
                   {ours.sin_addr.s_addr, ntohs(ours.sin_port)});
}

}  // namespace os
